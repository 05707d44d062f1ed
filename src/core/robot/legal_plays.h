// Every distinct legal result of a roll, found with the game's own rules in
// the order the robot's search visits them.
#pragma once

#include "core/rules/match.h"
#include "core/rules/position.h"

namespace nuvra::core {

constexpr int MaxLegalPlays = 1024;

// `start` holds the side to move and its signed dice. Fills `out` with the
// distinct positions after each complete play (most dice used, the larger
// die when only one can be played); returns their number, 0 when the roll
// cannot be played at all.
int legalResults(const Position& start, Position* out);

// The play that first reaches a result in the search order: its moves
// ({0, 0} beyond the last) and whether it uses the dice in the other order
// than `start` holds them.
struct LegalPlay {
  SingleMove moves[4];
  bool swapped;
};
// legalResults, with the play of each result in `plays`.
int legalPlays(const Position& start, Position* out, LegalPlay* plays);

}  // namespace nuvra::core
