// The Expert's contact net, learnt by TD(0) self-play.
//
// Each round every worker plays whole games from the start with a frozen
// copy of the net, choosing at one ply, and records every contact position
// before a roll with the value of the play chosen from it; the main thread
// meanwhile takes the gradient steps of the round before, in thread order.
// A game is over for training as soon as contact is broken: from there the
// race net and the bear-off table judge, and their value of the first race
// position is the last contact position's target. A round's dice come from
// the run's seed, the round's number and the thread's, and a checkpoint is
// written only between rounds once every step is taken, so a run resumed
// from one goes on exactly as if it had never stopped.
#include "training/expert_train.h"

#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "core/robot/bearoff.h"
#include "core/robot/lookahead.h"
#include "core/robot/robot.h"
#include "training/net_train.h"
#include "training/selfplay.h"

namespace nuvra::training {
using namespace nuvra::core;

long long expertSelfPlay(const Judge& judge, SplitMix& rng, int moves, ExpertTargets targets,
                         std::vector<FastBoard>& plays,
                         FastBoard* scratch, double rank, const RankOptions& ranking,
                         std::vector<ExpertSample>& samples) {
  samples.clear();
  long long games = 0;
  int positions = 0;
  while (positions < moves) {
    FastBoard board;
    fastStartBoard(board);
    int d1, d2;
    rng.openingRoll(d1, d2);
    for (int ply = 0; ply < 5000; ++ply) {
      if (ply > 0) {
        d1 = rng.die();
        d2 = rng.die();
      }
      ExpertSample& s = samples.emplace_back();
      s.board = board;
      ++positions;
      // Ranking updates for the plays a look a roll further moves apart, as
      // long as both are contact positions: races are the race net's.
      auto rankPairs = [&](const LookAheadChoice& c) {
        auto record = [&](int play, int sign) {
          ExpertSample& r = samples.emplace_back();
          r.board = plays[play];
          swapSides(r.board);
          r.rankSign = sign;
        };
        forEachRankPair(c, ranking, [&](int better, int worse) {
          if (!fastHasContact(plays[better]) || !fastHasContact(plays[worse])) return;
          record(better, -1);
          record(worse, 1);
        });
      };
      // The position's value before its roll: the best play for each roll.
      if (targets == ExpertTargets::AllRolls) estimateBeforeRoll(judge, board, true, plays.data(), s.target);
      const int n = generatePlays(board, d1, d2, plays.data());
      int chosen = 0;
      if (targets == ExpertTargets::LookAhead) {
        // The Expert's own choice, and its value a roll further ahead (even
        // for a play without rivals, so that every target is as deep); the
        // ranking updates come free with it.
        const LookAheadChoice c = lookAhead(judge, plays.data(), n, true, scratch, ExpertCandidates, ExpertMargin);
        chosen = c.twoPly;
        estimateTwoPly(judge, plays[chosen], true, scratch, s.target);
        if (rank > 0.0) rankPairs(c);
      } else {
        double bestEq = -10.0, secondEq = -10.0, bestV[NetOutputs] = {};
        for (int i = 0; i < n; ++i) {
          double v[NetOutputs];
          estimateAfterPlay(judge, plays[i], true, v);
          const double e = equityOf(v);
          if (e > bestEq) {
            secondEq = bestEq;
            bestEq = e;
            chosen = i;
            std::memcpy(bestV, v, sizeof v);
          } else if (e > secondEq) {
            secondEq = e;
          }
        }
        if (targets == ExpertTargets::Roll) std::memcpy(s.target, bestV, sizeof bestV);
        // With no other play within the window the look-ahead could only
        // confirm the net's choice: a good share of a ranked run's time is
        // saved there.
        if (rank > 0.0 && n > 1 && secondEq >= bestEq - ranking.window)
          rankPairs(lookAhead(judge, plays.data(), n, true, scratch, ranking.keep, ranking.window));
      }
      board = plays[chosen];
      if (borneOffOf(board, 0) == 15 || !fastHasContact(board)) break;
      swapSides(board);
    }
    ++games;
  }
  return games;
}

namespace {

// The rate falls geometrically from `alpha` to `alphaEnd` over the run.
double rateAt(const TrainOptions& o, long long played) {
  if (o.games <= 0) return o.alpha;
  const double f = std::min(1.0, static_cast<double>(played) / static_cast<double>(o.games));
  return o.alpha * std::pow(o.alphaEnd / o.alpha, f);
}

constexpr char CheckpointTag[8] = {'n', 'u', 'v', 'r', 'a', 'X', 'C', '1'};
constexpr std::size_t CheckpointHead = 8 + 8 + 8 + 8 + 8;

void putU64(unsigned char* at, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) at[k] = static_cast<unsigned char>(v >> (8 * k));
}
std::uint64_t getU64(const unsigned char* at) {
  std::uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(at[k]) << (8 * k);
  return v;
}

}  // namespace

