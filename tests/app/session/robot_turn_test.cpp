// The robot's turn through the game flow, and the Hint and Evaluate
// reports.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "app/session/animation.h"
#include "app/session/robot_turn.h"
#include "common/fixtures.h"
#include "platform/headless/headless.h"
#include "app/input/prompts.h"
#include "core/robot/cube.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/reports.h"
#include "core/robot/robot.h"
#include "core/rules/flow.h"
#include "core/rules/position.h"
#include "app/session/threads.h"
#include "core/robot/test_support.h"
#include "common/layers.h"

namespace {

using robot_test::setFixedOutputs;

class RobotFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skipAnimations = true;
    g = std::make_unique<Session>();
    freshGame(*g, 99);
    initCubeThresholds(g->robot, g->match);
    g->match.options.robotSkill = 9;
  }
  void TearDown() override {
    waitForWorkers(*g);
    skipAnimations = false;
  }

  // The start position with `side` to move and the faces a, b rolled, in
  // that side's moving state as a loaded game enters it.
  void resumeMoving(int side, int a, int b) {
    GameLock lock(*g);
    setStartPosition(g->match.current, false);
    setSideToMove(g->match.current, side);
    g->match.current.dice[0] = a * g->match.current.sign;
    g->match.current.dice[1] = b * g->match.current.sign;
    g->match.openingRoll = 0;
    g->match.state = StateReenter;
    enterState(*g, side == 0 ? StateMoving0 : StateMoving1);
  }

  // The position after the play the worker chose, from the turn start.
  Position expectedAfterPlay() {
    Position pos = g->match.turnStart;
    for (const SingleMove& m : g->robot.bestPlay)
      if (m.die != 0) applyMove(pos, m.from, m.die);
    return pos;
  }

  std::unique_ptr<Session> g;
};

TEST_F(RobotFlowTest, RobotPlaysItsRollAndHandsTheTurnOver) {
  fillRandomWeights(g->robot.evaluator.contactNet, 5);
  prepareNets(g->robot.evaluator);
  g->match.options.robot[0] = 1;
  g->match.options.soundOn = 1;
  resumeMoving(0, 6, 5);
  waitForWorkers(*g);
  GameLock lock(*g);
  EXPECT_EQ(g->robot.playFound, 1);
  const Position want = expectedAfterPlay();
  for (int i = 0; i <= 25; ++i) EXPECT_EQ(g->match.current.points[i], want.points[i]) << i;
  // The human's turn follows: side 1 on roll, the cube available.
  EXPECT_EQ(g->match.state, StateOnRoll1);
  EXPECT_EQ(g->match.current.side, 1);
  int pieces = 0;
  for (const std::string& w : platform::headless::playedWaves())
    pieces += w.find("piece.wav") != std::string::npos;
  EXPECT_EQ(pieces, 2) << "one piece sound per checker moved";
}

TEST_F(RobotFlowTest, StopRequestEndsTheTurnWithoutMoving) {
  g->match.options.robot[0] = 1;
  {
    GameLock lock(*g);
    g->robot.robotStop = 1;
  }
  resumeMoving(0, 4, 4);
  waitForWorkers(*g);
  GameLock lock(*g);
  EXPECT_EQ(g->match.state, StateNoGame);
  EXPECT_EQ(g->match.current.points[24], 2);
  EXPECT_EQ(g->match.current.points[13], 5);
  g->robot.robotStop = 0;
}

TEST_F(RobotFlowTest, MoveHintTakesBackThePartialMoveAndPlaysTheWholeRoll) {
  resumeMoving(1, 6, 1);  // side 1 is human
  {
    GameLock lock(*g);
    ASSERT_EQ(g->match.state, StateMoving1);
    applyMove(g->match.current, 1, -6);  // one checker moved by hand
    g->match.moveStep = 1;
    hintReport(*g);
    EXPECT_EQ(g->match.state, StateThinking);
  }
  waitForWorkers(*g);
  GameLock lock(*g);
  EXPECT_EQ(g->match.state, StateMoving1) << "the human accepts or undoes the play";
  EXPECT_EQ(g->match.moveStep, MoveStepDone);
  EXPECT_EQ(platform::headless::leftSoftKeyLabel(), platform::loadString(LabelUndo));
  const Position want = expectedAfterPlay();
  for (int i = 0; i <= 25; ++i) EXPECT_EQ(g->match.current.points[i], want.points[i]) << i;
  EXPECT_TRUE(platform::headless::messages().empty());
}

