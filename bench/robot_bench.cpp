// Speed of the robot: evaluations per second, and the skill-9 move choice
// per decision, on fixed positions and random weights from a fixed seed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "robot/evaluator.h"
#include "rules/position.h"

namespace {

void fillWeights(NeuralNet& net, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> w(0.0, 0.5);
  for (auto& row : net.hiddenWeights)
    for (double& x : row) x = w(rng);
  for (double& x : net.hiddenBias) x = w(rng);
  for (auto& row : net.outputWeights)
    for (double& x : row) x = w(rng);
  for (double& x : net.outputBias) x = w(rng);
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
}
BENCHMARK(BM_Evaluate);

}  // namespace

BENCHMARK_MAIN();