void randomExpertNet(ExpertNet& net, std::uint64_t seed) {
  SplitMix rng{mixSeed(seed, 0xE4E7, 0)};
  auto uniform = [&](float r) {
    return static_cast<float>((static_cast<double>(rng.next() >> 11) / 9007199254740992.0 * 2.0 - 1.0) * r);
  };
  for (auto& row : net.hiddenWeights)
    for (float& w : row) w = uniform(0.1f);
  for (float& w : net.hiddenBias) w = uniform(0.1f);
  for (auto& row : net.outputWeights)
    for (float& w : row) w = uniform(0.1f);
  const float bias[NetOutputs] = {0.0f, -1.7f, -4.5f, -1.7f, -4.5f};
  for (int o = 0; o < NetOutputs; ++o) net.outputBias[o] = bias[o];
}

bool growExpertNet(ExpertNet& net, const ExpertFile& file, std::uint64_t seed) {
  // Each side's block of the file's inputs is the start of this one's: new
  // measures are added at the ends of the blocks.
  const std::size_t h = file.hidden, side = file.inputs / 2;
  const bool fewerUnits = h < ExpertHidden, fewerInputs = file.inputs < ExpertInputs;
  if (h < 1 || h > ExpertHidden || file.inputs % 2 != 0 || side < ExpertPointInputs + 2 ||
      side > ExpertSideInputs || !(fewerUnits || fewerInputs))
    return false;
  auto grown = std::make_unique<ExpertNet>();
  randomExpertNet(*grown, seed);
  // A new input starts with no say in any unit, old or new.
  for (int i = 0; i < ExpertInputs; ++i)
    if (static_cast<std::size_t>(i % ExpertSideInputs) >= side)
      for (float& w : grown->hiddenWeights[i]) w = 0.0f;
  const float* at = file.weights.data();
  for (std::size_t i = 0; i < file.inputs; ++i, at += h) {
    const std::size_t row = i < side ? i : ExpertSideInputs + (i - side);
    std::memcpy(grown->hiddenWeights[row], at, h * sizeof(float));
  }
  std::memcpy(grown->hiddenBias, at, h * sizeof(float));
  at += h;
  for (int o = 0; o < NetOutputs; ++o, at += h) {
    std::memcpy(grown->outputWeights[o], at, h * sizeof(float));
    for (std::size_t u = h; u < ExpertHidden; ++u) grown->outputWeights[o][u] = 0.0f;
  }
  std::memcpy(grown->outputBias, at, NetOutputs * sizeof(float));
  net = *grown;
  return true;
}

namespace {

// Moves each output unit's sum by alpha * delta[o] for the position of
// `pass`, and the hidden layer along with it.
void descend(ExpertNet& net, const ExpertPass& pass, const float delta[NetOutputs], float alpha) {
  float back[ExpertHidden];
  for (int h = 0; h < ExpertHidden; ++h) {
    float g = 0.0f;
    for (int o = 0; o < NetOutputs; ++o) g += delta[o] * net.outputWeights[o][h];
    back[h] = alpha * g * pass.hidden[h] * (1.0f - pass.hidden[h]);
  }
  for (int o = 0; o < NetOutputs; ++o) {
    const float step = alpha * delta[o];
    for (int h = 0; h < ExpertHidden; ++h) net.outputWeights[o][h] += step * pass.hidden[h];
    net.outputBias[o] += step;
  }
  for (int h = 0; h < ExpertHidden; ++h) net.hiddenBias[h] += back[h];
  for (int k = 0; k < pass.activeCount; ++k) {
    const int i = pass.active[k];
    const float x = pass.inputs[i];
    float* row = net.hiddenWeights[i];
    for (int h = 0; h < ExpertHidden; ++h) row[h] += x * back[h];
  }
}

}  // namespace

void expertStep(ExpertNet& net, const FastBoard& b, const double target[NetOutputs], float alpha) {
  ExpertPass pass;
  encodeExpertInputs(b, pass);
  runExpertNet(net, pass);
  // Cross-entropy: each output's error without the logistic's slope.
  float delta[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) delta[o] = static_cast<float>(target[o]) - pass.outputs[o];
  descend(net, pass, delta, alpha);
}

