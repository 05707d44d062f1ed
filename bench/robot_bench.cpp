// Speed of the robot: evaluations per second, on fixed positions from
// random-move games with random weights and on positions from self-play
// with the shipped weights, and the skill-9 move choice per decision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/nets.h"
#include "training/match.h"
#include "platform/platform.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/bearoff.h"
#include "core/robot/search.h"
#include "core/robot/robot.h"
#include "app/session/session.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

void fillWeights(NeuralNet& net, unsigned seed) {
  fillRandomWeights(net, seed, std::normal_distribution<double>(0.0, 0.5));
}

Evaluator& benchEvaluator() {
  static std::unique_ptr<Evaluator> ev = [] {
    auto e = std::make_unique<Evaluator>();
    initEvaluator(*e);
    fillWeights(e->contactNet, 1);
    fillWeights(e->raceNet, 2);
    prepareNets(*e);
    return e;
  }();
  return *ev;
}

// Positions from random games: each turn plays random legal single moves
// of a random roll until none is left.
std::vector<Position> gamePositions(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Position> out;
  Position pos;
  setStartPosition(pos, false);
  setSideToMove(pos, 0);
  while (static_cast<int>(out.size()) < count) {
    int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
    int dice[4] = {a, b, a, a};
    int n = a == b ? 4 : 2;
    for (int k = 0; k < n; ++k) {
      int die = dice[k] * pos.sign;
      int legal[26], m = 0;
      for (int i = 0; i <= 25; ++i)
        if (isLegalMove(pos, i, die)) legal[m++] = i;
      if (m == 0) continue;
      applyMove(pos, legal[rng() % m], die);
    }
    if (pos.borneOff[0] == 15 || pos.borneOff[1] == 15) {
      setStartPosition(pos, false);
      setSideToMove(pos, 0);
      continue;
    }
    setSideToMove(pos, 1 - pos.side);
    out.push_back(pos);
  }
  return out;
}

void BM_Evaluate(benchmark::State& state) {
  Evaluator& ev = benchEvaluator();
  ev.noise = 0;
  const std::vector<Position> positions = gamePositions(1024, 42);
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = positions[i++ & 1023];
    benchmark::DoNotOptimize(evaluate(ev, p, p.side));
  }
  state.SetItemsProcessed(state.iterations());
  // Which build of the forward pass this processor runs.
#if defined(__x86_64__)
  state.SetLabel(__builtin_cpu_supports("avx2") ? "four-wide" : "two-wide");
#endif
}
BENCHMARK(BM_Evaluate);

// Positions from games the robot plays against itself at skill 9 with the
// shipped weights (data/ beside the executable), dice from a fixed seed:
// every position after a play, seen by the side to roll next. Empty when
// the weight files cannot be read.
struct SelfPlay {
  std::unique_ptr<Robot> robot;
  std::vector<Position> positions;
};

const SelfPlay& selfPlay() {
  static const SelfPlay sp = [] {
    SelfPlay s;
    s.robot = std::make_unique<Robot>();
    Robot& robot = *s.robot;
    initRobot(robot);
    if (!loadWeights(robot.evaluator, platform::programFolder())) return s;
    std::mt19937 rng(2024);
    auto die = [&] { return 1 + static_cast<int>(rng() % 6); };
    while (s.positions.size() < 1200) {
      Position pos;
      setStartPosition(pos, false);
      setSideToMove(pos, 0);
      while (s.positions.size() < 1200) {
        pos.dice[0] = die() * pos.sign;
        pos.dice[1] = die() * pos.sign;
        Position after;
        chooseRobotPlay(robot, pos, 9, after, nullptr);
        if (after.borneOff[pos.side] == 15) break;
        copyPositionForSide(pos, after);
        setSideToMove(pos, 1 - pos.side);
        s.positions.push_back(pos);
      }
    }
    return s;
  }();
  return sp;
}

void BM_EvaluateSelfPlay(benchmark::State& state) {
  const SelfPlay& sp = selfPlay();
  if (sp.positions.empty()) {
    state.SkipWithError("contact.wt and race.wt not found beside the program");
    return;
  }
  Evaluator& ev = sp.robot->evaluator;
  ev.noise = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = sp.positions[i++ & 1023];
    benchmark::DoNotOptimize(evaluate(ev, p, p.side));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateSelfPlay);

// Positions from random games with a roll each that can be played.
struct Turn {
  Position pos;
  int a, b;
};

std::vector<Turn> turns(int count, unsigned seed, bool doublesOnly) {
  std::mt19937 rng(seed);
  std::vector<Turn> out;
  for (const Position& p : gamePositions(4 * count, seed)) {
    if (static_cast<int>(out.size()) == count) break;
    int a = 1 + static_cast<int>(rng() % 6);
    int b = doublesOnly ? a : 1 + static_cast<int>(rng() % 6);
    Position probe = p;
    probe.dice[0] = a * p.sign;
    probe.dice[1] = b * p.sign;
    if (cannotMoveAt(probe, probe, 0)) continue;
    out.push_back({p, a, b});
  }
  return out;
}

