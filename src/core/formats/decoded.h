// What a reader made of some bytes: the value they hold, or the message the
// player is shown when they hold none.
#pragma once

#include <string>

namespace nuvra::core {

template <class T>
struct Decoded {
  T value{};
  std::u16string error;  // empty when `value` holds what was read

  bool ok() const { return error.empty(); }
};

}  // namespace nuvra::core