void expertRankStep(ExpertNet& net, const FastBoard& b, int sign, float strength, float alpha) {
  ExpertPass pass;
  encodeExpertInputs(b, pass);
  runExpertNet(net, pass);
  // The equity's gradient in each output's sum: its slope in the output
  // times the logistic's.
  float delta[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) {
    const float y = pass.outputs[o];
    delta[o] = static_cast<float>(sign) * strength * static_cast<float>(EquitySlope[o]) * y * (1.0f - y);
  }
  descend(net, pass, delta, alpha);
}

bool writeExpertCheckpoint(const ExpertCheckpoint& c, const std::string& path) {
  // The net in its own file format, so that it is checked the same way on
  // the way back; a diverged net is never written.
  if (!expertWeightsAreFinite(c.net)) return false;
  std::vector<unsigned char> bytes(CheckpointHead + ExpertFileBytes);
  std::memcpy(bytes.data(), CheckpointTag, sizeof CheckpointTag);
  putU64(bytes.data() + 8, static_cast<std::uint64_t>(c.games));
  putU64(bytes.data() + 16, static_cast<std::uint64_t>(c.rounds));
  putU64(bytes.data() + 24, c.seed);
  putU64(bytes.data() + 32, static_cast<std::uint64_t>(c.threads));
  expertFileBytes(c.net, bytes.data() + CheckpointHead);
  return replaceWhole(path, bytes.data(), bytes.size());
}

