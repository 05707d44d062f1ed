// Temporary stand-in until position IDs exist; their own source replaces
// this file.
#include "engine/position_id.h"

bool parsePositionId(const std::string&, Position&) { return false; }
std::string positionIdOf(const Position&) { return {}; }
