// The status line under the board and the window's title.
#include "app/input/status_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/session/animation.h"
#include "helpers.h"
#include "app/input/input.h"
#include "core/robot/cube.h"
#include "common/layers.h"

namespace {

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override { freshHumanGame(g); }
  void TearDown() override { platform::setTimerHandler(nullptr); }
  Session g;
};

// Side 1 on the bar with every entry point held: it cannot move.
Position side1Stuck() {
  return makePosition({{0, -1}, {19, -14}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2},
                       {24, 3}},
                      1, 3, 4);
}

// Side 0 ("Nuvra") is the robot, side 1 ("User") the player.
void robotNuvra(Session& g) { g.match.options.robot[0] = 1; }

void pause(Session& g, int after) {
  g.match.state = StateAnimating;
  g.match.afterAnimState = after;
}

TEST_F(StatusLineTest, PromptSaysWhatHappensAndWhatToDoNext) {
  const char* clickToMove = "Click a checker to move it; click the dice when you are done";
  // Two players at the screen: the one moving is named.
  const char* userToMove = "User: click a checker to move it; click the dice when you are done";
  const char* userDone = "User: click the dice to end your turn, or Undo";
  struct Case {
    const char* name;
    bool keypad;
    std::function<void(Session&)> setUp;
    const char* prompt;
  };
  const Case cases[] = {
      {"the player on roll", false,
       [](Session& g) {
         robotNuvra(g);
         onRoll(g, startPosition(1));
       },
       "Your turn: click the dice to roll"},
      {"two players, the one on roll named", false,
       [](Session& g) { onRoll(g, startPosition(1)); }, "User's turn: click the dice to roll"},
      {"keypad kind on roll", true,
       [](Session& g) {
         robotNuvra(g);
         onRoll(g, startPosition(1));
       },
       "Your turn: press 5 to roll"},
      {"first checker", false,
       [](Session& g) {
         robotNuvra(g);
         moving(g, startPosition(1, 3, 1));
       },
       clickToMove},
      {"two players, first checker", false,
       [](Session& g) { moving(g, startPosition(1, 3, 1)); }, userToMove},
      {"two players, P2 moving", false,
       [](Session& g) { moving(g, startPosition(0, 3, 1)); },
       "Nuvra: click a checker to move it; click the dice when you are done"},
      {"one checker moved", false,
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         onTouch(g, {1, 1});
       },
       userToMove},
      {"every die played", false,
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         onTouch(g, {1, 1});
         onTouch(g, {1, 1});
       },
       userDone},
      {"one die played, the other can't be", false,
       [](Session& g) {
         // Side 1's last checker plays 4 from point 10 to 14; 6 is
         // blocked from either.
         moving(g, makePosition({{10, -1}, {16, 2}, {20, 2}}, 1, 4, 6));
         onTouch(g, {10, 1});
       },
       userDone},
      {"can't move", false,
       [](Session& g) {
         robotNuvra(g);
         moving(g, side1Stuck());
       },
       "Can't move: click to go on"},
      {"can't move, keypad kind, two players", true, [](Session& g) { moving(g, side1Stuck()); },
       "User can't move: press 5 to go on"},
      {"the robot thinks", false,
       [](Session& g) {
         robotNuvra(g);
         setSideToMove(g.match.current, 0);
         g.match.state = StateThinking;
       },
       "Nuvra is thinking\u2026"},
      {"a hint is worked out", false,
       [](Session& g) {
         robotNuvra(g);
         setSideToMove(g.match.current, 1);
         g.match.state = StateThinking;
         g.match.hintPlaying = 1;
       },
       "Thinking about a hint\u2026"},
      {"Play Out stopped while the robot plays the player's side", false,
       [](Session& g) {
         robotNuvra(g);
         setSideToMove(g.match.current, 1);
         g.match.state = StateThinking;
       },
       "User is thinking\u2026"},
      {"the robot's cube flies to the offer spot", false,
       [](Session& g) {
         robotNuvra(g);
         pause(g, StateDoubled0);
       },
       "Nuvra doubles to 2"},
      {"the robot's double offered", false,
       [](Session& g) {
         robotNuvra(g);
         g.match.current = startPosition(0);
         g.match.current.cube = 2;  // Nuvra owns the cube at 2
         g.match.state = StateDoubled0;
       },
       "Nuvra doubles to 4: click the cube to take, or Pass"},
      {"a player's double to another player", true,
       [](Session& g) {
         g.match.current = startPosition(1);
         g.match.state = StateDoubled1;
       },
       "User doubles to 2: press 5 to take, or Pass"},
      {"the robot's pause after can't move", false,
       [](Session& g) {
         robotNuvra(g);
         pause(g, StateOnRoll1);
       },
       "Nuvra can't move"},
      {"no game", false, [](Session& g) { g.match.state = StateNoGame; },
       "No game: choose New Game or New Match in the File menu"},
      {"no game, keypad kind", true, [](Session& g) { g.match.state = StateNoGame; },
       "No game: choose New Game or New Match under Menu, File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    c.setUp(g);
    EXPECT_EQ(utf8(statusLine(g, c.keypad).prompt), c.prompt);
  }
}

