// Training: temporal-difference learning by self-play.
//
// Each position before a roll is moved towards the value of the position the
// mover then chose (TD(0) on the five outcome probabilities), the contact
// net on contact positions and the race net on races. Races with both sides
// home take their winning chance from the exact bear-off table, both as the
// target and when choosing plays, so the race net learns the end of the game
// from exact figures instead of its own guesses.
//
// Several threads play at once. Each round every worker plays a fixed number
// of moves with a frozen copy of the nets and records the positions and
// their targets; the main thread meanwhile takes one gradient step per
// recorded position of the round before, in thread order. Choosing moves is
// nearly all the work, so it runs in parallel, while the learning itself
// stays one sequence of small steps (adding up changes made independently by
// several threads overshoots). The targets are a round or two old, which
// does no harm. A run is a pure function of its seed and thread count.
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/robot/bearoff.h"
#include "training/bearoff_choices.h"
#include "core/robot/lookahead.h"
#include "training/net_train.h"
#include "training/train_run.h"
#include "training/selfplay.h"

namespace nuvra::training {
using namespace nuvra::core;

namespace {

void randomInit(NeuralNet& net, SplitMix& rng) {
  auto uniform = [&](double r) { return (static_cast<double>(rng.next() >> 11) / 9007199254740992.0 * 2.0 - 1.0) * r; };
  for (auto& row : net.hiddenWeights)
    for (double& w : row) w = uniform(1.0);
  for (double& w : net.hiddenBias) w = uniform(1.0);
  for (auto& row : net.outputWeights)
    for (double& w : row) w = uniform(0.5);
  // Start near the usual frequencies: even winning chances, gammons
  // uncommon, backgammons rare.
  const double bias[NetOutputs] = {0.0, -2.0, -5.0, -2.0, -5.0};
  for (int o = 0; o < NetOutputs; ++o) net.outputBias[o] = bias[o];
}

// A self-play game that goes on across rounds: each round a thread plays a
// fixed number of moves, so that no thread waits for another's long game.
struct SelfPlay {
  FastBoard board;
  bool opening = true;
  long long finished = 0;
};

// A position before a roll and the value it is moved towards.
struct Sample {
  FastBoard board;
  double target[NetOutputs];
  // 0 for a TD sample. +1 or -1 for a ranking update: raise or lower the
  // equity of side 0 on `board` (a play seen by the opponent, so +1 makes
  // the play look worse to its mover).
  int rankSign = 0;
};

// Plays `moves` moves of self-play with the frozen nets `nets`, recording for
// every position before a roll the value of the play that was chosen. With
// `rank`, every move where looking a roll further ahead prefers another of
// the best few plays also records a ranking update for both plays: the nets
// are taught the choice they got wrong, which is what decides their play,
// rather than only values.
void playMoves(const NetPair& nets, SelfPlay& sp, SplitMix& rng, int moves, std::vector<FastBoard>& plays,
               std::vector<Sample>& samples, double rank, const RankOptions& ranking, double explore) {
  static thread_local std::vector<FastBoard> scratch(MaxPlays);
  static thread_local std::vector<double> equities(MaxPlays);
  Evaluator& ev = evaluatorFor(nets);
  samples.clear();
  for (int m = 0; m < moves; ++m) {
    bool openingMove = sp.opening;
    if (sp.opening) {
      fastStartBoard(sp.board);
      sp.opening = false;
    }
    int d1 = rng.die(), d2 = rng.die();
    while (openingMove && d1 == d2) {  // the opening roll is never a double
      d1 = rng.die();
      d2 = rng.die();
    }
    const FastBoard& board = sp.board;
    int n = generatePlays(board, d1, d2, plays.data());
    int best = 0;
    double bestEq = -10.0;
    Sample smp;
    smp.board = board;
    for (int i = 0; i < n; ++i) {
      double v[NetOutputs];
      estimateAfterPlay(Judge(ev), plays[i], true, v);
      double e = equityOf(v);
      equities[static_cast<size_t>(i)] = e;
      if (e > bestEq) {
        bestEq = e;
        best = i;
        std::memcpy(smp.target, v, sizeof smp.target);
      }
    }
    if (isBearoffRace(board)) takeExactBearoffWin(board, smp.target);
    samples.push_back(smp);
    if (rank > 0.0 && n > 1) {
      const LookAheadChoice c =
          lookAhead(Judge(ev), plays.data(), n, true, scratch.data(), ranking.keep, ranking.window);
      // Plays that end the game need no teaching.
      auto teachPair = [&](int better, int worse) {
        if (borneOffOf(plays[better], 0) == 15 || borneOffOf(plays[worse], 0) == 15) return;
        Sample up, down;
        up.board = plays[better];
        down.board = plays[worse];
        swapSides(up.board);
        swapSides(down.board);
        up.rankSign = -1;
        down.rankSign = 1;
        samples.push_back(up);
        samples.push_back(down);
      };
      forEachRankPair(c, ranking, teachPair);
    }
    int played = best;
    // Now and then another play nearly as good, so that self-play also
    // sees positions its own best play would never lead to; the target
    // above stays the best play's value.
    if (explore > 0.0 && n > 1 && static_cast<double>(rng.next() >> 11) * 0x1.0p-53 < explore) {
      int near = 0;
      for (int i = 0; i < n; ++i) near += equities[static_cast<size_t>(i)] >= bestEq - 0.1;
      int pick = static_cast<int>(rng.next() % static_cast<std::uint64_t>(near));
      for (int i = 0; i < n; ++i)
        if (equities[static_cast<size_t>(i)] >= bestEq - 0.1 && pick-- == 0) {
          played = i;
          break;
        }
    }
    sp.board = plays[played];
    if (borneOffOf(sp.board, 0) == 15) {
      sp.opening = true;
      ++sp.finished;
    } else {
      swapSides(sp.board);
    }
  }
}

// One gradient step per sample, in order: the contact net on contact
// positions, the race net on races.
void learnSamples(NetPair& nets, const std::vector<Sample>& samples, double alpha, double rank) {
  NetPass pass;
  for (const Sample& smp : samples) {
    NeuralNet& net = fastHasContact(smp.board) ? nets.contact : nets.race;
    if (smp.rankSign != 0) {
      rankStep(net, smp.board, smp.rankSign, rank, alpha);
      continue;
    }
    encodeBoard(smp.board, pass);
    forwardNet(net, pass);
    trainStep(net, pass, smp.target, alpha);
  }
}

// The rate falls geometrically from `alpha` to `alphaEnd` over the run.
double rateAt(const TrainOptions& o, long long played) {
  if (o.games <= 0) return o.alpha;
  double f = static_cast<double>(played) / static_cast<double>(o.games);
  return o.alpha * std::pow(o.alphaEnd / o.alpha, f);
}

bool saveNets(const NetPair& nets, const std::string& folder, const std::string& prefix) {
  return writeNet(nets.contact, folder + "/" + prefix + "contact.wt") &&
         writeNet(nets.race, folder + "/" + prefix + "race.wt");
}

// The error line of a save that failed: weights that are no longer numbers
// (a run that diverged) are never written.
std::string saveProblem(const NetPair& nets, const std::string& folder) {
  if (!weightsAreFinite(nets.contact) || !weightsAreFinite(nets.race))
    return "error: the weights diverged to values that are not numbers (is the rate too high?); nothing written";
  return "error: cannot write the weights to " + folder;
}

}  // namespace

int trainNetworks(const TrainOptions& o, std::ostream& out) {
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  auto nets = std::make_unique<NetPair>();
  if (!o.from.empty()) {
    if (!readNet(nets->contact, o.from + "/contact.wt") || !readNet(nets->race, o.from + "/race.wt")) {
      out << "error: cannot read the weights in " << o.from << std::endl;
      return 1;
    }
  } else {
    SplitMix init{mixSeed(o.seed, 0x1417, 0)};
    randomInit(nets->contact, init);
    randomInit(nets->race, init);
  }
  bearoffTable();  // built once before the threads start
  if (o.benchOnly) {
    BenchResult r = benchAgainstPubeval(*nets, o.benchGames, o.threads, o.seed ^ 0x5EED, o.benchPlayer);
    std::fprintf(stdout, "bench vs pubeval %+.4f ppg  (se %.4f, %d games)\n", r.mean, r.stdErr, o.benchGames);
    return 0;
  }
  // Runs that train the race net on bear-off examples alone, in chunks,
  // the rate falling over the examples as it does over a run's games.
  auto inChunks = [&](long long total, long long chunk, auto&& learn) {
    for (long long done = 0; done < total; done += chunk) {
      const long long n = std::min(chunk, total - done);
      const double f = static_cast<double>(done) / static_cast<double>(total);
      if (!learn(n, done + n, o.alpha * std::pow(o.alphaEnd / o.alpha, f))) return false;
    }
    return saveNets(*nets, o.out, "");
  };
  auto cannotWrite = [&] {
    out << saveProblem(*nets, o.out) << std::endl;
    return 1;
  };
  if (o.bearoffChoices > 0) {
    SplitMix rng{mixSeed(o.seed, 0xC401, 0)};
    const bool written = inChunks(o.bearoffChoices, 500000, [&](long long n, long long done, double alpha) {
      BearoffChoiceStats stats;
      learnBearoffChoices(nets->race, rng, n, alpha, o.choice, stats);
      std::fprintf(stdout, "bear-off choices %lld  net already right in %.2f%% of %lld  winning chance off by %.4f (rms)\n",
                   done, stats.positions > 0 ? 100.0 * stats.netRight / stats.positions : 100.0, stats.positions,
                   stats.valued > 0 ? std::sqrt(stats.squaredError / stats.valued) : 0.0);
      std::fflush(stdout);
      return done == o.bearoffChoices || saveNets(*nets, o.out, "");  // a checkpoint; the last is saved below
    });
    return written ? 0 : cannotWrite();
  }
  if (o.bearoffOnly > 0) {
    SplitMix rng{mixSeed(o.seed, 0xB0FF, 0)};
    const bool written = inChunks(o.bearoffOnly, 1000000, [&](long long n, long long done, double alpha) {
      learnBearoffExamples(nets->race, rng, n, alpha);
      out << "bear-off examples " << done << std::endl;
      return true;
    });
    return written ? 0 : cannotWrite();
  }

  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  auto snapshot = std::make_unique<NetPair>(*nets);
  std::vector<SelfPlay> games(o.threads);
  std::vector<SplitMix> rngs;
  for (int t = 0; t < o.threads; ++t) rngs.push_back(SplitMix{mixSeed(o.seed, 0x7A11, static_cast<std::uint64_t>(t) + 1)});
  std::vector<std::vector<Sample>> fresh(o.threads), learning(o.threads);
  SplitMix bearoffRng{mixSeed(o.seed, 0xB0FF, 1)};
  SplitMix choiceRng{mixSeed(o.seed, 0xC401, 1)};
  BearoffChoiceStats choiceStats;
  double bestBench = -10.0;
  long long played = 0, nextProgress = o.progressEvery, nextBench = o.benchEvery;

  out << "train: " << o.games << " games, " << o.threads << " threads, seed " << o.seed << ", alpha " << o.alpha
      << " -> " << o.alphaEnd << std::endl;
  // The workers play a round with a frozen copy of the nets while the main
  // thread learns, in thread order, from the samples of the round before.
  std::barrier sync(o.threads + 1);
  bool stop = false;
  bool failed = false;
  std::vector<std::thread> pool;
  for (int t = 0; t < o.threads; ++t)
    pool.emplace_back([&, t] {
      std::vector<FastBoard> plays(MaxPlays);
      for (;;) {
        sync.arrive_and_wait();
        if (stop) return;
        playMoves(*snapshot, games[t], rngs[t], o.roundMoves, plays, fresh[t], o.rank, o.ranking, o.explore);
        sync.arrive_and_wait();
      }
    });
  while (played < o.games) {
    double alpha = rateAt(o, played);
    sync.arrive_and_wait();
    for (const auto& smp : learning) learnSamples(*nets, smp, alpha, o.rank);
    if (o.bearoffPerRound > 0) learnBearoffExamples(nets->race, bearoffRng, o.bearoffPerRound, alpha);
    if (o.choicesPerRound > 0) learnBearoffChoices(nets->race, choiceRng, o.choicesPerRound, alpha, o.choice, choiceStats);
    sync.arrive_and_wait();
    std::swap(fresh, learning);
    *snapshot = *nets;
    played = 0;
    for (const SelfPlay& g : games) played += g.finished;

    if (played >= nextProgress) {
      nextProgress += o.progressEvery;
      double s = seconds();
      std::fprintf(stdout, "games %lld  %.0f s  %.0f games/s  alpha %.4f", played, s, played / s, rateAt(o, played));
      if (choiceStats.positions > 0) {
        std::fprintf(stdout, "  bear-off choices right %.2f%%  winning chance off by %.4f (rms)",
                     100.0 * choiceStats.netRight / choiceStats.positions,
                     std::sqrt(choiceStats.squaredError / choiceStats.valued));
        choiceStats = BearoffChoiceStats{};
      }
      std::fprintf(stdout, "\n");
      std::fflush(stdout);
    }
    if (played >= nextBench || played >= o.games) {
      nextBench += o.benchEvery;
      if (!saveNets(*nets, o.out, "")) {
        failed = true;
        break;
      }
      if (o.benchGames > 0) {
        BenchResult r = benchAgainstPubeval(*nets, o.benchGames, o.threads, o.seed ^ 0x5EED);
        bool better = r.mean > bestBench;
        if (better) {
          bestBench = r.mean;
          saveNets(*nets, o.out, "best-");
        }
        std::fprintf(stdout, "bench games %lld  vs pubeval %+.3f ppg  (se %.3f, %d games)%s\n", played, r.mean,
                     r.stdErr, o.benchGames, better ? "  best" : "");
        std::fflush(stdout);
      }
    }
  }
  for (const auto& smp : learning) learnSamples(*nets, smp, rateAt(o, played), o.rank);
  if (!failed && !saveNets(*nets, o.out, "")) failed = true;
  stop = true;
  sync.arrive_and_wait();
  for (auto& th : pool) th.join();
  if (failed) return cannotWrite();
  out << "train: done, " << played << " games in " << static_cast<long long>(seconds()) << " s" << std::endl;
  return 0;
}

}  // namespace nuvra::training
