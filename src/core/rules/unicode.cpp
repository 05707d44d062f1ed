/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Both directions out of UTF-16 share
 * codePointAt, which reads a unit or a surrogate pair, and encodeUtf8, which writes one to four
 * bytes; they differ in writing to a fixed buffer or a growing string. toWide does the reverse and
 * splits code points above U+FFFF into surrogate pairs.
 */
#include "core/rules/unicode.h"

#include <cstdint>
#include <cstring>

namespace nuvra::core {

namespace {

// The code point that starts at text[i], and how many units it takes; a
// surrogate without its partner stands for U+FFFD.
std::uint32_t codePointAt(const std::u16string& text, std::size_t i, std::size_t& units) {
  const std::uint32_t c = text[i];
  units = 1;
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
      text[i + 1] < 0xE000) {
    units = 2;
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  if (c >= 0xD800 && c < 0xE000) return 0xFFFD;
  return c;
}

// `cp` in UTF-8 into out[0..3]; returns the number of bytes.
std::size_t encodeUtf8(std::uint32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  // Twelve bits go into the two trailing bytes and the top four into the lead byte: U+20AC becomes
  // E2 82 AC.
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

void wideTo8Bit(const std::u16string& text, char* buffer, std::size_t size) {
  if (size == 0) return;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t units;
    char bytes[4];
    const std::size_t len = encodeUtf8(codePointAt(text, i, units), bytes);
    // A fixed field holds whole characters only.
    if (n + len >= size) break;
    std::memcpy(buffer + n, bytes, len);
    n += len;
    i += units;
  }
  // The loop stops before n could reach size, so the terminator has room even when the text was
  // cut.
  buffer[n] = 0;
}

std::u16string toWide(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // This value stands, with one byte consumed, when no branch below matches, as for a stray
    // continuation byte or a sequence cut short by the end of the string; decoding then resumes at
    // the next byte.
    std::uint32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) |
           ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      // The remaining 20 bits are split in half: 0x1F600 leaves 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string toUtf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t units;
    char bytes[4];
    out.append(bytes, encodeUtf8(codePointAt(s, i, units), bytes));
    i += units;
  }
  return out;
}

}  // namespace nuvra::core
