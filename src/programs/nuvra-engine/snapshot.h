// nuvra-engine snapshot: renders a position to a PNG through the real
// painter.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

int runSnapshot(const EngineArgs& args, std::ostream& out);
