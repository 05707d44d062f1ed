// The robot's choice of a play: bearing-off rules, one-die plays, bar
// entry, ties, both dice orders, and the doubles searches by skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/robot/net/evaluator.h"
#include "core/robot/robot.h"
#include "core/rules/position.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

using robot_test::makeGame;

// Puts `pos` with the faces a, b on the game as current and turn start.
void setTurn(robot_test::Table& g, Position pos, int a, int b) {
  pos.dice[0] = a * pos.sign;
  pos.dice[1] = b * pos.sign;
  g.match.current = pos;
  g.match.turnStart = pos;
}

std::vector<SingleMove> playOf(const robot_test::Table& g) {
  std::vector<SingleMove> moves;
  for (const SingleMove& m : g.robot.bestPlay)
    if (m.die != 0) moves.push_back(m);
  return moves;
}

bool sameMoves(const std::vector<SingleMove>& a, const std::vector<SingleMove>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const SingleMove& x, const SingleMove& y) {
           return x.from == y.from && x.die == y.die;
         });
}

std::string describe(const std::vector<SingleMove>& moves) {
  std::string s;
  for (const SingleMove& m : moves) s += std::to_string(m.from) + "/" + std::to_string(m.die) + " ";
  return s;
}

TEST(BearOffRules, PlayedWithoutEvaluation) {
  struct Case {
    const char* name;
    int side;
    std::vector<std::pair<int, int>> own;  // own point, checkers
    int a, b;
    std::vector<SingleMove> want;  // in own points and faces, converted below
  };
  const Case cases[] = {
      {"6-4 bears off from both points", 0, {{6, 2}, {4, 3}, {1, 10}}, 6, 4, {{6, 6}, {4, 4}}},
      {"4-6 keeps the rolled order", 0, {{6, 2}, {4, 3}, {1, 10}}, 4, 6, {{4, 4}, {6, 6}}},
      {"6-2 from the highest point below 6", 0, {{5, 1}, {2, 1}, {1, 13}}, 6, 2, {{5, 6}, {2, 2}}},
      {"2-6 plays the larger die first", 1, {{5, 1}, {2, 1}, {1, 13}}, 2, 6, {{5, 6}, {2, 2}}},
      {"3-3 with four on the point", 1, {{3, 4}, {2, 11}}, 3, 3, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = makeGame(9);
    Position pos = emptyPosition(c.side);
    for (auto [point, n] : c.own) pos.points[c.side == 0 ? point : 25 - point] = static_cast<std::int16_t>(n * pos.sign);
    pos.points[c.side == 0 ? 20 : 5] = static_cast<std::int16_t>(-15 * pos.sign);
    setTurn(*g, pos, c.a, c.b);
    g->robot.evaluator.outputs[Win] = 42.0;  // any evaluation would overwrite it
    robot_test::findRobotPlay(*g);
    std::vector<SingleMove> want;
    for (SingleMove m : c.want)
      want.push_back({c.side == 0 ? m.from : 25 - m.from, m.die * pos.sign});
    EXPECT_EQ(g->robot.playFound, 1);
    EXPECT_TRUE(sameMoves(playOf(*g), want)) << describe(playOf(*g));
    EXPECT_EQ(g->robot.evaluator.outputs[Win], 42.0);
    EXPECT_EQ(g->match.current.dice[0], c.a * pos.sign);  // the dice are not swapped
  }
}

TEST(BearOffRules, SearchWhenNoRuleApplies) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> own;
    int a, b;
    bool contact;
  };
  const Case cases[] = {
      // The highest checker below 6 is on 2 itself: no rule.
      {"6-2 with nothing between", {{2, 3}, {1, 12}}, 6, 2, false},
      {"3-3 with three on the point", {{3, 3}, {2, 12}}, 3, 3, false},
      {"a checker outside the home board", {{7, 1}, {6, 2}, {4, 12}}, 6, 4, false},
      {"contact", {{6, 2}, {4, 13}}, 6, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = makeGame(9);
    Position pos = emptyPosition(0);
    for (auto [point, n] : c.own) pos.points[point] = static_cast<std::int16_t>(n);
    if (c.contact) {
      pos.points[1] = -2;
      pos.points[20] = -13;
    } else {
      pos.points[20] = -15;
    }
    setTurn(*g, pos, c.a, c.b);
    g->robot.evaluator.outputs[Win] = 42.0;
    robot_test::findRobotPlay(*g);
    EXPECT_EQ(g->robot.playFound, 1);
    EXPECT_NE(g->robot.evaluator.outputs[Win], 42.0) << "the search evaluates";
  }
}

