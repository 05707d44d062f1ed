// nuvra-engine autoplay: whole games and matches through the real game flow.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

int runAutoplay(const EngineArgs& args, std::ostream& out);
