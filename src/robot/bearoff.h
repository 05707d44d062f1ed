// One-sided bear-off table: for every arrangement of up to 15 checkers on the
// six home points, the expected number of rolls to bear them all off and the
// distribution of that number, under the play that minimises the expectation.
// Built by exact dynamic programming over the arrangements, fewest pips first.
#pragma once

#include <cstdint>

constexpr int BearoffPositions = 54264;  // arrangements of 0..15 checkers on 6 points
constexpr int BearoffMaxRolls = 40;      // the distribution's length (the tail is folded into the last)

struct BearoffTable {
  float expected[BearoffPositions];
  // dist[i][n]: probability that arrangement i needs exactly n rolls.
  float dist[BearoffPositions][BearoffMaxRolls];
};

// The table, built on first use (about a second) and shared afterwards.
const BearoffTable& bearoffTable();

// counts[k] = checkers on home point k + 1.
int bearoffIndex(const std::int8_t counts[6]);
void bearoffCounts(int index, std::int8_t counts[6]);

// Probability that the side on roll, needing the rolls of arrangement `own`,
// finishes first against `other`.
double bearoffWinProbability(const BearoffTable& t, int own, int other);

// Fills `counts` with a random arrangement of `minOn`..`maxOn` checkers,
// uniform over the table's arrangements, and returns how many checkers it
// has; `next(n)` gives a random number below n.
template <class Next>
int randomArrangement(Next&& next, int minOn, int maxOn, std::int8_t counts[6]) {
  for (;;) {
    bearoffCounts(static_cast<int>(next(BearoffPositions)), counts);
    int on = 0;
    for (int k = 0; k < 6; ++k) on += counts[k];
    if (on >= minOn && on <= maxOn) return on;
  }
}
