// Temporary stand-in until this command is built; its own source replaces
// this file.
#include "engine/commands.h"

int runTrain(const EngineArgs&, std::ostream& out) { out << "error: train is not available yet" << std::endl; return 2; }
