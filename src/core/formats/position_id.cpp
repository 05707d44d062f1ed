#include "core/formats/position_id.h"

#include <cstdint>

#include "core/robot/fast_board.h"

namespace nuvra::core {

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

// The 80 bits of an ID in order, least significant bit of byte 0 first.
bool decodeBits(const std::string& id, bool bits[80]) {
  if (id.size() != 14) return false;
  std::uint8_t bytes[11] = {};
  // 14 characters carry 84 bits; the last 4 are padding and must be 0.
  unsigned acc = 0;
  int have = 0, n = 0;
  for (char ch : id) {
    int v = sextet(ch);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<unsigned>(v);
    have += 6;
    if (have >= 8) {
      have -= 8;
      bytes[n++] = static_cast<std::uint8_t>(acc >> have);
      acc &= (1u << have) - 1;
    }
  }
  if (acc != 0) return false;
  for (int k = 0; k < 80; ++k) bits[k] = (bytes[k / 8] >> (k % 8)) & 1;
  return true;
}

}  // namespace

bool parsePositionId(const std::string& id, Position& pos) {
  bool bits[80];
  if (!decodeBits(id, bits)) return false;
  FastBoard b{};
  int k = 0;
  // The player not on roll comes first.
  for (int who : {1, 0}) {
    int total = 0;
    for (int e = 0; e < 25; ++e) {
      int n = 0;
      while (k < 80 && bits[k]) {
        ++n;
        ++k;
      }
      if (k >= 80) return false;  // every entry ends with a 0-bit
      ++k;
      total += n;
      if (total > 15) return false;
      b.c[who][e] = static_cast<std::int8_t>(n);
    }
  }
  for (; k < 80; ++k)
    if (bits[k]) return false;
  for (int p = 1; p <= 24; ++p)
    if (b.c[0][p - 1] > 0 && b.c[1][24 - p] > 0) return false;
  int side = pos.side == 1 ? 1 : 0;
  Position result;
  positionFromBoard(b, side, result);
  pos = result;
  return true;
}

std::string positionIdOf(const Position& pos) {
  FastBoard b;
  boardFromPosition(pos, b);
  std::uint8_t bytes[10] = {};
  int k = 0;
  for (int who : {1, 0})
    for (int e = 0; e < 25; ++e) {
      for (int n = 0; n < b.c[who][e] && k < 80; ++n, ++k) bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
      ++k;
    }
  std::string id;
  unsigned acc = 0;
  int have = 0;
  for (std::uint8_t byte : bytes) {
    acc = (acc << 8) | byte;
    have += 8;
    while (have >= 6) {
      have -= 6;
      id += Alphabet[(acc >> have) & 63];
    }
  }
  id += Alphabet[(acc << (6 - have)) & 63];
  return id;
}

}  // namespace nuvra::core
