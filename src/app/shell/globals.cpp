#include "app/shell/globals.h"

namespace nuvra::app {

ClientRect clientRect = {0, 0, 480, 536};
std::int32_t menuBarHeight = 0;
bool isSmartphone = false;

}  // namespace nuvra::app
