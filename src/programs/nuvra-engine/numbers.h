// Numbers in the engine's arguments: one reader for every command.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

// What may stand before the number: nothing, or also what the C library's
// readers skip (white space, then a plus sign before a digit), which
// autoplay's options have always taken.
enum class NumberLead { Strict, Lenient };

// The whole of `text` as a number of type T from `lo` to `hi`: every
// character read, within T's range (no minus sign where T has none) and,
// for floating point, finite. Anything else gives nothing, so that "10abc",
// "", "nan" or "1e999" are refused rather than read as 10 or taken in.
template <class T>
std::optional<T> readNumber(std::string_view text, std::type_identity_t<T> lo = std::numeric_limits<T>::lowest(),
                            std::type_identity_t<T> hi = std::numeric_limits<T>::max(),
                            NumberLead lead = NumberLead::Strict) {
  if (lead == NumberLead::Lenient) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    if (text.size() >= 2 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  }
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

// The same into `value`, which is left as it was when `text` is refused.
template <class T>
bool readNumber(std::string_view text, T& value, std::type_identity_t<T> lo = std::numeric_limits<T>::lowest(),
                std::type_identity_t<T> hi = std::numeric_limits<T>::max()) {
  const std::optional<T> read = readNumber<T>(text, lo, hi);
  if (read) value = *read;
  return read.has_value();
}