bool readExpertCheckpoint(ExpertCheckpoint& c, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(CheckpointHead + ExpertFileBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return false;
  if (std::memcmp(bytes.data(), CheckpointTag, sizeof CheckpointTag) != 0) return false;
  const auto games = static_cast<long long>(getU64(bytes.data() + 8));
  const auto rounds = static_cast<long long>(getU64(bytes.data() + 16));
  const std::uint64_t threads = getU64(bytes.data() + 32);
  if (games < 0 || rounds < 0 || threads < 1 || threads > 64) return false;
  auto net = std::make_unique<ExpertNet>();
  if (!readExpertNet(*net, bytes.data() + CheckpointHead, ExpertFileBytes)) return false;
  c.games = games;
  c.rounds = rounds;
  c.seed = getU64(bytes.data() + 24);
  c.threads = static_cast<int>(threads);
  c.net = *net;
  return true;
}

int trainExpertNet(const TrainOptions& o, std::ostream& out) {
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  auto nets = std::make_unique<NetPair>();
  const std::string from = o.from.empty() ? std::string(".") : o.from;
  if (!readNet(nets->contact, from + "/contact.wt") || !readNet(nets->race, from + "/race.wt")) {
    out << "error: cannot read the race and contact weights in " << from << std::endl;
    return 2;
  }
  auto state = std::make_unique<ExpertCheckpoint>();
  state->seed = o.seed;
  state->threads = o.threads;
  const std::string startNet = from + "/" + expertWeightsName();
  if (!o.resume.empty()) {
    if (!readExpertCheckpoint(*state, o.resume)) {
      out << "error: cannot read the checkpoint " << o.resume << std::endl;
      return 2;
    }
    if (state->seed != o.seed || state->threads != o.threads) {
      out << "error: the checkpoint was made with --seed " << state->seed << " --threads " << state->threads
          << std::endl;
      return 2;
    }
  } else if (std::filesystem::exists(startNet, ec)) {
    // A smaller net of an earlier shape grows into this one.
    ExpertFile file;
    const bool read = readExpertFile(file, startNet);
    const bool same = read && expertNetFromFile(state->net, file);
    if (!same && !(read && growExpertNet(state->net, file, o.seed))) {
      out << "error: cannot read " << startNet << std::endl;
      return 2;
    }
    if (!same)
      out << "train expert: " << startNet << " grown to " << ExpertInputs << " inputs and " << ExpertHidden
          << " hidden units" << std::endl;
  } else {
    randomExpertNet(state->net, o.seed);
  }
  bearoffTable();  // built once before the threads start
  const std::uint64_t benchSeed = 0x5EED;
  if (o.benchOnly) {
    const BenchResult r = benchAgainstPubeval(*nets, o.benchGames, o.threads, benchSeed, o.benchPlayer, &state->net);
    std::fprintf(stdout, "bench vs pubeval %+.4f ppg  (se %.4f, %d games)\n", r.mean, r.stdErr, o.benchGames);
    return 0;
  }

  const std::string weights = o.out + "/" + expertWeightsName();
  const std::string checkpoint = o.out + "/expert-checkpoint";
  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  ExpertNet& net = state->net;
  auto snapshot = std::make_unique<ExpertNet>(net);
  std::vector<std::vector<ExpertSample>> fresh(o.threads), learning(o.threads);
  std::vector<long long> played(o.threads, 0);
  long long startGames = state->games;
  auto nextMark = [&](long long every) { return every > 0 ? (state->games / every + 1) * every : o.games + 1; };
  long long nextProgress = nextMark(o.progressEvery), nextBench = nextMark(o.benchEvery);
  double bestBench = -10.0;
  out << "train expert: " << o.games << " games, " << o.threads << " threads, seed " << o.seed << ", alpha "
      << o.alpha << " -> " << o.alphaEnd << ", from game " << state->games << std::endl;

  std::barrier sync(o.threads + 1);
  bool stop = false;
  long long round = state->rounds;
  std::vector<std::thread> pool;
  for (int t = 0; t < o.threads; ++t)
    pool.emplace_back([&, t] {
      std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
      for (;;) {
        sync.arrive_and_wait();
        if (stop) return;
        SplitMix rng{mixSeed(o.seed, static_cast<std::uint64_t>(round) + 1, static_cast<std::uint64_t>(t) + 1)};
        played[t] = expertSelfPlay(Judge(evaluatorFor(*nets), snapshot.get()), rng, o.roundMoves, o.targets,
                                   plays, scratch.data(), o.rank, o.ranking, fresh[t]);
        sync.arrive_and_wait();
      }
    });
  auto learnAll = [&](double alpha) {
    for (auto& smp : learning) {
      for (const ExpertSample& s : smp) {
        if (s.rankSign != 0)
          expertRankStep(net, s.board, s.rankSign, static_cast<float>(o.rank), static_cast<float>(alpha));
        else
          expertStep(net, s.board, s.target, static_cast<float>(alpha));
      }
      smp.clear();
    }
  };
  bool failed = false;
  while (state->games < o.games) {
    const double alpha = rateAt(o, state->games);
    sync.arrive_and_wait();  // the workers play round `round`
    learnAll(alpha);
    sync.arrive_and_wait();
    std::swap(fresh, learning);
    ++round;
    for (long long g : played) state->games += g;
    const bool progress = state->games >= nextProgress, bench = state->games >= nextBench;
    if (!progress && !bench && state->games < o.games) {
      *snapshot = net;
      continue;
    }
    // A mark: every step taken, so that the checkpoint is a clean start.
    learnAll(rateAt(o, state->games));
    *snapshot = net;
    state->rounds = round;
    if (progress) {
      nextProgress = nextMark(o.progressEvery);
      const double s = seconds();
      std::fprintf(stdout, "games %lld  %.0f s  %.0f games/s  alpha %.5f\n", state->games, s,
                   (state->games - startGames) / s, rateAt(o, state->games));
      std::fflush(stdout);
    }
    if (!writeExpertNet(net, weights) || !writeExpertCheckpoint(*state, checkpoint)) {
      failed = true;
      break;
    }
    const bool stopHere = o.stopAt > 0 && state->games >= o.stopAt;
    if (bench && o.benchGames > 0) {
      nextBench = nextMark(o.benchEvery);
      const BenchResult r = benchAgainstPubeval(*nets, o.benchGames, o.threads, benchSeed, o.benchPlayer, &net);
      const bool better = r.mean > bestBench;
      if (better) {
        bestBench = r.mean;
        writeExpertNet(net, o.out + "/best-" + expertWeightsName());
      }
      std::fprintf(stdout, "bench games %lld  vs pubeval %+.3f ppg  (se %.3f, %d games)%s\n", state->games, r.mean,
                   r.stdErr, o.benchGames, better ? "  best" : "");
      std::fflush(stdout);
    } else if (bench) {
      nextBench = nextMark(o.benchEvery);
    }
    if (stopHere) break;
  }
  stop = true;
  sync.arrive_and_wait();
  for (auto& th : pool) th.join();
  if (failed || !writeExpertNet(net, weights)) {
    out << (expertWeightsAreFinite(net) ? "error: cannot write the weights to " + o.out
                                        : std::string("error: the weights diverged to values that are not numbers"))
        << std::endl;
    return 1;
  }
  out << "train expert: done, " << state->games << " games in " << static_cast<long long>(seconds()) << " s"
      << std::endl;
  return 0;
}

}  // namespace nuvra::training
