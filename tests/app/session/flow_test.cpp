#include <gtest/gtest.h>

#include "rules_fixture.h"
#include "core/rules/game_end.h"
#include "app/session/threads.h"
#include "common/layers.h"

namespace {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override { freshRulesGame(g); }
  // A test that hands a turn to the robot must not leave its worker
  // running into the next test.
  void TearDown() override {
    GameLock lock(g);
    haltGameActivity(g);
  }

  // Puts `pos` on the board with its dice already rolled and enters the
  // moving state as a loaded game does.
  void resumeMoving(const Position& pos) {
    g.match.current = pos;
    g.match.openingRoll = 0;
    g.match.state = StateReenter;
    enterState(g, pos.side == 0 ? StateMoving0 : StateMoving1);
  }


  // Plays the dice as a human would with the keys: first legal checker for
  // the die in use, switching the dice when only the second can start.
  void humanPlaysTurn() {
    Position& pos = g.match.current;
    const bool isDouble = pos.dice[0] == pos.dice[1];
    const int dice = isDouble ? 4 : 2;
    for (int guard = 0; guard < 8 && !cannotMove(g.match, pos); ++guard) {
      int die = isDouble ? pos.dice[0] : pos.dice[g.match.moveStep > 0 ? 1 : 0];
      int from = -1;
      for (int p = 0; p <= 25 && from < 0; ++p)
        if (ownCount(pos, p) > 0 && isLegalMove(pos, p, die)) from = p;
      if (from < 0 && g.match.moveStep == 0) {
        std::swap(pos.dice[0], pos.dice[1]);
        continue;
      }
      ASSERT_GE(from, 0) << "no legal move although the turn is open";
      applyMove(pos, from, die);
      if (++g.match.moveStep == dice) g.match.moveStep = MoveStepDone;
    }
    ASSERT_TRUE(cannotMove(g.match, pos));
    endTurn(g);
  }

  Session g;
};

TEST_F(FlowTest, HumanOnRollWithCubeSeesDoubleAndAutoRollRollsWithout) {
  Position start;
  setStartPosition(start, false);
  setSideToMove(start, 0);
  onRoll(g, start);
  EXPECT_EQ(g.match.state, StateOnRoll0);
  EXPECT_EQ(softKey(), "Double");
  EXPECT_EQ(g.match.current.dice[0], 0);

  // The opponent owns the cube: with auto-roll the dice are rolled at once.
  g.match.options.autoRoll = 1;
  start.cube = -2;
  onRoll(g, start);
  EXPECT_EQ(g.match.state, StateMoving0);
  EXPECT_GT(g.match.current.dice[0], 0);
  EXPECT_EQ(softKey() == "Switch", g.match.current.dice[0] != g.match.current.dice[1]);

  // The cube is off: auto-roll rolls too.
  g.match.options.cubeInUse = 0;
  start.cube = 0;
  onRoll(g, start);
  EXPECT_EQ(g.match.state, StateMoving0);
}

TEST_F(FlowTest, HumanTakeDoublesTheCubeAndTheDoublerRolls) {
  Position start;
  setStartPosition(start, false);
  setSideToMove(start, 0);
  onRoll(g, start);
  offerDouble(g);
  EXPECT_EQ(g.match.state, StateDoubled0);
  EXPECT_EQ(softKey(), "Pass");
  acceptDouble(g);
  EXPECT_EQ(g.match.current.cube, -2) << "side 1 owns the cube at 2";
  EXPECT_FLOAT_EQ(g.match.doublePoint, 0.42f);
  EXPECT_EQ(g.match.state, StateMoving0);
  EXPECT_GT(g.match.current.dice[0], 0);

  // Side 1 redoubles to 4, owned by side 0.
  Position next = g.match.current;
  setSideToMove(next, 1);
  onRoll(g, next);
  offerDouble(g);
  acceptDouble(g);
  EXPECT_EQ(g.match.current.cube, 4);
}

TEST_F(FlowTest, CannotMoveHumanWaitsRobotPausesOneSecond) {
  // Side 1 on the bar against a closed board.
  Position closed = makePosition({{0, -1}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                  {5, 2}, {6, 2}, {13, 3}, {20, -14}},
                                 1, 3, 5);
  resumeMoving(closed);
  EXPECT_EQ(g.match.state, StateMoving1);
  EXPECT_EQ(statusOf(g), "Can't move");
  EXPECT_TRUE(platform::headless::timerStarts().empty());
  endTurn(g);
  EXPECT_EQ(g.match.state, StateOnRoll0);

  platform::headless::reset();
  g.match.options.robot[1] = 1;
  resumeMoving(closed);
  EXPECT_EQ(g.match.state, StateAnimating);
  EXPECT_EQ(g.match.afterAnimState, StateOnRoll0);
  EXPECT_EQ(statusOf(g), "Can't move");
  EXPECT_EQ(platform::headless::timerStarts(), std::vector<int>{1000});
  EXPECT_EQ(g.animActive, 1);
}

TEST_F(FlowTest, ResumedMovingStateKeepsItsDice) {
  Position start;
  setStartPosition(start, false);
  start.dice[0] = -5;
  start.dice[1] = -2;
  resumeMoving(start);
  EXPECT_EQ(g.match.state, StateMoving1);
  EXPECT_EQ(g.match.current.dice[0], -5);
  EXPECT_EQ(g.match.current.dice[1], -2);
  EXPECT_EQ(g.match.turnStart.dice[0], -5);
  EXPECT_EQ(softKey(), "Switch");
}

