// Globals of the application shell that the rest of the game reads.
#pragma once

#include <cstdint>

namespace nuvra::app {

struct ClientRect {
  std::int32_t left, top, right, bottom;
};

// The usable client area, measured at start-up (and after a resize).
extern ClientRect clientRect;
extern std::int32_t menuBarHeight;
extern bool isSmartphone;

}  // namespace nuvra::app