TEST(Search, OnlyOneDiePlayable) {
  // Side 0: one checker on 10; side 1 holds 4 and 8 (the 6 and the 2
  // after the 6) and 2; only 10/7 with the 3 is possible. 10/8 with the
  // 2 is blocked too.
  auto g = makeGame(9);
  Position pos = emptyPosition(0);
  pos.points[10] = 1;
  pos.points[6] = 14;
  pos.points[4] = -2;
  pos.points[8] = -2;
  pos.points[2] = -2;
  pos.points[3] = -2;
  pos.points[1] = -7;
  setTurn(*g, pos, 6, 3);
  robot_test::findRobotPlay(*g);
  ASSERT_EQ(g->robot.playFound, 1);
  std::vector<SingleMove> play = playOf(*g);
  ASSERT_EQ(play.size(), 1u) << describe(play);
  EXPECT_EQ(g->robot.bestPlay[1].from, 0);
  EXPECT_EQ(g->robot.bestPlay[1].die, 0);
  EXPECT_EQ(play[0].die, 3);
}

TEST(Search, BarEntryWithTheSecondDieSwapsTheDice) {
  // Side 1 on the bar (index 0) enters on index 5 with a 5; index 3 (the
  // 3) is held by side 0.
  auto g = makeGame(9);
  Position pos = emptyPosition(1);
  pos.points[0] = -1;
  pos.points[12] = -14;
  pos.points[3] = 2;
  pos.points[20] = 13;
  setTurn(*g, pos, 3, 5);
  robot_test::findRobotPlay(*g);
  ASSERT_EQ(g->robot.playFound, 1);
  std::vector<SingleMove> play = playOf(*g);
  ASSERT_EQ(play.size(), 2u);
  EXPECT_EQ(play[0].from, 0);
  EXPECT_EQ(play[0].die, -5);
  EXPECT_EQ(play[1].die, -3);
  EXPECT_EQ(g->match.current.dice[0], -5);
  EXPECT_EQ(g->match.current.dice[1], -3);
}

TEST(Search, EqualEquitiesKeepTheFirstPlayInSearchOrder) {
  // Zero weights: every play scores 0, so the first found stays: the
  // rolled order, the lowest index first at each depth.
  auto g = makeGame(9);
  Position pos;
  setStartPosition(pos, false);
  setSideToMove(pos, 0);
  setTurn(*g, pos, 3, 1);
  robot_test::findRobotPlay(*g);
  EXPECT_TRUE(sameMoves(playOf(*g), {{6, 3}, {3, 1}})) << describe(playOf(*g));
  EXPECT_EQ(g->match.current.dice[0], 3);

  // Side 1 moves upwards, still scanning from index 1.
  setSideToMove(pos, 1);
  setTurn(*g, pos, 2, 2);
  robot_test::findRobotPlay(*g);
  EXPECT_TRUE(sameMoves(playOf(*g), {{1, -2}, {1, -2}, {3, -2}, {3, -2}}))
      << describe(playOf(*g));
}

// Every complete play of the roll, found independently of the search:
// all orders of the dice, as many dice as possible, and when only one die
// of a non-double can be played, the larger one if it can.
struct Play {
  std::vector<SingleMove> moves;
  Position after;
};

void extend(const Position& pos, const std::vector<int>& dice, std::size_t k,
            std::vector<SingleMove>& path, std::vector<Play>& out) {
  bool moved = false;
  if (k < dice.size()) {
    for (int i = 0; i <= 25; ++i) {
      if (!isLegalMove(pos, i, dice[k])) continue;
      moved = true;
      Position next = pos;
      applyMove(next, i, dice[k]);
      path.push_back({i, dice[k]});
      extend(next, dice, k + 1, path, out);
      path.pop_back();
    }
  }
  if (!moved) out.push_back({path, pos});
}

std::vector<Play> completePlays(const Position& pos) {
  std::vector<Play> all;
  std::vector<SingleMove> path;
  const int a = pos.dice[0], b = pos.dice[1];
  if (a == b) {
    extend(pos, {a, a, a, a}, 0, path, all);
  } else {
    extend(pos, {a, b}, 0, path, all);
    extend(pos, {b, a}, 0, path, all);
  }
  std::size_t most = 0;
  for (const Play& p : all) most = std::max(most, p.moves.size());
  std::vector<Play> complete;
  for (const Play& p : all)
    if (p.moves.size() == most) complete.push_back(p);
  if (most == 1 && a != b) {
    const int larger = std::abs(a) > std::abs(b) ? a : b;
    std::vector<Play> withLarger;
    for (const Play& p : complete)
      if (p.moves[0].die == larger) withLarger.push_back(p);
    if (!withLarger.empty()) complete = withLarger;
  }
  return complete;
}

double moverEquity(robot_test::Table& g, const Position& after, int mover) {
  return -evaluate(g.robot.evaluator, after, 1 - mover);
}

// Positions and rolls from random games, with random weights.
struct Fixture {
  Position pos;
  int a, b;
};