TEST_F(StatusLineTest, TheRobotsTakeIsAnnouncedWhileItsCubeFlies) {
  robotNuvra(g);
  // Zero networks: every equity is 0, below the take point, so it takes.
  initCubeThresholds(g.robot, g.match);
  platform::setTimerHandler([this] { onAnimationTimer(g); });
  onRoll(g, startPosition(1));
  onLeftSoftKey(g);  // the player doubles
  ASSERT_EQ(g.match.state, StateAnimating);
  EXPECT_EQ(utf8(statusLine(g, false).prompt), "Nuvra takes");
  while (platform::headless::fireTimer()) {
  }
  EXPECT_EQ(g.match.state, StateMoving1);
  // The take is still news once the cube has landed: the player's whole
  // turn says so, and the next turn no longer does.
  EXPECT_EQ(utf8(statusLine(g, false).prompt),
            "Nuvra takes. Click a checker to move it; click the dice when you are done");
  g.match.moveStep = MoveStepDone;
  EXPECT_EQ(utf8(statusLine(g, false).prompt),
            "Nuvra takes. Click the dice to end your turn, or Undo");
  g.match.state = StateMoving0;
  enterState(g, StateOnRoll1);  // the player's next turn
  g.match.state = StateMoving1;
  g.match.moveStep = 0;
  g.match.current.dice[0] = -3;
  g.match.current.dice[1] = -1;
  EXPECT_EQ(utf8(statusLine(g, false).prompt),
            "Click a checker to move it; click the dice when you are done");
}

TEST_F(StatusLineTest, MatchScoreAndPipsInTheLineAndTheTitle) {
  struct Case {
    const char* name;
    int length, p1Score, p2Score;
    bool crawford;
    const char* match;
    const char* title;
  };
  const Case cases[] = {
      {"money game", 0, 4, 1, false, "Money game", "Nuvra \u2014 money game"},
      {"a match", 5, 2, 3, false, "5-point match, User 2 : Nuvra 3",
       "Nuvra \u2014 5-point match, User 2 : Nuvra 3"},
      {"the Crawford game", 7, 6, 4, true, "7-point match, User 6 : Nuvra 4, Crawford game",
       "Nuvra \u2014 7-point match, User 6 : Nuvra 4, Crawford game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.match.matchLength = static_cast<std::int16_t>(c.length);
    g.match.scores[1] = static_cast<std::int16_t>(c.p1Score);
    g.match.scores[0] = static_cast<std::int16_t>(c.p2Score);
    g.match.crawfordGame = c.crawford;
    onRoll(g, startPosition(1));
    const StatusLine line = statusLine(g, false);
    EXPECT_EQ(utf8(line.match), c.match);
    EXPECT_EQ(utf8(line.pips), "Pips: User 167, Nuvra 167");
    EXPECT_EQ(utf8(windowTitle(g)), c.title);
  }

  // Checkers on the bar count 25 pips; those borne off count none.
  g.match.current = makePosition({{25, 1}, {3, 1}, {0, -2}}, 1);
  EXPECT_EQ(utf8(statusLine(g, false).pips), "Pips: User 50, Nuvra 28");

  // Before the first game there is neither a match nor a board to count.
  g.match.state = StateNone;
  const StatusLine before = statusLine(g, false);
  EXPECT_TRUE(before.match.empty());
  EXPECT_TRUE(before.pips.empty());
  EXPECT_EQ(utf8(windowTitle(g)), "Nuvra");
}

}  // namespace
