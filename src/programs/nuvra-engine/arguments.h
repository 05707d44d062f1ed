// The arguments of nuvra-engine's commands: one reader of numbers and one
// walk over a command's options, so that every command refuses the same
// things the same way.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace nuvra::engine {

using EngineArgs = std::vector<std::string>;

// Exit codes of a command given as arguments: bad input (a usage the
// command does not take, a value it can't read) is 2, a failure while
// carrying it out (a file that can't be read or written, a check of a run
// that failed) is 1. Each prints its "error:" line as well.
enum EngineExit { ExitOk = 0, ExitFailed = 1, ExitBadInput = 2 };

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

// How a command's options are written: `--key value` or `--key=value`. A
// command takes one of the two, as it always has.
enum class Spelling { Separate, Joined };

// A number from `lo` to `hi` into `*into`, and into `*also` when there is
// one (an option that sets both sides at once).
template <class T>
struct NumberInto {
  T* into;
  T lo, hi;
  NumberLead lead;
  T* also;
};

// A name standing for a number (`expert`, `wood`), or failing that a whole
// number from `lo` to `hi` (an empty range takes the names only).
struct NamedInto {
  int* into;
  std::vector<std::pair<const char*, int>> names;
  int lo, hi;
};

// `count` whole numbers from `lo` to `hi` with `separator` between them,
// into `into[0..count)`, which `check` may then still refuse as a whole.
struct ListInto {
  int* into;
  int count;
  char separator;
  int lo, hi;
  bool (*check)(const int* values);
};

// What an option does with what it is given: a flag sets `*bool` and takes
// no value; every other kind takes one.
using OptionTarget = std::variant<bool*, std::string*, NumberInto<int>, NumberInto<long long>,
                                  NumberInto<std::uint64_t>, NumberInto<double>, NamedInto, ListInto>;

struct Option {
  const char* name;  // with its dashes: "--games"
  OptionTarget target;
};

// The constructors of the table's rows.
inline Option flag(const char* name, bool& into) { return {name, &into}; }
inline Option text(const char* name, std::string& into) { return {name, &into}; }
template <class T>
Option number(const char* name, T& into, std::type_identity_t<T> lo = std::numeric_limits<T>::lowest(),
              std::type_identity_t<T> hi = std::numeric_limits<T>::max(), NumberLead lead = NumberLead::Strict,
              T* also = nullptr) {
  return {name, NumberInto<T>{&into, lo, hi, lead, also}};
}
inline Option named(const char* name, int& into, std::vector<std::pair<const char*, int>> names, int lo = 1,
                    int hi = 0) {
  return {name, NamedInto{&into, std::move(names), lo, hi}};
}
inline Option list(const char* name, int* into, int count, char separator, int lo = std::numeric_limits<int>::min(),
                   int hi = std::numeric_limits<int>::max(), bool (*check)(const int*) = nullptr) {
  return {name, ListInto{into, count, separator, lo, hi, check}};
}

// What a command's arguments came to: the values went to the table's
// targets as they were read; here the arguments that are no option, the
// options that were given and the one error line, without its "error: ",
// when something was refused.
struct ArgumentsRead {
  std::vector<std::string> positional;
  std::vector<std::string_view> given;  // the table's names
  std::string error;
  bool ok() const { return error.empty(); }
  bool gave(std::string_view name) const;
};

// Walks `args` from `first` once against `options`. An argument that does
// not start with "--" is positional; more than `maxPositional` of them is
// an error. Values are refused as "--key needs a value", "bad value for
// --key: V" (a number out of a whole range: "--key takes a number from LO to
// HI") with `--key value`, or "bad value in --key=V" with `--key=value`; an
// option that is not in the table is "unknown option X". The walk stops at
// the first error, with the targets read so far set.
ArgumentsRead readArguments(const EngineArgs& args, std::size_t first, const std::vector<Option>& options,
                            Spelling spelling, std::size_t maxPositional = 0);

// One value as `option` reads it, for a command's positional arguments:
// false, and the target untouched, when `value` is refused.
bool readValue(const Option& option, std::string_view value);

}  // namespace nuvra::engine
