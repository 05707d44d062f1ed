// The robot's cube and resignation decisions and the display truncations.
#include <gtest/gtest.h>

#include <memory>

#include "core/robot/resign.h"
#include "core/robot/cube.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/position.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

using robot_test::makeGame;
using robot_test::setFixedOutputs;

TEST(MatchEquity, Table) {
  struct Case {
    int need, oppNeed;
    double want;
  };
  const Case cases[] = {
      {1, 1, 50.0},   {1, 2, 75.0},         {2, 1, 25.0},
      {1, 3, 75.0},   {1, 4, 87.5},         {1, 5, 87.5},
      {4, 1, 12.5},   {2, 3, 50.0 + 91.0 / 9}, {3, 2, 100.0 - (50.0 + 91.0 / 9)},
      {3, 7, 50.0 + 352.0 / 13},            {7, 3, 100.0 - (50.0 + 352.0 / 13)},
      {0, 5, 100.0},  {-2, 5, 100.0},       {5, 0, 0.0},
      {5, -1, 0.0},   {0, 0, 100.0},        {6, 6, 50.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(matchEquity(c.need, c.oppNeed), c.want) << c.need << "," << c.oppNeed;
  EXPECT_NEAR(matchEquity(2, 3), 60.11, 0.005);
  EXPECT_NEAR(matchEquity(3, 7), 77.08, 0.005);
}

TEST(Truncation, TowardZero) {
  EXPECT_DOUBLE_EQ(truncHundredths(0.456), 0.45);
  EXPECT_DOUBLE_EQ(truncHundredths(-0.456), -0.45);
  EXPECT_DOUBLE_EQ(truncTenths(63.27), 63.2);
  EXPECT_DOUBLE_EQ(truncTenths(-63.27), -63.2);
  EXPECT_EQ(truncPercent(0.4567), 456.0f * 0.1f);
  EXPECT_EQ(truncPercent(1.0 - 0.4567), 543.0f * 0.1f);
  EXPECT_EQ(truncPercent(1.0), 1000.0f * 0.1f);
}

// A contact position with side `doubler` to move; both networks answer
// every position with `probs`.
std::unique_ptr<robot_test::Table> cubeGame(int doubler, const double (&probs)[5]) {
  auto g = makeGame(9);
  initCubeThresholds(g->robot, g->match);
  setStartPosition(g->match.current, false);
  setSideToMove(g->match.current, doubler);
  setFixedOutputs(g->robot.evaluator, probs);
  return g;
}

double equityOf(robot_test::Table& g) {
  EvaluationLock lock(g.robot.evaluator.lock);
  return evaluate(g.robot.evaluator, g.match.current, g.match.current.side);
}

TEST(MoneyDouble, Thresholds) {
  // Win 0.5 puts 2W - 1 at exactly 0, so the gammon chance is the equity.
  struct Case {
    const char* name;
    double probs[5];
    bool jacoby;
    int cube;
    bool want;
  };
  const Case cases[] = {
      {"exactly 0.36 is not above the widened 0.36", {0.5, 0.36, 0, 0, 0}, false, 0, false},
      {"just above 0.36 is still below the widened 0.36", {0.5, 0.360000005, 0, 0, 0}, false, 0, false},
      {"0.37 doubles", {0.5, 0.37, 0, 0, 0}, false, 0, true},
      {"1.2 is too good", {0.9, 0.4, 0, 0, 0}, false, 0, false},
      {"1.2 doubles under Jacoby with the cube centred", {0.9, 0.4, 0, 0, 0}, true, 0, true},
      {"1.2 plays on under Jacoby once the cube is turned", {0.9, 0.4, 0, 0, 0}, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = cubeGame(0, c.probs);
    g->match.options.jacobyRule = c.jacoby;
    g->match.current.cube = c.cube;
    if (c.probs[1] == 0.36) {
      ASSERT_EQ(equityOf(*g), 0.36);
    }
    EXPECT_EQ(decideDouble(g->robot, g->match), c.want);
  }
}

TEST(MoneyDouble, AfterATakeTheRobotNeedsMore) {
  auto g = cubeGame(1, {0.5, 0.40, 0, 0, 0});
  EXPECT_TRUE(decideDouble(g->robot, g->match));
  g->match.doublePoint = 0.42f;
  EXPECT_FALSE(decideDouble(g->robot, g->match));
}

TEST(MoneyTake, Thresholds) {
  {
    auto g = cubeGame(0, {0.5, 0.49, 0, 0, 0});
    EXPECT_TRUE(decideTake(g->robot, g->match));
    EXPECT_EQ(g->match.doublePoint, 0.42f);
  }
  {
    auto g = cubeGame(0, {0.75, 0.0, 0, 0, 0});  // equity exactly 0.5
    ASSERT_EQ(equityOf(*g), 0.5);
    EXPECT_FALSE(decideTake(g->robot, g->match));
    EXPECT_EQ(g->match.doublePoint, 0.36f);
  }
}

TEST(MoneyCube, NoiseMovesTheEquityButOnlyWithinItsRange) {
  // Skill 0 noise on an equity of 0.30 (below the double point) shifts it
  // by up to +0.215, so some requests double and some do not.
  auto g = cubeGame(0, {0.5, 0.30, 0, 0, 0});
  g->robot.evaluator.noise = noiseForSkill(0);
  int doubles = 0;
  for (int i = 0; i < 200; ++i) doubles += decideDouble(g->robot, g->match);
  EXPECT_GT(doubles, 0);
  EXPECT_LT(doubles, 200);
}

// A match of `length` with the given scores, side 0 to move and doubling.
std::unique_ptr<robot_test::Table> matchGame(int length, int doublerScore, int takerScore,
                                const double (&probs)[5]) {
  auto g = cubeGame(0, probs);
  g->match.matchLength = static_cast<std::int16_t>(length);
  g->match.scores[0] = static_cast<std::int16_t>(doublerScore);
  g->match.scores[1] = static_cast<std::int16_t>(takerScore);
  return g;
}

TEST(MatchCube, EvenGameAtTheStartOfAFivePointMatch) {
  // Worked by hand: the doubler's no-double chance is 50 %; the taker's
  // pass gives 41.73 %, its take 55.28 %, so it takes and a double loses.
  auto g = matchGame(5, 0, 0, {0.5, 0, 0, 0, 0});
  EXPECT_FALSE(decideDouble(g->robot, g->match));
  EXPECT_EQ(g->robot.alreadyForMatch, 0);
  EXPECT_NEAR(g->robot.noDoubleEquity, 50.0, 1e-9);
  EXPECT_NEAR(g->robot.passEquity, 100.0 - (50.0 + 91.0 / 11), 1e-9);
  const double x1 = 0.5 * (50.0 + 180.0 / 11) + 0.5 * 87.5;
  const double x3 = 100.0 - (50.0 + 180.0 / 11);
  EXPECT_NEAR(g->robot.takeEquity, 0.5 * x1 + 0.5 * x3, 1e-9);
  EXPECT_EQ(g->robot.responseEquity, g->robot.takeEquity);
  EXPECT_NEAR(g->robot.doubleEquity, 100.0 - g->robot.takeEquity, 1e-9);
}

TEST(MatchCube, OpponentAlreadyPlayingForTheMatch) {
  auto g = matchGame(5, 0, 4, {0.1, 0, 0, 0, 0});
  g->robot.noDoubleEquity = 12.0;
  EXPECT_TRUE(decideDouble(g->robot, g->match));
  EXPECT_EQ(g->robot.alreadyForMatch, 1);
  EXPECT_EQ(g->robot.noDoubleEquity, 12.0);  // nothing else computed
}

TEST(MatchTake, TakerNeedingOnePointAgainstAnOddNeedTakesAtOnce) {
  auto g = matchGame(7, 4, 6, {0.9, 0.5, 0, 0, 0});  // doubler needs 3
  g->robot.passEquity = 1.0;
  g->robot.takeEquity = 2.0;
  g->robot.responseEquity = 3.0;
  EXPECT_TRUE(decideTake(g->robot, g->match));
  EXPECT_EQ(g->robot.passEquity, 1.0);
  EXPECT_EQ(g->robot.takeEquity, 2.0);
  EXPECT_EQ(g->robot.responseEquity, 3.0);

  // Needing 2 (even), the comparison runs: the doubler wins the match by
  // winning 2 points, and with Win 0.9 the taker's chances are 10 %.
  g->match.scores[0] = 5;
  EXPECT_FALSE(decideTake(g->robot, g->match));
  EXPECT_EQ(g->robot.passEquity, matchEquity(1, 1));
  EXPECT_NEAR(g->robot.takeEquity, 10.0, 1e-9);
  EXPECT_EQ(g->robot.responseEquity, g->robot.passEquity);
}

TEST(MatchTake, ATiePasses) {
  // 3-3 in a 5-point match, cube 1: passing leaves 25 %; taking wins the
  // match with the taker's wins (4 points at the redoubled cube) and loses
  // it with the doubler's, so Win 0.75 gives exactly 25 % too.
  auto tie = matchGame(5, 3, 3, {0.75, 0, 0, 0, 0});
  EXPECT_FALSE(decideTake(tie->robot, tie->match));
  EXPECT_EQ(tie->robot.passEquity, 25.0);
  EXPECT_EQ(tie->robot.takeEquity, 25.0);
  auto better = matchGame(5, 3, 3, {0.74, 0, 0, 0, 0});
  EXPECT_TRUE(decideTake(better->robot, better->match));
  EXPECT_EQ(better->robot.responseEquity, better->robot.takeEquity);
}

TEST(MatchCube, DecisionsIgnoreTheSkillNoise) {
  auto g = matchGame(5, 0, 0, {0.5, 0, 0, 0, 0});
  const bool quiet = decideDouble(g->robot, g->match);
  const double noDouble = g->robot.noDoubleEquity, take = g->robot.takeEquity;
  g->robot.evaluator.noise = noiseForSkill(0);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(decideDouble(g->robot, g->match), quiet);
    EXPECT_EQ(g->robot.noDoubleEquity, noDouble);
    EXPECT_EQ(g->robot.takeEquity, take);
  }
}

// Side 0 to move and resigning; side 1 wins. Side 0's back checkers have
// left side 1's home board, so at worst a gammon is lost; with `ownOff` a
// checker is already off and only a single game.
std::unique_ptr<robot_test::Table> resignGame(double win, double loseGammon, bool ownOff) {
  const double probs[5] = {win, 0, 0, loseGammon, 0};
  auto g = cubeGame(0, probs);
  g->match.current.points[24] = 0;
  g->match.current.points[13] = 7;
  if (ownOff) {
    g->match.current.points[6] = 4;
    g->match.current.borneOff[0] = 1;
  }
  return g;
}

TEST(Resign, Table) {
  struct Case {
    const char* name;
    double win, loseGammon;
    bool ownOff;
    int cube, length, oppScore;
    bool want;
  };
  const Case cases[] = {
      {"single game lost for sure", 0.001, 0.0, true, 0, 0, 0, true},
      {"single game conceded when no gammon threatens", 0.001, 0.001, false, 0, 0, 0, true},
      {"gammon only when all but certain", 0.001, 0.999, false, 0, 0, 0, true},
      {"gammon not certain enough", 0.001, 0.5, false, 0, 0, 0, false},
      {"still a chance", 0.003, 0.0, true, 0, 0, 0, false},
      // The limits are the single-precision 0.002 and 0.998 widened.
      {"just above 0.002 is below the widened limit", 0.00200000005, 0.0, true, 0, 0, 0, true},
      {"just above 0.998 is not above the widened limit", 0.001, 0.99800001, false, 0, 0, 0, false},
      {"the cube value counts", 0.001, 0.0, true, 4, 0, 0, true},
      {"the game decides the match anyway", 0.001, 0.5, false, 0, 5, 4, true},
      {"the match goes on", 0.001, 0.5, false, 0, 5, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = resignGame(c.win, c.loseGammon, c.ownOff);
    g->match.current.cube = c.cube;
    g->match.matchLength = static_cast<std::int16_t>(c.length);
    g->match.scores[1] = static_cast<std::int16_t>(c.oppScore);
    EXPECT_EQ(decideResign(g->robot, g->match), c.want);
  }
}

TEST(Resign, NeverABackgammon) {
  // Side 0 still has a checker in side 1's home board and loses a
  // backgammon for sure: 3 points would be conceded, so it plays on.
  auto g = cubeGame(0, {0.0005, 0, 0, 0.999, 0.999});
  ASSERT_GT(g->match.current.points[24], 0);
  EXPECT_FALSE(decideResign(g->robot, g->match));
}

}  // namespace

namespace {

TEST(ResignationOffered, TheRobotAcceptsWhatItExpectsToWin) {
  // The resigner's probabilities; the robot is the other side.
  struct Case {
    const char* name;
    double probs[5];
    int cube;
    bool jacoby;
    int matchLength;
    int points;
    bool accepts;
  };
  const Case cases[] = {
      {"a single game while a gammon threatens", {0.1, 0, 0, 0.5, 0}, 0, false, 0, 1, false},
      {"the gammon it threatens", {0.1, 0, 0, 0.5, 0}, 0, false, 0, 2, true},
      {"a single game with no gammon in sight", {0.1, 0, 0, 0, 0}, 0, false, 0, 1, true},
      {"under Jacoby with the cube centred gammons do not count", {0.1, 0, 0, 0.5, 0}, 0, true, 0,
       1, true},
      {"the cube at 2: less than it expects", {0.1, 0, 0, 0.5, 0}, -2, false, 0, 2, false},
      {"the cube at 2: the gammon", {0.1, 0, 0, 0.5, 0}, -2, false, 0, 4, true},
      {"match: a single game against a 60% gammon", {0.1, 0, 0, 0.6, 0}, 0, false, 5, 1, false},
      {"match: the gammon", {0.1, 0, 0, 0.6, 0}, 0, false, 5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = cubeGame(1, c.probs);
    g->match.current.cube = c.cube;
    g->match.options.cubeInUse = 1;
    g->match.options.jacobyRule = c.jacoby;
    g->match.matchLength = static_cast<std::int16_t>(c.matchLength);
    EXPECT_EQ(acceptResignation(g->robot, g->match, c.points), c.accepts);
  }
}

}  // namespace
