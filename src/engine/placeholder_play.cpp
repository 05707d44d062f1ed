// Temporary stand-in until this command is built; its own source replaces
// this file.
#include "engine/commands.h"

bool runPlayCommand(const EngineArgs&, std::ostream&) { return false; }