std::vector<Fixture> randomTurns(int count, unsigned seed, bool doublesOnly) {
  std::mt19937 rng(seed);
  std::vector<Fixture> out;
  while (static_cast<int>(out.size()) < count) {
    Position pos = robot_test::randomPosition(rng);
    if (pos.borneOff[0] == 15 || pos.borneOff[1] == 15) continue;
    int a = 1 + static_cast<int>(rng() % 6);
    int b = doublesOnly ? a : 1 + static_cast<int>(rng() % 6);
    Position probe = pos;
    probe.dice[0] = a * pos.sign;
    probe.dice[1] = b * pos.sign;
    if (completePlays(probe)[0].moves.empty()) continue;  // nothing to play
    // Leave out the simple bearing-off rolls, which are played by rule.
    if (!hasContact(probe) && isAllHome(probe, pos.side == 0 ? 6 : 19)) continue;
    out.push_back({pos, a, b});
  }
  return out;
}

TEST(Search, FindsTheBestCompletePlay) {
  auto g = makeGame(9);
  fillRandomWeights(g->robot.evaluator.contactNet, 21);
  fillRandomWeights(g->robot.evaluator.raceNet, 22);
  prepareNets(g->robot.evaluator);
  for (const Fixture& f : randomTurns(150, 3, false)) {
    setTurn(*g, f.pos, f.a, f.b);
    const std::vector<Play> plays = completePlays(g->match.current);
    robot_test::findRobotPlay(*g);
    ASSERT_EQ(g->robot.playFound, 1);
    const int mover = f.pos.side;
    double best = -10.0;
    bool foundIsComplete = false;
    for (const Play& p : plays) {
      const double e = moverEquity(*g, p.after, mover);
      best = std::max(best, e);
      if (sameMoves(p.moves, playOf(*g))) {
        foundIsComplete = true;
        EXPECT_EQ(e, g->robot.bestEquity);
      }
    }
    EXPECT_TRUE(foundIsComplete) << describe(playOf(*g));
    EXPECT_EQ(g->robot.bestEquity, best);
    // The dice of current are in the order the play uses them.
    EXPECT_EQ(g->match.current.dice[0], playOf(*g)[0].die);
  }
}

TEST(Search, DoublesBySkill) {
  auto g = makeGame(9);
  fillRandomWeights(g->robot.evaluator.contactNet, 31);
  fillRandomWeights(g->robot.evaluator.raceNet, 32);
  prepareNets(g->robot.evaluator);
  int restrictedWorse = 0;
  for (const Fixture& f : randomTurns(60, 4, true)) {
    setTurn(*g, f.pos, f.a, f.b);
    const std::vector<Play> plays = completePlays(g->match.current);
    double best = -10.0;
    for (const Play& p : plays) best = std::max(best, moverEquity(*g, p.after, f.pos.side));

    g->match.options.robotSkill = 9;
    robot_test::findRobotPlay(*g);
    ASSERT_EQ(g->robot.playFound, 1);
    EXPECT_EQ(g->robot.bestEquity, best);

    g->match.options.robotSkill = 6;
    setTurn(*g, f.pos, f.a, f.b);
    robot_test::findRobotPlay(*g);
    ASSERT_EQ(g->robot.playFound, 1) << "a playable double is never passed";
    bool complete = false;
    for (const Play& p : plays)
      if (sameMoves(p.moves, playOf(*g))) {
        complete = true;
        EXPECT_EQ(moverEquity(*g, p.after, f.pos.side), g->robot.bestEquity);
      }
    EXPECT_TRUE(complete) << describe(playOf(*g));
    EXPECT_LE(g->robot.bestEquity, best);
    if (g->robot.bestEquity < best) ++restrictedWorse;
  }
  // The shallow search does miss plays now and then.
  EXPECT_GT(restrictedWorse, 0);
}

TEST(Search, StopRequestEndsTheSearchWithoutAPlay) {
  auto g = makeGame(9);
  Position pos;
  setStartPosition(pos, false);
  setTurn(*g, pos, 4, 4);
  g->robot.robotStop = 1;
  robot_test::findRobotPlay(*g);
  EXPECT_EQ(g->robot.playFound, 0);
}

TEST(Search, NoisyLeavesKeepTheirEquity) {
  // A network that calls every position a sure single loss for the side to
  // roll: each play is worth +1 to the mover, give or take the skill-0
  // noise. A clamped leaf would read 0 for every play, and the search
  // would play the first whatever the others were worth.
  auto g = makeGame(0);
  for (int o = 0; o < NetOutputs; ++o)
    g->robot.evaluator.contactNet.outputBias[o] = g->robot.evaluator.raceNet.outputBias[o] = -800.0;
  prepareNets(g->robot.evaluator);
  g->robot.evaluator.noise = 45;
  Position pos;
  setStartPosition(pos, false);
  setSideToMove(pos, 0);
  for (int i = 0; i < 10; ++i) {
    setTurn(*g, pos, 5, 2);
    robot_test::findRobotPlay(*g);
    ASSERT_EQ(g->robot.playFound, 1);
    EXPECT_GE(g->robot.bestEquity, 1.0 - 0.215 - 1e-12);
    EXPECT_LE(g->robot.bestEquity, 1.0 + 0.225 + 1e-12);
  }
}

}  // namespace
