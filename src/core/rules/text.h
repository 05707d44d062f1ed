// Composing the wide texts the game shows.
#pragma once

#include <cstddef>
#include <string>

namespace nuvra::core {

struct Match;

// printf-style formatting into 8-bit (UTF-8) text.
std::string formatText(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// A player's name (by side) as UTF-8.
std::string playerName(const Match& match, int side);
// Copies `text` into a fixed wide buffer of `size` units, cut to fit.
void setWideText(char16_t* buffer, std::size_t size, const std::u16string& text);
template <std::size_t N>
void setWideText(char16_t (&buffer)[N], const std::u16string& text) {
  setWideText(buffer, N, text);
}

}  // namespace nuvra::core
