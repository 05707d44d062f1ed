// Temporary stand-in until this command is built; its own source replaces
// this file.
#include "engine/commands.h"

int runAutoplay(const EngineArgs&, std::ostream& out) { out << "error: autoplay is not available yet" << std::endl; return 2; }
