// Teaching the race net the bear-off plays themselves. Self-play bears off
// with the exact table, so the net only ever learns values there; its
// choices between plays whose values differ by a hair are never put to it.
// Here random bear-offs and rolls are played out with the exact answer:
// where the net would pick another play than the best, its winning output
// is moved to put the best play ahead.
#pragma once

#include "core/robot/bearoff.h"
#include "training/selfplay.h"

namespace nuvra::training {
using namespace nuvra::core;

// Races with both sides bearing off and each with a checker off already:
// no gammon is possible and the winning chance is exact, so the race net
// can learn them as plain examples, many times faster than by play.
void learnBearoffExamples(NeuralNet& race, SplitMix& rng, long long count, double alpha);

struct BearoffChoiceStats {
  long long positions = 0;  // positions with more than one play to choose from
  long long netRight = 0;   // of those, where the net already chose a best play
  long long valued = 0;     // positions whose winning chance was compared with the exact one
  double squaredError = 0;  // the sum of the squared differences
};

struct BearoffChoiceOptions {
  // How far apart the best and the other plays are put in the sum of the
  // opponent's winning output (its logit).
  double margin = 0.0;
  // How far one step moves that sum, in units of the rate.
  double step = 1.0;
  // Winning chances within this count as equal, and the fewer expected
  // rolls decides between them.
  double sameChance = 1e-6;
  // Exact value examples after each choice, so the net's winning chances
  // stay what they are while their order is corrected.
  int valueExamples = 1;
};

// `count` random bear-offs (both sides home, the opponent with a checker
// off) and rolls. For each roll the robot does not play by its fixed rules,
// the net's favourite among the best plays and its favourite among the
// others are moved towards their exact winning chances, and apart whenever
// the winning output does not put them the margin apart.
void learnBearoffChoices(NeuralNet& race, SplitMix& rng, long long count, double alpha,
                         const BearoffChoiceOptions& options, BearoffChoiceStats& stats);

}  // namespace nuvra::training