// A position with `side` on roll and the networks answering `probs`.
void onRoll(Session& g, int side, const double (&probs)[5]) {
  setStartPosition(g.match.current, false);
  setSideToMove(g.match.current, side);
  g.match.state = side == 0 ? StateOnRoll0 : StateOnRoll1;
  setFixedOutputs(g.robot.evaluator, probs);
}

TEST_F(RobotFlowTest, HintTexts) {
  struct Case {
    const char* name;
    void (*setup)(Session&);
    const char* text;
  };
  const Case cases[] = {
      {"money, Jacoby, cube centred",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0.456, 0, 0, 0});
         g.match.options.jacobyRule = 1;
       },
       "Double.\n\nCubeless equity: 0.45\nDouble point: 0.36\nToo good: n/a (Jacoby)"},
      {"money, Jacoby, cube turned",
       [](Session& g) {
         onRoll(g, 1, {0.5, 0.205, 0, 0, 0});
         g.match.options.jacobyRule = 1;
         g.match.current.cube = -2;
       },
       "No double.\n\nCubeless equity: 0.20\nDouble point: 0.36\nToo good: 1.00"},
      {"money, after a take",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0.405, 0, 0, 0});
         g.match.doublePoint = 0.42f;
       },
       "No double.\n\nCubeless equity: 0.40\nDouble point: 0.42\nToo good: 1.00"},
      {"1-point match",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0.456, 0, 0, 0});
         g.match.matchLength = 1;
       },
       "Roll the dice.\n\n"},
      {"Crawford game",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0.456, 0, 0, 0});
         g.match.matchLength = 5;
         g.match.scores[1] = 4;
         g.match.crawfordGame = 1;
       },
       "Roll the dice.\n\n"},
      {"match, opponent already playing for the match",
       [](Session& g) {
         onRoll(g, 0, {0.2, 0, 0, 0, 0});
         g.match.matchLength = 5;
         g.match.scores[1] = 4;
       },
       "Double.\n\nUser is already playing for the match."},
      {"match, even game",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0, 0, 0, 0});
         g.match.matchLength = 5;
       },
       "No double.\n\nMatch equities\nNo double: 50.0%\nDouble pass: 58.2%\n"
       "Double take: 44.7%"},
      {"money take",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0.456, 0, 0, 0});
         g.match.state = StateDoubled0;
       },
       "Take.\n\nCubeless equity: -0.45\nTake point: -0.50"},
      {"money pass",
       [](Session& g) {
         onRoll(g, 1, {0.9, 0.105, 0, 0, 0});
         g.match.state = StateDoubled1;
       },
       "Pass.\n\nCubeless equity: -0.90\nTake point: -0.50"},
      {"match take",
       [](Session& g) {
         onRoll(g, 0, {0.5, 0, 0, 0, 0});
         g.match.matchLength = 5;
         g.match.state = StateDoubled0;
       },
       "Take.\n\nMatch equities\nNo double: 50.0%\nPass: 41.7%\nTake: 55.2%"},
      {"match take at once: nothing computed",
       [](Session& g) {
         onRoll(g, 0, {0.9, 0.5, 0, 0, 0});
         g.match.matchLength = 7;
         g.match.scores[0] = 4;
         g.match.scores[1] = 6;
         g.robot.passEquity = 12.0;
         g.match.state = StateDoubled0;
       },
       "Take.\n\nMatch equities\nNo double: n/a\nPass: n/a\nTake: n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    GameLock lock(*g);
    c.setup(*g);
    hintReport(*g);
    EXPECT_EQ(lastMessage(), c.text);
    EXPECT_EQ(lastCaption(), "Hint");
    EXPECT_EQ(utf8(std::u16string(g->messageText)), c.text);
  }
}

TEST_F(RobotFlowTest, TakeHintInMoneyPlayMovesTheDoublePoint) {
  GameLock lock(*g);
  onRoll(*g, 0, {0.5, 0.3, 0, 0, 0});
  g->match.state = StateDoubled0;
  hintReport(*g);
  EXPECT_EQ(g->match.doublePoint, 0.42f);
}

