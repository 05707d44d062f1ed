// Small fixtures shared by the robot's tests.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "common/core_fixtures.h"
#include "common/nets.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/search.h"
#include "core/robot/robot.h"
#include "core/rules/match.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace robot_test {

// A zero evaluator with its constants set, as at program start.
inline std::unique_ptr<Evaluator> makeEvaluator() {
  auto ev = std::make_unique<Evaluator>();
  initEvaluator(*ev);
  return ev;
}

// Fifteen checkers a side spread at random over the board, the bars and
// off the board, never two sides on one point; about a third are races.
inline Position randomPosition(std::mt19937& rng) {
  Position pos = emptyPosition(static_cast<int>(rng() % 2));
  const bool race = rng() % 3 == 0;
  for (int side = 0; side < 2; ++side) {
    const int sign = side == 0 ? 1 : -1;
    for (int c = 0; c < 15; ++c) {
      for (;;) {
        int r = static_cast<int>(rng() % 30);
        if (r >= 26) {
          ++pos.borneOff[side];
          break;
        }
        int i = r;
        if (race) i = side == 0 ? 1 + static_cast<int>(rng() % 12)
                                : 13 + static_cast<int>(rng() % 12);
        else if (i == 0 || i == 25)
          i = side == 0 ? 25 : 0;
        if (pos.points[i] * sign < 0) continue;
        pos.points[i] = static_cast<std::int16_t>(pos.points[i] + sign);
        break;
      }
    }
  }
  return pos;
}

// What the robot answers for: a match and the robot playing in it.
struct Table {
  Match match;
  Robot robot;
};

// A match with nothing set but the robot skill, and a robot with zero
// networks.
inline std::unique_ptr<Table> makeGame(int skill) {
  auto g = std::make_unique<Table>();
  initRobot(g->robot);
  g->match.options.robotSkill = static_cast<std::int16_t>(skill);
  resetPositionCaches(g->match.current);
  resetPositionCaches(g->match.turnStart);
  return g;
}

// The robot's choice for the dice of the match's current position at its
// level in the match, from the turn start (as a robot's turn makes it).
inline void findRobotPlay(Table& g) {
  const Position start = g.match.turnStart;
  choosePlay(g.robot, g.match.current, start, robotLevel(g.robot, g.match));
}

// The output bias that makes a unit give exactly p (when some double does).
inline double biasFor(double p) {
  if (p <= 0.0) return -800.0;
  if (p >= 1.0) return 40.0;
  double lo = -40.0, hi = 40.0;
  for (int i = 0; i < 200; ++i) {
    double mid = 0.5 * (lo + hi);
    (sigmoid(mid) < p ? lo : hi) = mid;
  }
  for (double b = lo; b <= std::nextafter(hi, 1e9); b = std::nextafter(b, 1e9))
    if (sigmoid(b) == p) return b;
  return hi;
}

// Both networks answer every position with the five probabilities given
// (before the corrections): zero weights, outputs set by their biases.
inline void setFixedOutputs(Evaluator& ev, const double (&probs)[5]) {
  std::memset(&ev.contactNet, 0, sizeof ev.contactNet);
  for (int o = 0; o < NetOutputs; ++o) ev.contactNet.outputBias[o] = biasFor(probs[o]);
  std::memcpy(&ev.raceNet, &ev.contactNet, sizeof ev.raceNet);
  prepareNets(ev);
}

}  // namespace robot_test
