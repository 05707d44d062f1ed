// The position, play and robot commands of nuvra-engine: plays, move,
// eval, set, bench, bearoff, match.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

namespace nuvra::engine {

// The exit code of the command `args[0]`, or NotAPlayCommand when it is
// none of them.
constexpr int NotAPlayCommand = -1;
int runPlayCommand(const EngineArgs& args, std::ostream& out);

}  // namespace nuvra::engine
