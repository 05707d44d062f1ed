// nuvra-engine train: self-play training of the two networks.
#pragma once

#include <ostream>

#include "programs/nuvra-engine/arguments.h"

namespace nuvra::engine {

int runTrain(const EngineArgs& args, std::ostream& out);

}  // namespace nuvra::engine