TEST_F(FlowTest, UndoAfterTwoMovesOfADoubleRestoresTheRoll) {
  Position start;
  setStartPosition(start, false);
  setSideToMove(start, 0);
  start.dice[0] = start.dice[1] = 3;
  resumeMoving(start);
  applyMove(g.match.current, 13, 3);
  applyMove(g.match.current, 13, 3);
  g.match.moveStep = 2;
  undoMove(g);
  EXPECT_EQ(g.match.moveStep, 0);
  EXPECT_EQ(g.match.current.points[13], 5);
  EXPECT_EQ(g.match.current.points[10], 0);
  EXPECT_EQ(g.match.current.dice[0], 3);
  EXPECT_EQ(g.match.current.dice[1], 3);
  EXPECT_EQ(softKey(), "        ");
}

TEST_F(FlowTest, PlayOutTakesThePartialMoveBackForTheRobot) {
  // Holding the game keeps the robot's worker from handing back before the
  // checks.
  GameLock lock(g);
  Position start;
  setStartPosition(start, false);
  start.dice[0] = -6;
  start.dice[1] = -1;
  resumeMoving(start);
  applyMove(g.match.current, 1, -6);
  g.match.moveStep = 1;
  playOut(g);
  EXPECT_EQ(g.match.options.robot[0], 1);
  EXPECT_EQ(g.match.options.robot[1], 1);
  EXPECT_EQ(g.match.options.savedRobot[1], 0);
  EXPECT_EQ(g.match.state, StateThinking) << "the robot plays the same roll";
  EXPECT_EQ(g.match.current.points[1], -2);
  EXPECT_EQ(g.match.current.dice[0], -6);
  restoreRobotFlags(g.match);
  EXPECT_EQ(g.match.options.robot[1], 0);
}

TEST_F(FlowTest, ScriptedMatchToFivePoints) {
  startNewMatch(g, platform::mainWindow(), 5);
  EXPECT_EQ(g.match.matchLength, 5);

  // Game 1: User (side 1) doubles and Nuvra passes.
  Position start;
  setStartPosition(start, false);
  onRoll(g, start);
  ASSERT_EQ(g.match.state, StateOnRoll1);
  offerDouble(g);
  ASSERT_EQ(g.match.state, StateDoubled1);
  passDouble(g);
  EXPECT_EQ(lastCaption(), "Game over");
  EXPECT_EQ(lastMessage(),
            "Nuvra passes the double.\nUser wins 1 point.\nUser: 1  Nuvra: 0\nMatch to 5 points.");

  // Game 2: Nuvra bears off its last checker; User has none off and none
  // in Nuvra's home board: a gammon.
  Position gammon = makePosition({{1, 1}, {7, -5}, {12, -5}, {20, -5}}, 0, 4, 2);
  resumeMoving(gammon);
  humanPlaysTurn();
  EXPECT_EQ(lastMessage(), "Nuvra wins 2 points.\nUser: 1  Nuvra: 2\nMatch to 5 points.");
  EXPECT_FALSE(g.match.crawfordGame);

  // Game 3: User bears off while a Nuvra checker is still in User's home
  // board: a backgammon, and User reaches 4 points: the Crawford game.
  Position backgammon = makePosition({{24, -1}, {20, 1}, {10, 14}}, 1, 3, 1);
  resumeMoving(backgammon);
  humanPlaysTurn();
  EXPECT_EQ(lastMessage(),
            "User wins 3 points.\nUser: 4  Nuvra: 2\nMatch to 5 points."
            "\nCrawford Game.\nNo doubling for 1 game.");
  EXPECT_TRUE(g.match.crawfordGame);

  // Game 4, the Crawford game: nobody may double.
  // User has borne off ten checkers: a single game.
  Position crawford = makePosition({{1, 1}, {20, -5}}, 0, 6, 5);
  onRoll(g, crawford);
  EXPECT_FALSE(mayDouble(g.match));
  EXPECT_NE(softKey(), "Double");
  resumeMoving(crawford);
  humanPlaysTurn();
  EXPECT_EQ(lastMessage(), "Nuvra wins 1 point.\nUser: 4  Nuvra: 3\nMatch to 5 points.");
  EXPECT_FALSE(g.match.crawfordGame) << "doubling is allowed again after it";

  // Game 5: User wins a single game and the match; the next match starts
  // at 0-0 with the same length.
  Position last = makePosition({{24, -1}, {3, 5}, {2, 5}}, 1, 2, 1);
  resumeMoving(last);
  humanPlaysTurn();
  EXPECT_EQ(lastMessage(), "User wins 1 point and the match.\nUser: 5  Nuvra: 3");
  EXPECT_EQ(g.match.scores[0], 0);
  EXPECT_EQ(g.match.scores[1], 0);
  EXPECT_EQ(g.match.matchLength, 5);
  EXPECT_TRUE(g.match.state == StateMoving0 || g.match.state == StateMoving1);
}

TEST_F(FlowTest, StoppingARunningRobotTurnWaitsForTheWorker) {
  // A stand-in worker that thinks until asked to stop, then hands back as
  // the robot's worker does.
  static auto body = [](Session& game) {
    while (!game.robot.robotStop) platform::sleepMs(1);
    GameLock lock(game);
    enterState(game, StateRobotDone);
  };
  {
    GameLock lock(g);
    Position start;
    setStartPosition(start, false);
    g.match.current = start;
    g.match.state = StateThinking;
    launchWorker(g, +[](Session& game) { body(game); });
  }
  platform::sleepMs(5);
  GameLock lock(g);
  haltGameActivity(g);
  EXPECT_EQ(g.match.state, StateNoGame) << "the stopped worker entered no state";
  EXPECT_EQ(g.robot.robotStop, 0) << "the request is lowered before the next game";
  startNewGame(g);
  EXPECT_TRUE(g.match.state == StateMoving0 || g.match.state == StateMoving1);
}

}  // namespace
