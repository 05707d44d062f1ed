// Networks filled with random weights from a fixed seed, for tests and
// benchmarks that need an evaluator without the trained weights.
#pragma once

#include <random>

#include "core/robot/net/evaluator.h"
#include "common/layers.h"

template <class Distribution = std::uniform_real_distribution<double>>
void fillRandomWeights(NeuralNet& net, unsigned seed,
                       Distribution w = Distribution(-1.0, 1.0)) {
  std::mt19937 rng(seed);
  for (auto& row : net.hiddenWeights)
    for (double& x : row) x = w(rng);
  for (double& x : net.hiddenBias) x = w(rng);
  for (auto& row : net.outputWeights)
    for (double& x : row) x = w(rng);
  for (double& x : net.outputBias) x = w(rng);
}
