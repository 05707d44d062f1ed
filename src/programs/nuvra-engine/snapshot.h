// nuvra-engine snapshot: renders a position to a PNG through the real
// painter.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

namespace nuvra::engine {

int runSnapshot(const EngineArgs& args, std::ostream& out);

}  // namespace nuvra::engine
