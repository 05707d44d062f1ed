// nuvra-engine autoplay: whole games and matches through the real game flow.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

namespace nuvra::engine {

int runAutoplay(const EngineArgs& args, std::ostream& out);

}  // namespace nuvra::engine