TEST_F(RobotFlowTest, HintIsIgnoredInOtherStates) {
  GameLock lock(*g);
  for (int state : {StateNone, StateThinking, StateAnimating, StateNoGame}) {
    g->match.state = state;
    hintReport(*g);
  }
  EXPECT_TRUE(platform::headless::messages().empty());
}

TEST_F(RobotFlowTest, EvaluateShowsTruncatedPercentagesWithoutNoise) {
  GameLock lock(*g);
  onRoll(*g, 1, {0.4567, 0.2, 0.05, 0.1, 0.01});
  // The phone pads with spaces; the desktop puts a tab before each figure,
  // for the message box to line them up.
  struct Case {
    bool keypad;
    const char* text;
  };
  const Case cases[] = {
      {true,
       "Estimates for User:\nWin:   45.6%\nGammon:   20.0%\nBackgammon:  5.0%\n"
       "Lose:   54.3%\nLose gammon:  10.0%\nLose backgammon: 1.0%"},
      {false,
       "Estimates for User:\nWin:\t45.6%\nGammon:\t20.0%\nBackgammon:\t5.0%\n"
       "Lose:\t54.3%\nLose gammon:\t10.0%\nLose backgammon:\t1.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keypad ? "keypad" : "touch");
    g->match.options.robotSkill = 3;
    g->robot.evaluator.noise = 7;
    EXPECT_EQ(evaluateText(g->robot, g->match, c.keypad), c.text);
    EXPECT_EQ(g->match.options.robotSkill, 3);
    EXPECT_EQ(g->robot.evaluator.noise, noiseForSkill(3));
  }
}

TEST_F(RobotFlowTest, EvaluateWaitsForAnEvaluationInProgress) {
  std::atomic<bool> holding{false}, released{false};
  std::thread search([&] {
    EvaluationLock lock(g->robot.evaluator.lock);
    holding = true;
    platform::sleepMs(50);
    released = true;
  });
  while (!holding) platform::sleepMs(1);
  {
    GameLock lock(*g);
    evaluateText(g->robot, g->match, false);
    EXPECT_TRUE(released) << "the report ran while the evaluator was busy";
  }
  search.join();
}

TEST_F(RobotFlowTest, TheRobotsRollStaysUntilTheOtherSideRolls) {
  fillRandomWeights(g->robot.evaluator.contactNet, 5);
  prepareNets(g->robot.evaluator);
  g->match.options.robot[0] = 1;
  resumeMoving(0, 6, 5);
  waitForWorkers(*g);
  GameLock lock(*g);
  ASSERT_EQ(g->match.state, StateOnRoll1);
  EXPECT_EQ(g->match.current.dice[0], 0);
  // Side 0's dice are positive; the search may have played them in either
  // order.
  EXPECT_EQ(g->match.robotDice[0] + g->match.robotDice[1], 11);
  EXPECT_EQ(g->match.robotDice[0] * g->match.robotDice[1], 30);
  enterState(*g, StateMoving1);  // the player rolls
  EXPECT_NE(g->match.current.dice[0], 0);
  EXPECT_EQ(g->match.robotDice[0], 0);
  EXPECT_EQ(g->match.robotDice[1], 0);
}

TEST_F(RobotFlowTest, PlayOutStoppedDuringARobotTurnFinishesThatTurn) {
  // Play Out plays the player's side 1; Stop (Esc) comes while the robot is
  // on it. The robot finishes that turn as its own, no hint, and the flow
  // goes on to side 0 (the robot) and back to the player on roll.
  fillRandomWeights(g->robot.evaluator.contactNet, 5);
  prepareNets(g->robot.evaluator);
  {
    GameLock lock(*g);
    g->match.options.robot[0] = g->match.options.robot[1] = 1;
    g->match.options.savedRobot[0] = 1;
    g->match.options.savedRobot[1] = 0;
    resumeMoving(1, 6, 5);
    ASSERT_EQ(g->match.state, StateThinking);
    restoreRobotFlags(g->match);
  }
  waitForWorkers(*g);
  GameLock lock(*g);
  EXPECT_EQ(g->match.state, StateOnRoll1);
  EXPECT_TRUE(platform::headless::messages().empty());
}

}  // namespace
