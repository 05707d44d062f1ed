// Looking a roll further ahead on the compact board: the value of a play
// averaged over every roll of the opponent, who answers each with the play
// its nets like best. The benchmark plays with it to measure how much the
// nets' own errors cost at one ply, and training uses it to teach the nets
// the choices they get wrong.
#pragma once

#include "training/selfplay.h"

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

// The choice among `plays` (n of them, side 0 still the mover) at one ply
// and when the few the nets like best (at most `keep`, within `window` of
// the best) are looked at a roll further; `gain` is how much better the
// second is a roll ahead than the first. `looked` plays were looked at:
// `index` holds them in the order the nets like them at one ply and
// `value` their equities a roll ahead.
constexpr int MaxLookedAt = 16;
struct LookAheadChoice {
  int onePly;
  int twoPly;
  double gain;
  int looked;
  int index[MaxLookedAt];
  double value[MaxLookedAt];
};
LookAheadChoice lookAhead(const NetPair& nets, const FastBoard* plays, int n, bool exactBearoff, FastBoard* scratch,
                          int keep = 4, double window = 0.16);

inline int chooseTwoPly(const NetPair& nets, const FastBoard* plays, int n, FastBoard* scratch) {
  return lookAhead(nets, plays, n, false, scratch).twoPly;
}
