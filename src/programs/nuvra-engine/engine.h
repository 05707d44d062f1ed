// The commands of nuvra-engine. Each answers one line on `out` (or several
// progress lines for the long-running ones) and returns its exit code.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

namespace nuvra::engine {

// Any command: the exit code, after the answer (or "error: unknown
// command") on `out`. `help`, `--help` and `--version` are commands too.
int runEngineCommand(const EngineArgs& args, std::ostream& out);

}  // namespace nuvra::engine
