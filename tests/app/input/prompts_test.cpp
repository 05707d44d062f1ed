/*
 * Checks what the player is told: the help text, its message box and the label of the left soft
 * key. The help tests compare whole strings, which depend on the state, the names, the cube
 * option, the progress of the move and whether the device has a keypad. The label tests instead
 * follow one game through several steps, so there each step builds on the state left by the one
 * before. A timer handler stands in for the window timer where turns pass without input.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/session/animation.h"
#include "helpers.h"
#include "app/input/input.h"
#include "app/input/prompts.h"
#include "common/layers.h"

namespace {

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override { freshHumanGame(g); }
  // The handler set by the Play Out test captures the fixture, which is destroyed after the test,
  // so it must not stay registered with the platform.
  void TearDown() override { platform::setTimerHandler(nullptr); }
  Session g;
};

// Sets a state directly, with side `side` to move.
void put(Session& g, int state, int side) {
  // Just the side and the state change here; the board and the flow's other fields stay as
  // freshHumanGame left them, which is enough for texts that depend on nothing else.
  setSideToMove(g.match.current, side);
  g.match.state = state;
}

// Side 1 on the bar with every entry point held: it cannot move.
Position side1Stuck() {
  // The dice 3 and 4 lead to points 3 and 4, both held by two checkers of side 0.
  return makePosition({{0, -1}, {19, -14}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
                  {6, 2}, {24, 3}},
                 1, 3, 4);
}

// The first line names the side to move. The rest says which input goes on, and the same state
// asks for a key on a keypad device and for a click on a touch screen.
TEST_F(PromptsTest, HelpTextForEveryStateAndDevice) {
  // The advice on dice order and Hint appears just until the first checker has moved; after that a
  // line about Undo takes its place. Keypad and touch screen each need both forms.
  const char* keypadFirstMove =
      "<4,6,8,2> select a piece.\n<5> moves that piece.\n"
      "Use <1> to move from the same point twice.\n"
      "<7,9> moves using the 2nd die first.\n"
      "\"Hint\" shows a suggested move.";
  const char* keypadLaterMove =
      "<4,6,8,2> select a piece.\n<5> moves that piece.\n"
      "\"Undo\" takes back the move.";
  const char* touchFirstMove =
      "Click a piece to move it. Click the dice (or \"Switch\") to use the other die first.\n"
      "\"Hint\" shows a suggested move.";
  const char* touchLaterMove = "Click a piece to move it.\n\"Undo\" takes back the move.";
  struct Case {
    const char* name;
    bool keypad;
    std::function<void(Session&)> setUp;
    std::string text;
  };
  const Case cases[] = {
      {"opening roll", true,
       [](Session& g) {
         put(g, StateOnRoll0, 0);
         // The opening roll uses its own wording and offers neither Double nor Hint.
         g.match.openingRoll = 1;
       },
       "Nuvra is on roll.\nPress <5> to start the game."},
      {"on roll with the cube", true,
       [](Session& g) { onRoll(g, startPosition(1, 0, 0)); },
       "User is on roll.\nPress <5> to roll the dice.\n\"Double\" offers to "
       "double.\n\"Hint\" suggests whether to double."},
      {"on roll with the cube, touch screen", false,
       [](Session& g) { onRoll(g, startPosition(0, 0, 0)); },
       "Nuvra is on roll.\nClick the dice to roll the dice.\n\"Double\" "
       "offers to double.\n\"Hint\" suggests whether to double."},
      {"on roll without the cube", false,
       [](Session& g) {
         // With the cube off, the lines about doubling and its hint both drop out.
         g.match.options.cubeInUse = 0;
         onRoll(g, startPosition(0, 0, 0));
       },
       "Nuvra is on roll.\nClick the dice to roll the dice."},
      {"side 1 moving, first checker, keypad", true,
       [](Session& g) { moving(g, startPosition(1, 3, 1)); },
       std::string("User is moving.\n") + keypadFirstMove},
      {"side 1 moving, second checker, keypad", true,
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         g.caret = 17;
         // A real move, 17 to 20, brings the turn to its second checker instead of writing the
         // step by hand.
         onKey(g, Key5);
       },
       std::string("User is moving.\n") + keypadLaterMove},
      {"side 0 moving, first checker, touch screen", false,
       [](Session& g) { moving(g, startPosition(0, 6, 4)); },
       std::string("Nuvra is moving.\n") + touchFirstMove},
      {"side 0 moving, second checker, touch screen", false,
       [](Session& g) {
         moving(g, startPosition(0, 6, 4));
         onTouch(g, {24, 1});
       },
       std::string("Nuvra is moving.\n") + touchLaterMove},
      {"move complete, keypad", true,
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         // The step is written directly without moving a checker, as the text follows the step and
         // not the board.
         g.match.moveStep = MoveStepDone;
       },
       "User is moving.\nPress <5> to accept the move.\n\"Undo\" takes back "
       "the move."},
      {"move complete, touch screen", false,
       [](Session& g) {
         moving(g, startPosition(0, 6, 4));
         g.match.moveStep = MoveStepDone;
       },
       "Nuvra is moving.\nClick the dice to accept the move.\n\"Undo\" "
       "takes back the move."},
      {"cannot move, keypad", true, [](Session& g) { moving(g, side1Stuck()); },
       "User is moving.\nPress <5> to continue."},
      {"cannot move, touch screen", false,
       [](Session& g) { moving(g, side1Stuck()); },
       "User is moving.\nClick the dice to continue."},
      {"side 0 doubled, keypad", true,
       [](Session& g) {
         onRoll(g, startPosition(0, 0, 0));
         offerDouble(g);
       },
       "Nuvra is doubling.\nPress <5> to play on for double points.\n\"Pass\" "
       "concedes the game.\n\"Hint\" suggests whether to play on."},
      {"side 1 doubled, touch screen", false,
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         offerDouble(g);
       },
       "User is doubling.\nClick the dice to play on for double points.\n"
       "\"Pass\" concedes the game.\n\"Hint\" suggests whether to play on."},
      {"robot thinking", true, [](Session& g) { put(g, StateThinking, 0); },
       "Nuvra is moving.\nWaiting for your opponent."},
      {"robot move done, keypad", true,
       [](Session& g) { put(g, StateRobotDone, 0); },
       "Nuvra.\nPress <5> to continue."},
      {"robot move done, touch screen", false,
       [](Session& g) { put(g, StateRobotDone, 1); },
       "User.\nClick the dice to continue."},
      {"no game", true, [](Session& g) { put(g, StateNoGame, 0); },
       "Select \"New game\" to continue."},
      {"animation, keypad", true, [](Session& g) { put(g, StateAnimating, 0); },
       "Press <5> to continue."},
      {"before the first game, touch screen", false,
       [](Session& g) { put(g, StateNone, 1); }, "Select \"New game\" to continue."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    // Comes after the reset and before the setup, so the setup and the text both see the chosen
    // device.
    platform::headless::setKeypadDevice(c.keypad);
    c.setUp(g);
    EXPECT_EQ(utf8(helpText(g)), c.text);
  }
}

TEST_F(PromptsTest, HelpIsShownCaptionedHelpAndKeptAsTheMessageText) {
  // A name outside plain ASCII shows that the text stays UTF-16 all the way to the message box.
  setName(g, 1, u"Zoë");  // beyond 8-bit text
  moving(g, startPosition(1, 3, 1));
  showHelp(g);
  auto m = platform::headless::messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].caption, u"Help");
  EXPECT_EQ(m[0].buttons, platform::Buttons::Close);
  // The first line is 15 code units long: 3 for the name, 11 for the words with their spaces and
  // full stop, and 1 for the line break.
  EXPECT_EQ(m[0].text.substr(0, 15), u"Zoë is moving.\n");
  EXPECT_EQ(m[0].text, helpText(g));
  // The session keeps its own copy of the text shown, and it must match the box in full.
  EXPECT_EQ(std::u16string(g.messageText), m[0].text);
}

// The left soft key's label through a human's turns, a double and a hint.
TEST_F(PromptsTest, LeftSoftKeyLabelsFollowTheGame) {
  struct Step {
    const char* name;
    std::function<void(Session&)> act;
    // Empty means that the dice are random and the label has to be worked out from them.
    std::string label;
  };
  // The order matters: there is no reset between steps, so moving or removing one changes what the
  // later ones start from.
  const Step steps[] = {
      {"side 1 on roll may double",
       [](Session& g) { onRoll(g, startPosition(1, 0, 0)); }, "Double"},
      // An empty label below: "Switch" when the random roll differs.
      {"rolled", [](Session& g) { onKey(g, Key5); }, ""},
      {"the first checker moved",
       [](Session& g) {
         g.match.current.dice[0] = -3;
         g.match.current.dice[1] = -1;
         // Undo in the next step goes back to the start of the turn, so 3-1 has to be stored there
         // too. The dice then differ for certain and the label must be Switch.
         copyPositionForSide(g.match.turnStart, g.match.current);
         g.caret = 17;
         onKey(g, Key5);
       },
       "Undo"},
      {"the move taken back", [](Session& g) { onLeftSoftKey(g); }, "Switch"},
      {"side 1 doubles", [](Session& g) {
         // Leaves the unfinished turn before side 1 is put on roll again, so that the double
         // starts from a new position.
         g.match.state = StateNoGame;
         onRoll(g, startPosition(1, 0, 0));
         onLeftSoftKey(g);
       },
       "Pass"},
      {"side 0 takes and side 1 rolls", [](Session& g) { onKey(g, Key5); }, ""},
      {"a hint played for side 1",
       [](Session& g) {
         g.match.state = StateThinking;
         // Marks the robot's move as a hint for the player, so on completion it can be taken back
         // and the label is Undo, where a robot's own move would offer nothing.
         g.match.hintPlaying = 1;
         enterState(g, StateRobotDone);
       },
       "Undo"},
      {"the hint accepted: side 0 owns the cube and may double",
       [](Session& g) { onKey(g, Key5); }, "Double"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act(g);
    if (s.label.empty()) {
      // Compares two truth values: Switch must appear when the dice differ and must not when they
      // are equal, so any roll can pass.
      EXPECT_EQ(softKey() == "Switch", g.match.current.dice[0] != g.match.current.dice[1]);
    } else {
      EXPECT_EQ(softKey(), s.label);
    }
  }
  EXPECT_EQ(g.match.state, StateOnRoll0);
}

TEST_F(PromptsTest, PlayOutKeepsStopUntilItEnds) {
  // Both sides on the bar against closed boards: neither can ever move, so
  // the robots' turns are the one-second pauses of the window timer and no
  // robot search runs.
  Position pos = makePosition({{25, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
                          {6, 2}, {7, 2}, {0, -1}, {19, -2}, {20, -2},
                          {21, -2}, {22, -2}, {23, -2}, {24, -2}, {18, -2}},
                         1, 0, 0);
  // Without the cube the label before Play Out is blank, so a Stop seen later cannot be confused
  // with a doubling label.
  g.match.options.cubeInUse = 0;
  // Each fired timer then runs the game's own timer step, as the window would.
  platform::setTimerHandler([this] { onAnimationTimer(g); });
  onRoll(g, pos);
  ASSERT_EQ(g.match.state, StateOnRoll1);
  ASSERT_EQ(softKey(), "        ");

  // The label is set by hand before the call; the checks below show that the flow does not
  // overwrite it while Play Out runs.
  setLeftSoftKey(g, LabelStop);
  playOut(g);
  EXPECT_EQ(softKey(), "Stop");
  ASSERT_EQ(g.match.state, StateAnimating);  // side 1 cannot move
  // A true result means that a pause was pending. Firing it ends side 1's turn, and side 0,
  // equally stuck, starts its own pause.
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.match.current.side, 0);
  EXPECT_EQ(g.match.state, StateAnimating);  // nor can side 0
  EXPECT_EQ(softKey(), "Stop");

  onLeftSoftKey(g);  // Stop
  // Both sides were human before Play Out, so Stop brings both settings back to 0.
  EXPECT_EQ(g.match.options.robot[0], 0);
  EXPECT_EQ(g.match.options.robot[1], 0);
  EXPECT_EQ(softKey(), "Stop");  // until the flow moves on
  // Side 0's pause was already running and still has to end. Side 1 is human again by then, so the
  // game waits on its roll instead of starting another pause.
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.match.state, StateOnRoll1);
  EXPECT_EQ(softKey(), "        ");
}

}  // namespace
