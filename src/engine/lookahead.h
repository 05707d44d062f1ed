// Looking a roll further ahead on the compact board: the value of a play
// averaged over every roll of the opponent, who answers each with the play
// its nets like best. The benchmark plays with it to measure how much the
// nets' own errors cost at one ply.
#pragma once

#include "engine/selfplay.h"

// The 21 distinct rolls and how many of the 36 each stands for.
struct Roll {
  int d1, d2, weight;
};
extern const Roll AllRolls[21];

// Probabilities for the mover (side 0) after its play `after`, averaged
// over the opponent's 21 rolls and its best reply to each (chosen and
// valued by the nets); `plays` is scratch room for MaxPlays boards.
void evaluateTwoPly(const NetPair& nets, const FastBoard& after, bool exactBearoff, FastBoard* plays,
                    double out[5]);

// The play among `plays` (n of them, side 0 still the mover) that is best
// when the few the nets like best are looked at a roll further.
int chooseTwoPly(const NetPair& nets, const FastBoard* plays, int n, FastBoard* scratch);
