// Conversion between the wide text the player sees and UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace nuvra::core {

// Text conversion between the wide text shown to the user and the 8-bit
// text of the match log and the position export, which is UTF-8 on this
// system. Writes at most size-1 bytes and a terminating 0, cut before a
// character that would not fit whole; a lone surrogate becomes U+FFFD.
void wideTo8Bit(const std::u16string& text, char* buffer, std::size_t size);
std::u16string toWide(const std::string& text);
std::string toUtf8(const std::u16string& text);

}  // namespace nuvra::core
