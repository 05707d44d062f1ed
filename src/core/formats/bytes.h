// Little-endian packing of the fields of the stored records.
#pragma once

#include <cstdint>
#include <cstring>

namespace nuvra::core {

namespace bytes {

inline void put16(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

inline void put32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline void putFloat(std::uint8_t* p, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(p, static_cast<std::int32_t>(u));
}

inline std::int16_t get16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::int32_t get32(const std::uint8_t* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

inline float getFloat(const std::uint8_t* p) {
  auto u = static_cast<std::uint32_t>(get32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace bytes

}  // namespace nuvra::core
