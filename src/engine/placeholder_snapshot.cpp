// Temporary stand-in until this command is built; its own source replaces
// this file.
#include "engine/commands.h"

int runSnapshot(const EngineArgs&, std::ostream& out) { out << "error: snapshot is not available yet" << std::endl; return 2; }
