// The walk over a command's arguments.
#include "programs/nuvra-engine/arguments.h"

#include <algorithm>

namespace nuvra::engine {

namespace {

template <class T>
bool readInto(const NumberInto<T>& n, std::string_view value) {
  const std::optional<T> read = readNumber<T>(value, n.lo, n.hi, n.lead);
  if (!read) return false;
  *n.into = *read;
  if (n.also) *n.also = *read;
  return true;
}

bool readInto(const NamedInto& n, std::string_view value) {
  for (const auto& [name, number] : n.names)
    if (value == name) {
      *n.into = number;
      return true;
    }
  return n.lo <= n.hi && readInto(NumberInto<int>{n.into, n.lo, n.hi, NumberLead::Strict, nullptr}, value);
}

// Read whole before any is kept, so that a refused list leaves its target
// as it was.
bool readInto(const ListInto& l, std::string_view value) {
  std::vector<int> values(static_cast<std::size_t>(l.count));
  std::size_t start = 0;
  for (int i = 0; i < l.count; ++i) {
    const std::size_t stop = value.find(l.separator, start);
    if ((stop == std::string_view::npos) != (i == l.count - 1)) return false;
    const std::optional<int> v = readNumber<int>(value.substr(start, stop - start), l.lo, l.hi);
    if (!v) return false;
    values[static_cast<std::size_t>(i)] = *v;
    start = stop + 1;
  }
  if (l.check && !l.check(values.data())) return false;
  std::copy(values.begin(), values.end(), l.into);
  return true;
}

bool readInto(std::string* into, std::string_view value) {
  into->assign(value);
  return true;
}

bool readInto(bool* into, std::string_view) {
  *into = true;
  return true;
}

// The range of a number option when it is narrower than its type's on both
// sides, for a message that says what is taken.
std::string rangeOf(const OptionTarget& target) {
  auto bounded = [](const auto& n) -> std::string {
    using T = std::remove_pointer_t<decltype(n.into)>;
    if constexpr (std::is_integral_v<T>) {
      if (n.lo != std::numeric_limits<T>::lowest() && n.hi != std::numeric_limits<T>::max())
        return std::to_string(n.lo) + " to " + std::to_string(n.hi);
    }
    return {};
  };
  if (const auto* n = std::get_if<NumberInto<int>>(&target)) return bounded(*n);
  if (const auto* n = std::get_if<NumberInto<long long>>(&target)) return bounded(*n);
  if (const auto* n = std::get_if<NumberInto<std::uint64_t>>(&target)) return bounded(*n);
  return {};
}

}  // namespace

bool ArgumentsRead::gave(std::string_view name) const {
  return std::find(given.begin(), given.end(), name) != given.end();
}

bool readValue(const Option& option, std::string_view value) {
  return std::visit([value](const auto& target) { return readInto(target, value); }, option.target);
}

ArgumentsRead readArguments(const EngineArgs& args, std::size_t first, const std::vector<Option>& options,
                            Spelling spelling, std::size_t maxPositional) {
  ArgumentsRead read;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (read.positional.size() < maxPositional) {
        read.positional.push_back(a);
        continue;
      }
      read.error = spelling == Spelling::Joined ? "bad value in " + a : "unknown option " + a;
      return read;
    }
    const std::size_t eq = spelling == Spelling::Joined ? a.find('=') : std::string::npos;
    const std::string_view key = std::string_view(a).substr(0, eq);
    std::size_t row = 0;
    while (row < options.size() && key != options[row].name) ++row;
    const bool isFlag = row < options.size() && std::holds_alternative<bool*>(options[row].target);
    // A flag is the bare word: "--crawford=1" is no option.
    if (row == options.size() || (isFlag && eq != std::string::npos)) {
      read.error = "unknown option " + a;
      return read;
    }
    const Option& option = options[row];
    read.given.emplace_back(option.name);
    std::string_view value;
    if (spelling == Spelling::Joined) {
      // "--status" alone is "--status=" with nothing after it.
      if (eq != std::string::npos) value = std::string_view(a).substr(eq + 1);
    } else if (!isFlag) {
      if (i + 1 >= args.size()) {
        read.error = a + " needs a value";
        return read;
      }
      value = args[++i];
    }
    if (!readValue(option, value)) {
      if (spelling == Spelling::Joined) {
        read.error = "bad value in " + a;
      } else if (const std::string range = rangeOf(option.target); !range.empty()) {
        read.error = a + " takes a number from " + range;
      } else {
        read.error = "bad value for " + a + ": " + std::string(value);
      }
      return read;
    }
  }
  return read;
}

}  // namespace nuvra::engine
