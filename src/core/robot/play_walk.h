// The depth-first walk over the single moves of a roll. The robot's search
// evaluates the plays it reaches and nuvra-engine lists them, so both see
// exactly the same plays in the same order.
#pragma once

#include <cstdint>

#include "core/rules/match.h"
#include "core/rules/position.h"

namespace nuvra::core {

// Walks from `pos` at `depth`: `dice[d]` is the signed die of depth d (0:
// no die there) and the walk stops at depth `limit`. The move of each depth
// goes to `path[depth]` and the position after it to `work[depth]`.
// `visit.stopped()` is asked at every step and ends the walk when true;
// `visit.leaf(depth, pos)` is called for every complete play (depth > 0):
// no die left, the limit reached, or nothing more to move this turn.
template <class Visitor>
void walkPlays(Visitor& visit, const Position& turnStart,
               const std::int32_t* dice, int limit, int depth,
               const Position& pos, Position* work, SingleMove* path) {
  if (visit.stopped()) return;
  // The depth doubles as the number of checkers moved so far, which is what
  // the end-of-turn test needs.
  if (depth == limit || depth >= 4 || dice[depth] == 0 ||
      cannotMoveAt(turnStart, pos, depth)) {
    if (depth > 0) visit.leaf(depth, pos);  // no move at all is never a play
    return;
  }
  const int die = dice[depth];
  Position& next = work[depth];
  auto step = [&](int from) {
    path[depth] = {from, die};
    copyPositionForSide(next, pos);
    applyMove(next, from, die);
    walkPlays(visit, turnStart, dice, limit, depth + 1, next, work, path);
  };
  if (ownCount(pos, pos.barIndex) > 0) {
    // Only entering is possible.
    if (isLegalMove(pos, pos.barIndex, die)) step(pos.barIndex);
    return;
  }
  for (int i = 1; i <= 24; ++i)
    if (isLegalMove(pos, i, die)) step(i);
}

}  // namespace nuvra::core