// A robot with random weights.
Robot& benchRobot() {
  static std::unique_ptr<Robot> r = [] {
    auto robot = std::make_unique<Robot>();
    initRobot(*robot);
    fillWeights(robot->evaluator.contactNet, 1);
    fillWeights(robot->evaluator.raceNet, 2);
    prepareNets(robot->evaluator);
    return robot;
  }();
  return *r;
}

void decide(Robot& robot, int level, const Turn& t) {
  Position root = t.pos;
  root.dice[0] = t.a * t.pos.sign;
  root.dice[1] = t.b * t.pos.sign;
  const Position start = root;
  choosePlay(robot, root, start, level);
}

// The skill-9 choice over 1,000 fixed positions and rolls; one iteration
// decides them all, and "per_decision" is the average time of one.
void BM_Skill9Decisions(benchmark::State& state) {
  Robot& robot = benchRobot();
  const std::vector<Turn> set = turns(1000, 7, false);
  for (auto _ : state)
    for (const Turn& t : set) decide(robot, 9, t);
  state.counters["per_decision"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * set.size(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Skill9Decisions)->Unit(benchmark::kMillisecond);

// Times each decision of `set` on its own: the mean and the slowest, as
// counters in milliseconds.
void timeEachDecision(benchmark::State& state, Robot& robot, int level,
                      const std::vector<Turn>& set) {
  double worst = 0.0, total = 0.0;
  for (auto _ : state) {
    for (const Turn& t : set) {
      auto start = std::chrono::steady_clock::now();
      decide(robot, level, t);
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, s);
      total += s;
    }
  }
  state.counters["mean_ms"] = total * 1e3 / (static_cast<double>(state.iterations()) * set.size());
  state.counters["worst_ms"] = worst * 1e3;
}

// The slowest of 300 skill-9 doubles, each timed on its own.
void BM_Skill9WorstDouble(benchmark::State& state) {
  timeEachDecision(state, benchRobot(), 9, turns(300, 11, true));
}
BENCHMARK(BM_Skill9WorstDouble)->Unit(benchmark::kMillisecond)->Iterations(3);

// Positions and rolls from real games: the self-play positions above (the
// shipped weights at skill 9), each with a roll from a fixed seed that can
// be played.
std::vector<Turn> realTurns(int count) {
  const SelfPlay& sp = selfPlay();
  std::mt19937 rng(99);
  std::vector<Turn> out;
  for (const Position& p : sp.positions) {
    if (static_cast<int>(out.size()) == count) break;
    // The first of a few rolls that can be played.
    for (int tries = 0; tries < 20; ++tries) {
      const int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
      Position probe = p;
      probe.dice[0] = a * p.sign;
      probe.dice[1] = b * p.sign;
      if (cannotMoveAt(probe, probe, 0)) continue;
      out.push_back({p, a, b});
      break;
    }
  }
  return out;
}

// A decision at `level` with the shipped weights on each of 1,000 turns
// from real games, each timed on its own: the mean, and the worst case.
void realDecisions(benchmark::State& state, int level) {
  const SelfPlay& sp = selfPlay();
  if (sp.positions.empty()) {
    state.SkipWithError("contact.wt and race.wt not found beside the program");
    return;
  }
  Robot& robot = *sp.robot;
  setRobotLevel(robot, level);
  bearoffTable();  // built once per run, before the first decision that needs it
  const std::vector<Turn> set = realTurns(1000);
  timeEachDecision(state, robot, level, set);
  state.counters["turns"] = static_cast<double>(set.size());
}

void BM_Skill9RealDecisions(benchmark::State& state) { realDecisions(state, 9); }
BENCHMARK(BM_Skill9RealDecisions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Expert looks a roll further ahead at its candidates, and two rolls
// ahead at its closest calls.
void BM_ExpertRealDecisions(benchmark::State& state) { realDecisions(state, ExpertLevel); }
BENCHMARK(BM_ExpertRealDecisions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Expert's cost with other settings of its look two rolls ahead: at
// most the first argument of its closest calls (0 none), within the second
// (in hundredths of a point) of the best a roll ahead; what `set deeper`
// and `set deep-margin` choose in nuvra-engine.
void BM_ExpertDeeperRealDecisions(benchmark::State& state) {
  if (selfPlay().positions.empty()) {
    state.SkipWithError("contact.wt and race.wt not found beside the program");
    return;
  }
  Robot& robot = *selfPlay().robot;
  const std::int32_t deeper = robot.expertDeeper;
  const double margin = robot.expertDeepMargin;
  robot.expertDeeper = static_cast<std::int32_t>(state.range(0));
  robot.expertDeepMargin = static_cast<double>(state.range(1)) / 100.0;
  realDecisions(state, ExpertLevel);
  robot.expertDeeper = deeper;
  robot.expertDeepMargin = margin;
}
BENCHMARK(BM_ExpertDeeperRealDecisions)
    ->Args({0, 0})
    ->Args({2, 3})
    ->Args({2, 5})
    ->Args({2, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
