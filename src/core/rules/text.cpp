/*
 * Three small string helpers: formatting that measures before it writes, a bounded read of a
 * player's name, and a copy into a fixed buffer that cuts to fit.
 */
#include "core/rules/unicode.h"
#include "core/rules/text.h"

#include <cstdarg>
#include <cstdio>

#include "core/rules/match.h"

namespace nuvra::core {

std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it runs on a copy and args stays fresh for
  // the writing pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

std::string playerName(const Match& match, int side) {
  const char16_t* name = match.options.name[side];
  std::size_t n = 0;
  while (n < 10 && name[n]) ++n;
  return toUtf8(std::u16string(name, n));
}

void setWideText(char16_t* buffer, std::size_t size, const std::u16string& text) {
  if (size == 0) return;
  // One unit is kept for the terminator: with size 4, a text of 6 units is cut to 3.
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
}

}  // namespace nuvra::core
