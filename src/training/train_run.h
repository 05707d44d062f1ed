// Self-play training of the two networks: the options of a run and the run
// itself. The command line reads the options; this carries them out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "core/robot/lookahead.h"
#include "training/bearoff_choices.h"
#include "training/selfplay.h"

namespace nuvra::training {
using namespace nuvra::core;

// The ranking updates look a roll further at the nets' `keep` best plays
// within `window` of the best; the play that is best a roll ahead is moved
// ahead of the chosen play, or with `allPairs` of every looked-at play the
// nets put above it at one ply.
struct RankOptions {
  int keep = 4;
  double window = 0.16;
  bool allPairs = false;
};

// Gains a roll ahead smaller than this are noise, not a choice to teach.
constexpr double RankMargin = 0.005;

// Calls teach(better, worse) for each pair of plays (indices into the plays
// `c` was looked at over) that the ranking updates move apart: none unless
// the look-ahead prefers another play than the nets' by more than the
// margin; then that play over the nets' choice, or with `allPairs` over
// every looked-at play the nets put above it and the look-ahead puts more
// than the margin below it.
template <class Teach>
void forEachRankPair(const LookAheadChoice& c, const RankOptions& ranking, Teach&& teach) {
  if (c.twoPly == c.onePly || c.gain <= RankMargin) return;
  if (!ranking.allPairs) {
    teach(c.twoPly, c.onePly);
    return;
  }
  double bestValue = 0.0;
  for (int k = 0; k < c.looked; ++k)
    if (c.index[k] == c.twoPly) bestValue = c.value[k];
  for (int k = 0; k < c.looked && c.index[k] != c.twoPly; ++k)
    if (bestValue - c.value[k] > RankMargin) teach(c.twoPly, c.index[k]);
}

// What each position of the Expert's self-play learns (see TrainOptions).
enum class ExpertTargets { Roll, AllRolls, LookAhead };

struct TrainOptions {
  long long games = 1000000;
  int threads = 4;
  std::uint64_t seed = 1;
  std::string out = ".";
  std::string from;
  long long benchEvery = 50000;
  int benchGames = 2000;
  int roundMoves = 500;
  double alpha = 0.1;        // starting rate
  double alphaEnd = 0.01;    // rate reached at the end of the run
  long long progressEvery = 10000;
  int bearoffPerRound = 0;     // exact bear-off examples for the race net each round
  long long bearoffOnly = 0;   // examples of a run that trains on nothing else
  double rank = 0.0;           // strength of the ranking updates; 0: none
  RankOptions ranking;         // which plays they look at and teach
  double explore = 0.0;        // share of self-play moves that take another play within 0.1 of the best
  long long bearoffChoices = 0;  // exact bear-off choices of a run that trains on nothing else
  int choicesPerRound = 0;       // exact bear-off choices for the race net each round of self-play
  BearoffChoiceOptions choice;  // how they are taught
  bool benchOnly = false;      // only play the benchmark games with the --from nets
  // The nets' player in the benchmark: the robot's one-ply choice, or a
  // roll further ahead (how much the nets' own errors cost).
  PlayerKind benchPlayer = PlayerKind::Net;
  // Train the Expert's own contact net instead of the two nets, carrying
  // on from the checkpoint `resume` when it is given.
  bool expert = false;
  std::string resume;
  // Stop at the first checkpoint at or past this many games, the rate
  // still falling over `games` (0: no such stop); a later run resumes.
  long long stopAt = 0;
  // The Expert's targets: the value of the play chosen for the roll the
  // dice gave; the average over all 21 rolls of the best play for each
  // (the position's value before its roll, without the dice's noise); or
  // the play the Expert's look-ahead chooses for the dice's roll, valued a
  // roll further ahead (a target one roll deeper than the net's own).
  ExpertTargets targets = ExpertTargets::Roll;
};

// Trains, or only benchmarks, as `o` says, printing progress on `out` and
// standard output. Returns 0, 1 when the weights could not be written, or 2
// when the starting weights could not be read.
int trainNetworks(const TrainOptions& o, std::ostream& out);

}  // namespace nuvra::training
