// Position IDs: the usual 14-character text form of a position, always seen
// from the player on roll.
#pragma once

#include <string>

#include "core/rules/position.h"

namespace nuvra::core {

// Fills `pos` (points and borne-off counts; dice 0, cube centred) with the
// position of `id`, the player on roll being `pos.side` as set by the
// caller. False, leaving `pos` untouched, when `id` is not a valid ID.
bool parsePositionId(const std::string& id, Position& pos);
// The ID of `pos` with `pos.side` as the player on roll.
std::string positionIdOf(const Position& pos);

}  // namespace nuvra::core
