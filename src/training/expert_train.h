// Self-play training of the Expert's own contact net, which can go on
// across sessions: the run writes a checkpoint as it goes and a run given
// that checkpoint carries on exactly where it stopped.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/robot/net/expert_net.h"
#include "core/robot/fast_board.h"
#include "core/robot/lookahead.h"
#include "training/selfplay.h"
#include "training/train_run.h"

namespace nuvra::training {
using namespace nuvra::core;

// Small random weights, and output biases near the usual frequencies.
void randomExpertNet(ExpertNet& net, std::uint64_t seed);

// A smaller net (an Expert weight file of an earlier shape: fewer hidden
// units, or fewer measures at the end of each side's inputs, or both)
// carried into `net`: its units become the first ones and its inputs keep
// their places in each side's block; each new unit gets small random
// weights from the old inputs and output weights of 0, each new input
// weights of 0, so the grown net judges every position exactly as the
// smaller one did and learns on from there. False, leaving `net` as it
// was, for anything else.
bool growExpertNet(ExpertNet& net, const ExpertFile& file, std::uint64_t seed);

// One step of cross-entropy descent at rate `alpha`: the net's outputs for
// side 0 about to roll on `b` are moved towards `target`.
void expertStep(ExpertNet& net, const FastBoard& b, const double target[NetOutputs], float alpha);
// One ranking step at rate `alpha`: raises (sign +1) or lowers (sign -1)
// the equity of side 0 about to roll on `b` by `strength` times its
// gradient in the output units' sums.
void expertRankStep(ExpertNet& net, const FastBoard& b, int sign, float strength, float alpha);

// Self-play for training: whole games from the start, the nets of `judge`
// choosing at one ply, until at least `moves` contact positions before a
// roll are recorded with their targets; returns the games played. A
// position's target is, as `targets` says, the value of the play chosen
// for the roll the dice gave; the average over the 21 rolls of the best
// play for each (the game still goes on with the dice's roll); or, with
// the look-ahead, the play the Expert chooses for the dice's roll (its
// usual candidates and margin), valued a roll further ahead, which is the
// play the game goes on with. A game is over for training once contact is
// broken.
//
// With `rank` above 0, every move where looking a roll further ahead
// prefers another of the net's best few plays also records ranking updates
// (rankSign +1 or -1 raises or lowers the equity of side 0 on `board`, a
// play seen by its opponent) for the plays it moves apart, as the two
// nets' training does, as long as both are contact positions: races are
// the race net's. `scratch` is room for MaxPlays boards.
struct ExpertSample {
  FastBoard board;
  double target[NetOutputs];
  int rankSign = 0;
};
long long expertSelfPlay(const Judge& judge, SplitMix& rng, int moves, ExpertTargets targets,
                         std::vector<FastBoard>& plays,
                         FastBoard* scratch, double rank, const RankOptions& ranking,
                         std::vector<ExpertSample>& samples);

// Where a run stands: the games played and rounds done, what it was
// started with, and the net.
struct ExpertCheckpoint {
  long long games = 0;
  long long rounds = 0;
  std::uint64_t seed = 0;
  int threads = 0;
  ExpertNet net;
};
bool writeExpertCheckpoint(const ExpertCheckpoint& c, const std::string& path);
// Refuses a file that is short, not a checkpoint, or holds weights that
// are not finite, leaving `c` as it was.
bool readExpertCheckpoint(ExpertCheckpoint& c, const std::string& path);

// The options it reads: games, threads, seed, out, from (race.wt and
// contact.wt, and expert.wt when it is there to start from), resume,
// bench-every, bench-games, bench-only, bench-player, round-moves, alpha,
// alpha-end, progress-every, stop-at, targets, and rank with its keep,
// window and pairs. Returns 0, 1 when the weights could not be written, 2
// when the starting weights or the checkpoint could not be read.
int trainExpertNet(const TrainOptions& o, std::ostream& out);

}  // namespace nuvra::training
