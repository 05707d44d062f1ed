/*
 * Sends keys, touches and soft-key presses to a headless game and checks the board, dice, caret,
 * status, labels and sounds that result. A test builds a state with a helper such as moving or
 * onRoll, passes input to the session g, then reads g and what the platform recorded. Side 0 has
 * positive counts and dice and moves towards lower points from its bar at 25; side 1 has negative
 * ones and moves towards higher points from its bar at 0. Table tests reuse one session, so
 * freshHumanGame comes first in each pass and options are changed after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "helpers.h"
#include "app/input/input.h"
#include "app/session/threads.h"
#include "common/layers.h"

namespace {

// GoogleTest builds a new fixture for each test, so nothing in g passes from one test to the next.
// The global viewOptions and the headless platform's records live outside the fixture.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { freshHumanGame(g); }

  // Replaces the dice just rolled by the flow with known ones.
  void setRolledDice(int die1, int die2) {
    // Dice are stored with the mover's sign: a 3 is held as 3 for side 0 and as -3 for side 1.
    g.match.current.dice[0] = die1 * g.match.current.sign;
    g.match.current.dice[1] = die2 * g.match.current.sign;
    // turnStart has to carry the same dice as current. If just current were changed, the record of
    // the turn's start would still hold the random roll.
    copyPositionForSide(g.match.turnStart, g.match.current);
  }

  // Undoes the stored sign, as sign is 1 or -1: for side 1 a stored -3 times -1 gives the face 3.
  int face(int i) const { return g.match.current.dice[i] * g.match.current.sign; }

  Session g;
};

// ---- whole turns ----------------------------------------------------------

TEST_F(InputTest, BothSidesPlayATurnWithTheKeys) {
  // Side 1 is to move with 3-1. The first die is tried first, so the checker on 17 goes to 17 + 3
  // = 20 and the caret follows it there.
  moving(g, startPosition(1, 3, 1));
  g.caret = 17;
  onKey(g, Key5);
  EXPECT_EQ(g.match.current.points[20], -1);
  EXPECT_EQ(g.caret, 20);
  EXPECT_EQ(g.match.moveStep, 1);
  EXPECT_EQ(softKey(), "Undo");

  // The caret is moved by hand to another point so that the second die brings a different checker
  // to 20: 19 + 1 = 20. Point 19 drops from five checkers to four.
  g.caret = 19;
  onKey(g, Key5);
  EXPECT_EQ(g.match.current.points[20], -2);
  EXPECT_EQ(g.match.current.points[19], -4);
  EXPECT_EQ(g.match.current.points[17], -2);
  // The last die has been played, yet the turn is still open: the move can be taken back until
  // another key accepts it.
  EXPECT_EQ(g.match.moveStep, MoveStepDone);

  onKey(g, KeyEnter);  // accept
  ASSERT_EQ(g.match.state, StateOnRoll0);
  EXPECT_EQ(softKey(), "Double");

  onKey(g, Key5);  // roll
  ASSERT_EQ(g.match.state, StateMoving0);
  // The roll was random, so known dice have to be put in before a destination can be predicted.
  // Side 0 then plays 24 - 6 = 18 and 18 - 4 = 14 with one checker.
  setRolledDice(6, 4);
  g.caret = 24;
  onKey(g, Key5);
  EXPECT_EQ(g.caret, 18);
  // No caret is set here: it followed the checker to 18, so the same key moves that checker on.
  onKey(g, Key5);
  EXPECT_EQ(g.match.current.points[24], 1);
  EXPECT_EQ(g.match.current.points[18], 0);
  EXPECT_EQ(g.match.current.points[14], 1);
  EXPECT_EQ(g.caret, 14);
  EXPECT_EQ(g.match.moveStep, MoveStepDone);

  onKey(g, Key3);  // any action key accepts
  EXPECT_EQ(g.match.state, StateOnRoll1);
  // One cue for each checker moved: two by side 1 and two by side 0. Rolling and accepting add
  // none.
  EXPECT_EQ(pieceSounds(), 4);
}

// Plays the same two turns as the key test, but a touch names its own point, so the caret needs no
// setting. The target {99, 99} is the dice and {99, 1} is the bar.
TEST_F(InputTest, BothSidesPlayATurnWithTouches) {
  moving(g, startPosition(1, 3, 1));
  onTouch(g, {2, 1});  // no checker of the mover there
  EXPECT_EQ(g.match.moveStep, 0);
  EXPECT_EQ(g.match.current.points[2], 0);

  onTouch(g, {17, 1});
  // The 3 has gone to the checker from 17, so this touch plays the 1, from 19 to 20.
  onTouch(g, {19, 1});
  EXPECT_EQ(g.match.current.points[20], -2);
  EXPECT_EQ(g.match.moveStep, MoveStepDone);
  onTouch(g, {99, 99});  // the dice accept the move
  ASSERT_EQ(g.match.state, StateOnRoll0);

  // Touching one's own checker before the roll rolls the dice.
  onTouch(g, {24, 1});
  ASSERT_EQ(g.match.state, StateMoving0);
  setRolledDice(6, 4);
  onTouch(g, {24, 1});
  // The checker moved by the 6 now stands on 18 and has to be touched there to play the 4.
  onTouch(g, {18, 1});
  EXPECT_EQ(g.match.current.points[24], 1);
  EXPECT_EQ(g.match.current.points[14], 1);
  EXPECT_EQ(g.match.moveStep, MoveStepDone);
  onTouch(g, {99, 99});
  EXPECT_EQ(g.match.state, StateOnRoll1);
  EXPECT_EQ(pieceSounds(), 4);
}

TEST_F(InputTest, NoSoundForAMoveWhenTheSoundIsOff) {
  // Set after SetUp has prepared the session and before the move. The checker must still arrive on
  // 20, which shows that the option silences the cue without stopping the move.
  g.match.options.soundOn = 0;
  moving(g, startPosition(1, 3, 1));
  g.caret = 17;
  onKey(g, Key5);
  EXPECT_EQ(g.match.current.points[20], -1);
  EXPECT_EQ(pieceSounds(), 0);
}

// ---- the action keys while moving ----------------------------------------

struct Press {
  int caret;  // set before the key; -1 leaves the caret where it is
  int key;
};

// One row of the table: a position, the keys pressed in turn and the state expected after the last
// of them.
struct MoveCase {
  const char* name;
  Position pos;
  std::vector<Press> presses;
  // Just the points listed are checked, by signed count, so -2 means two checkers of side 1.
  std::vector<std::pair<int, int>> points;  // index, expected count
  int caret;
  // Shows which die was used: a key that plays the second die first leaves the dice exchanged, so
  // 3-1 reads 1 here.
  int firstDie;  // face value of dice[0] afterwards
  const char* status;
  int moveStep;
  // Also settles the expected soft-key label: Undo once a checker has moved, blank otherwise.
  int moves;  // checkers moved (piece cues)
};

// Keys 5, 3 and Enter move with the first die, fall back to the other one when it is blocked, and
// take the caret along. Keys 1 and 7 leave the caret in place, while 7 and 9 start with the second
// die.
TEST_F(InputTest, ActionKeysMoveTheCheckerUnderTheCaret) {
  // Side 1's checker on 1 is blocked for the 6 by side 0's point 7.
  const Position sixBlocked =
      makePosition({{1, -2}, {20, -13}, {7, 2}, {13, 13}}, 1, 6, 1);
  // Side 0 on the bar; side 1 holds 19, so the 6 cannot enter.
  const Position barSixBlocked =
      makePosition({{25, 1}, {6, 14}, {19, -2}, {1, -13}}, 0, 6, 3);
  // With sixBlocked, 1 + 6 = 7 is held by two opposing checkers, so the 1 is played to 2 and the
  // dice become 1-6; the checker left on 1 then has just the blocked 6 and gets No. With
  // barSixBlocked, 25 - 6 = 19 is held, so the checker enters on 25 - 3 = 22. Bearing off has no
  // point to follow, so the caret stops on the last one, 1 or 24. The double 1-1 takes one checker
  // from 1 to 5 in four steps.
  const MoveCase cases[] = {
      {"5 takes the second die when the first is blocked", sixBlocked,
       {{1, Key5}}, {{1, -1}, {2, -1}}, 2, 1, "", 1, 1},
      {"the same key at the second move says No", sixBlocked,
       {{1, Key5}, {1, Key5}}, {{1, -1}, {2, -1}, {7, 2}}, 1, 1, "No", 1, 1},
      {"7 plays the second die and keeps the caret", startPosition(1, 3, 1),
       {{17, Key7}}, {{17, -2}, {18, -1}, {20, 0}}, 17, 1, "", 1, 1},
      {"1 plays the first die and keeps the caret", startPosition(1, 3, 1),
       {{17, Key1}}, {{17, -2}, {18, 0}, {20, -1}}, 17, 3, "", 1, 1},
      {"1 twice moves two checkers from one point", startPosition(1, 3, 1),
       {{17, Key1}, {-1, Key1}}, {{17, -1}, {18, -1}, {20, -1}}, 17, 3, "",
       MoveStepDone, 2},
      {"9 plays the second die and the caret follows", startPosition(1, 3, 1),
       {{17, Key9}}, {{17, -2}, {18, -1}}, 18, 1, "", 1, 1},
      {"3 acts like 5", startPosition(1, 3, 1), {{17, Key3}}, {{20, -1}}, 20, 3, "",
       1, 1},
      {"Enter acts like 5", startPosition(1, 3, 1), {{17, KeyEnter}}, {{20, -1}}, 20,
       3, "", 1, 1},
      {"a checker blocked for both dice: No, dice as rolled", startPosition(1, 5, 6),
       {{19, Key5}}, {{19, -5}, {24, 2}}, 19, 5, "No", 0, 0},
      {"a point without the mover's checker: No", startPosition(1, 3, 1),
       {{2, Key5}}, {{2, 0}}, 2, 3, "No", 0, 0},
      {"a caret off the board: No", startPosition(1, 3, 1), {{30, Key5}},
       {{1, -2}}, 30, 3, "No", 0, 0},
      {"the bar checker enters with the other die", barSixBlocked,
       {{0, Key5}}, {{25, 0}, {22, 1}, {19, -2}}, 22, 3, "", 1, 1},
      {"a refused entry from the bar shows nothing", barSixBlocked,
       {{0, Key5}, {0, Key5}}, {{25, 0}, {22, 1}}, 0, 3, "", 1, 1},
      {"bearing off leaves the caret on point 1",
       makePosition({{6, 1}, {3, 14}, {24, -15}}, 0, 6, 5), {{6, Key5}},
       {{6, 0}}, 1, 6, "", 1, 1},
      {"side 1 bearing off leaves the caret on point 24",
       makePosition({{19, -1}, {22, -14}, {1, 15}}, 1, 6, 5), {{19, Key5}},
       {{19, 0}, {24, 0}}, 24, 6, "", 1, 1},
      {"a double is played as four moves", startPosition(1, 1, 1),
       {{1, Key5}, {-1, Key5}, {-1, Key5}, {-1, Key5}},
       {{1, -1}, {5, -1}}, 5, 1, "", MoveStepDone, 4},
      {"the second die completes the roll", startPosition(1, 3, 1),
       {{17, Key5}, {19, Key5}}, {{20, -2}}, 20, 3, "", MoveStepDone, 2},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share g, so leftovers such as dice, caret or status from the previous one must be
    // cleared first.
    freshHumanGame(g);
    moving(g, c.pos);
    for (const Press& p : c.presses) {
      // Skipping the assignment for -1 lets a case test where the previous key left the caret, as
      // the double does on its way from 1 to 5.
      if (p.caret >= 0) g.caret = p.caret;
      onKey(g, p.key);
    }
    for (auto [index, count] : c.points)
      EXPECT_EQ(g.match.current.points[index], count) << "index " << index;
    EXPECT_EQ(g.caret, c.caret);
    EXPECT_EQ(face(0), c.firstDie);
    EXPECT_EQ(statusOf(g), c.status);
    EXPECT_EQ(g.match.moveStep, c.moveStep);
    EXPECT_EQ(pieceSounds(), c.moves);
    // A refused move leaves eight blanks here even with unequal dice, as the label is not Switch
    // in these setups.
    EXPECT_EQ(softKey(), c.moves > 0 ? "Undo" : "        ");
    // Even a completed move stays in the moving state; leaving it takes one more key.
    EXPECT_EQ(g.match.state, c.pos.side == 0 ? StateMoving0 : StateMoving1);
  }
}

TEST_F(InputTest, ActionKeyAcknowledgesCantMove) {
  // Side 1 on the bar with every entry point held.
  Position pos = makePosition({{0, -1}, {19, -14}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                          {5, 2}, {6, 2}, {24, 3}},
                         1, 3, 4);
  // Dice 3 and 4 would enter on points 3 and 4, and side 0 holds both with two checkers.
  moving(g, pos);
  setStatusText(g, u"Can't move");
  // Guards the setup: if a move were possible, the key below would try to play it and the test
  // would examine something else.
  ASSERT_TRUE(cannotMove(g.match, g.match.current));
  onKey(g, Key5);
  EXPECT_EQ(g.match.state, StateOnRoll0);
  // The turn passes with the checker still on the bar, so acknowledging changes the side but moves
  // nothing.
  EXPECT_EQ(g.match.current.points[0], -1);
  EXPECT_EQ(pieceSounds(), 0);
}

// ---- the action keys in the other states --------------------------------

TEST_F(InputTest, ActionKeyRollsTakesAndHandsOn) {
  // The setup and the check are functions because each state needs its own preparation and leaves
  // its own trace. A negative stateAfter leaves the state unchecked.
  struct Case {
    const char* name;
    std::function<void(Session&)> setUp;
    int stateAfter;
    std::function<void(Session&)> check;
  };
  const Case cases[] = {
      {"state 1 rolls", [](Session& g) { onRoll(g, startPosition(0, 0, 0)); },
       StateMoving0,
       [](Session& g) { EXPECT_NE(g.match.current.dice[0], 0); }},
      {"state 4 rolls", [](Session& g) { onRoll(g, startPosition(1, 0, 0)); },
       StateMoving1,
       [](Session& g) { EXPECT_LT(g.match.current.dice[0], 0); }},
      {"state 3: side 1 takes",
       [](Session& g) {
         // The double is offered from the on-roll state, so that state has to be entered first.
         // After side 1 takes, the cube reads -2: value 2, with the sign of its owner.
         onRoll(g, startPosition(0, 0, 0));
         offerDouble(g);
       },
       StateMoving0, [](Session& g) { EXPECT_EQ(g.match.current.cube, -2); }},
      {"state 6: side 0 takes",
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         offerDouble(g);
       },
       StateMoving1, [](Session& g) { EXPECT_EQ(g.match.current.cube, 2); }},
      {"state 8: the next side is on roll",
       [](Session& g) {
         // State 8 is written directly instead of letting a robot play, so no search runs. The
         // opening-roll flag is set so that its clearing can be seen.
         g.match.current = startPosition(1, 3, 1);
         g.match.state = StateRobotDone;
         g.match.openingRoll = 1;
       },
       StateOnRoll0, [](Session& g) { EXPECT_EQ(g.match.openingRoll, 0); }},
      {"state 8 with fifteen off ends the game",
       [](Session& g) {
         // Side 1 has no checkers left on the board, which makes fifteen off, and side 0 still has
         // all fifteen on it. That is a gammon, worth 2 points with the cube at 1.
         g.match.current = makePosition({{3, 15}}, 1, 3, 1);
         g.match.state = StateRobotDone;
       },
       -1,
       [](Session& g) {
         EXPECT_EQ(g.match.scores[1], 2);  // a gammon
         ASSERT_EQ(platform::headless::messages().size(), 1u);
       }},
      {"no game: nothing", [](Session& g) { g.match.state = StateNoGame; }, StateNoGame,
       [](Session&) { EXPECT_TRUE(platform::headless::messages().empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    c.setUp(g);
    onKey(g, Key5);
    if (c.stateAfter >= 0) {
      EXPECT_EQ(g.match.state, c.stateAfter);
    }
    // Runs after the key and looks at the effect the state alone does not show, such as the cube's
    // owner or the score.
    c.check(g);
  }
}

// An unassigned key still counts as input, so it removes the old No, but it must not touch the
// game.
TEST_F(InputTest, OtherKeysOnlyClearTheStatus) {
  moving(g, startPosition(1, 3, 1));
  setStatusText(g, u"No");
  const Position before = g.match.current;
  const int caret = g.caret;
  onKey(g, 0x41);  // 'A'
  EXPECT_EQ(statusOf(g), "");
  // Compares the whole position at once, so a change to the dice, the cube or the side would show
  // up as well as one to the points.
  EXPECT_EQ(std::memcmp(&before, &g.match.current, sizeof before), 0);
  EXPECT_EQ(g.caret, caret);
  EXPECT_EQ(g.match.state, StateMoving1);
}

// ---- the caret ------------------------------------------------------------

TEST_F(InputTest, CaretKeysFollowTheBoardsOrientation) {
  // Side 1 with 6-5: movable checkers on 3, 5, 9 (lower row) and 18 (upper
  // row); the checkers on 24 cannot move.
  const Position pos = makePosition(
      {{3, -2}, {5, -2}, {9, -2}, {18, -2}, {24, -7}, {2, 15}}, 1, 6, 5);
  // The three flags describe how the board is drawn; the caret starts on 5 in every case, between
  // movable checkers on 3 and 9.
  struct Case {
    bool vertical, leftHanded, clockwise;
    int key;
    int caret;
  };
  // On a horizontal board left and right run along the row, and clockwise reverses them;
  // left-handed makes no difference. On a vertical board up and down take that part, and both
  // clockwise and left-handed reverse them, so the two together cancel out: Up gives 9, then 3
  // with either flag, then 9 again with both. The keys across the rows go to 18 in each case and
  // pass over 24, whose checkers cannot move.
  const Case cases[] = {
      {false, false, false, KeyLeft, 9},  {false, false, false, Key4, 9},
      {false, false, false, KeyRight, 3}, {false, false, false, Key6, 3},
      {false, false, false, KeyUp, 18},   {false, false, false, Key2, 18},
      {false, false, false, KeyDown, 18}, {false, false, false, Key8, 18},
      {false, false, true, KeyLeft, 3},   {false, false, true, KeyRight, 9},
      {false, true, false, KeyLeft, 9},   {false, true, true, KeyRight, 9},
      {true, false, false, KeyUp, 9},     {true, false, false, Key2, 9},
      {true, false, false, KeyDown, 3},   {true, false, false, Key8, 3},
      {true, false, false, KeyLeft, 18},  {true, false, false, KeyRight, 18},
      {true, false, true, KeyUp, 3},      {true, false, true, KeyDown, 9},
      {true, true, false, KeyUp, 3},      {true, true, false, KeyDown, 9},
      {true, true, true, KeyUp, 9},       {true, true, true, KeyDown, 3},
      {true, true, true, Key4, 18},       {true, true, true, Key6, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "vertical " << c.vertical << " left-handed " << c.leftHanded
                 << " clockwise " << c.clockwise << " key " << c.key);
    freshHumanGame(g);
    // viewOptions is global and not part of g, so all three flags are written on every pass
    // instead of relying on the last case.
    viewOptions.vertical = c.vertical;
    viewOptions.leftHanded = c.leftHanded;
    viewOptions.clockwise = c.clockwise;
    moving(g, pos);
    g.caret = 5;
    setStatusText(g, u"No");
    // Taken after the setup, so that just a repaint caused by the key can satisfy the later
    // comparison.
    const int repaints = platform::headless::repaintCount();
    onKey(g, c.key);
    EXPECT_EQ(g.caret, c.caret);
    EXPECT_EQ(statusOf(g), "");
    EXPECT_GT(platform::headless::repaintCount(), repaints);
    // Choosing a checker with the caret plays nothing.
    EXPECT_EQ(g.match.moveStep, 0);
  }
}

TEST_F(InputTest, CaretKeysGoToTheBarOrStayWhenNothingMoves) {
  struct Case {
    const char* name;
    Position pos;
    int caret;
    int key;
    int expected;
  };
  // A checker on the bar must enter before others move, so it is the one place the caret can go.
  // In the last two cases 3 + 6 = 9 and 3 + 5 = 8 are both held, so no checker can move and the
  // caret stays.
  const Case cases[] = {
      {"a checker on the bar takes the caret along the row",
       makePosition({{0, -1}, {5, -14}, {20, 15}}, 1, 6, 5), 5, KeyLeft, 0},
      {"a checker on the bar takes the caret across the rows",
       makePosition({{0, -1}, {5, -14}, {20, 15}}, 1, 6, 5), 5, KeyUp, 0},
      {"nothing movable along the row",
       makePosition({{3, -15}, {8, 2}, {9, 2}}, 1, 6, 5), 3, KeyLeft, 3},
      {"nothing movable across the rows",
       makePosition({{3, -15}, {8, 2}, {9, 2}}, 1, 6, 5), 3, KeyDown, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    moving(g, c.pos);
    g.caret = c.caret;
    onKey(g, c.key);
    EXPECT_EQ(g.caret, c.expected);
  }
}

TEST_F(InputTest, CaretKeysWorkBeforeTheRoll) {
  onRoll(g, startPosition(1, 0, 0));
  ASSERT_EQ(g.match.state, StateOnRoll1);
  // Without dice every checker counts as movable.
  g.caret = 12;
  // To the right of 12 the lower row next has a checker of side 1 on point 1. Side 0's points in
  // between are passed over.
  onKey(g, KeyRight);
  EXPECT_EQ(g.caret, 1);
  EXPECT_EQ(g.match.state, StateOnRoll1);
}

// ---- Switch ---------------------------------------------------------------

TEST_F(InputTest, SwitchExchangesTheDiceOnlyBeforeTheFirstChecker) {
  moving(g, startPosition(1, 3, 1));
  setStatusText(g, u"No");
  // The call also clears the status, as a key does. The dice go from 3-1 to 1-3.
  swapDice(g);
  EXPECT_EQ(face(0), 1);
  EXPECT_EQ(face(1), 3);
  EXPECT_EQ(statusOf(g), "");

  // Before the first checker the dice act as a switch, not as a way to accept. This is the second
  // exchange, and the soft key makes the third, leaving 1-3.
  onTouch(g, {99, 99});  // touching the dice switches back
  EXPECT_EQ(face(0), 3);
  onLeftSoftKey(g);  // so does the left soft key
  EXPECT_EQ(face(0), 1);

  g.caret = 17;
  onKey(g, Key5);  // plays the 1
  ASSERT_EQ(g.match.moveStep, 1);
  setStatusText(g, u"No");
  // With a checker played the order of the dice is fixed: the call still clears the status but
  // leaves 1-3 in place.
  swapDice(g);
  EXPECT_EQ(face(0), 1);
  EXPECT_EQ(statusOf(g), "");
  // With one die still to play, a touch on the dice neither switches them nor accepts the
  // half-finished move.
  onTouch(g, {99, 99});
  EXPECT_EQ(face(0), 1);
  EXPECT_EQ(g.match.moveStep, 1);
}

// ---- touches --------------------------------------------------------------

TEST_F(InputTest, TouchesOfTheBarAndTheDice) {
  // The meaning of a target depends on the state: the bar doubles before the roll and enters a
  // checker after it, while the dice roll, take a double or go on.
  struct Case {
    const char* name;
    std::function<void(Session&)> setUp;
    BoardTarget target;
    std::function<void(Session&)> check;
  };
  const Position sideZeroOnBar =
      makePosition({{25, 1}, {6, 14}, {19, -2}, {1, -13}}, 0, 6, 3);
  const Case cases[] = {
      {"the bar before the roll doubles",
       [](Session& g) { onRoll(g, startPosition(0, 0, 0)); }, {99, 1},
       [](Session& g) {
         EXPECT_EQ(g.match.state, StateDoubled0);
         EXPECT_EQ(softKey(), "Pass");
       }},
      {"the bar before the roll without the cube does nothing",
       [](Session& g) {
         // Without the cube in use the bar has nothing to offer, so the game stays on roll.
         g.match.options.cubeInUse = 0;
         onRoll(g, startPosition(1, 0, 0));
       },
       {99, 1}, [](Session& g) { EXPECT_EQ(g.match.state, StateOnRoll1); }},
      {"the bar enters side 0's checker",
       [&](Session& g) { moving(g, sideZeroOnBar); }, {99, 1},
       [](Session& g) {
         // The 6 would land on 25 - 6 = 19, held by two checkers, so the 3 is used: 25 - 3 = 22.
         EXPECT_EQ(g.match.current.points[25], 0);
         EXPECT_EQ(g.match.current.points[22], 1);
         EXPECT_EQ(g.caret, 22);
       }},
      {"the bar without a checker on it does nothing",
       [](Session& g) { moving(g, startPosition(1, 3, 1)); }, {99, 1},
       [](Session& g) {
         EXPECT_EQ(g.match.moveStep, 0);
         EXPECT_EQ(statusOf(g), "");
       }},
      {"the dice before the roll roll",
       [](Session& g) { onRoll(g, startPosition(1, 0, 0)); }, {99, 99},
       [](Session& g) { EXPECT_EQ(g.match.state, StateMoving1); }},
      {"the dice take a double",
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         offerDouble(g);
       },
       {99, 99},
       [](Session& g) {
         EXPECT_EQ(g.match.state, StateMoving1);
         EXPECT_EQ(g.match.current.cube, 2);
       }},
      {"the dice acknowledge Can't move",
       [](Session& g) {
         moving(g, makePosition({{0, -1}, {19, -14}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                            {5, 2}, {6, 2}, {24, 3}},
                           1, 3, 4));
       },
       {99, 99}, [](Session& g) { EXPECT_EQ(g.match.state, StateOnRoll0); }},
      {"the dice go on after a hint has played the move",
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         // Replaces the moving state to mimic a move already played for the side, so the touch
         // passes the turn.
         g.match.state = StateRobotDone;
       },
       {99, 99}, [](Session& g) { EXPECT_EQ(g.match.state, StateOnRoll0); }},
      {"the dice with no game do nothing",
       [](Session& g) { g.match.state = StateNoGame; }, {99, 99},
       [](Session& g) { EXPECT_EQ(g.match.state, StateNoGame); }},
      {"a touch off the board does nothing",
       [](Session& g) { moving(g, startPosition(1, 3, 1)); }, {0, 0},
       [](Session& g) {
         EXPECT_EQ(g.match.moveStep, 0);
         // Still -3, so the dice were not switched either.
         EXPECT_EQ(g.match.current.dice[0], -3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    c.setUp(g);
    onTouch(g, c.target);
    c.check(g);
  }
}

// ---- the left soft key ----------------------------------------------------

TEST_F(InputTest, LeftSoftKeyActsByState) {
  // `action` is what the key is said to do before it is pressed (the
  // menus' Double, Switch, Undo, Pass and Stop follow it).
  struct Case {
    const char* name;
    std::function<void(Session&)> setUp;
    std::function<void(Session&)> check;
    LeftKeyAction action;
  };
  const Case cases[] = {
      {"state 1: Double",
       [](Session& g) {
         onRoll(g, startPosition(0, 0, 0));
         // A failed ASSERT inside a lambda leaves just the lambda; the key is still pressed and
         // the check still runs.
         ASSERT_EQ(softKey(), "Double");
       },
       [](Session& g) {
         EXPECT_EQ(g.match.state, StateDoubled0);
         EXPECT_EQ(softKey(), "Pass");
       },
       LeftKeyAction::Double},
      {"state 4: Double",
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         ASSERT_EQ(softKey(), "Double");
       },
       [](Session& g) { EXPECT_EQ(g.match.state, StateDoubled1); },
       LeftKeyAction::Double},
      {"state 4 when the opponent owns the cube: nothing",
       [](Session& g) {
         Position pos = startPosition(1, 0, 0);
         // A positive cube belongs to side 0, so side 1 may not double and the key has no action.
         pos.cube = 2;
         onRoll(g, pos);
         ASSERT_EQ(softKey(), "        ");
       },
       [](Session& g) { EXPECT_EQ(g.match.state, StateOnRoll1); },
       LeftKeyAction::None},
      {"state 2 before a move: Switch",
       [](Session& g) { moving(g, startPosition(0, 6, 4)); },
       [](Session& g) {
         EXPECT_EQ(g.match.current.dice[0], 4);
         EXPECT_EQ(g.match.current.dice[1], 6);
       },
       LeftKeyAction::Switch},
      {"state 2 with equal dice: nothing",
       [](Session& g) { moving(g, startPosition(0, 2, 2)); },
       [](Session& g) {
         // Exchanging 2-2 would change nothing, so no Switch is offered.
         EXPECT_EQ(g.match.current.dice[0], 2);
         EXPECT_EQ(g.match.moveStep, 0);
       },
       LeftKeyAction::None},
      {"state 5 after a move: Undo",
       [](Session& g) {
         moving(g, startPosition(1, 3, 1));
         g.caret = 17;
         onKey(g, Key9);  // switches to 1-3 and plays the 1
         ASSERT_EQ(softKey(), "Undo");
       },
       [](Session& g) {
         EXPECT_EQ(g.match.current.points[17], -3);
         EXPECT_EQ(g.match.current.points[18], 0);
         // Undo brings back the order of the dice too: key 9 had made them 1-3, and they return to
         // 3-1.
         EXPECT_EQ(g.match.current.dice[0], -3);  // as rolled
         EXPECT_EQ(g.match.moveStep, 0);
         EXPECT_EQ(softKey(), "Switch");
       },
       LeftKeyAction::Undo},
      {"Undo of a finished double",
       [](Session& g) {
         moving(g, startPosition(0, 2, 2));
         // Each pass takes one checker from 13 to 13 - 2 = 11, which uses up the four moves of the
         // double.
         for (int i = 0; i < 4; ++i) {
           g.caret = 13;
           onKey(g, Key1);
         }
         ASSERT_EQ(g.match.moveStep, MoveStepDone);
       },
       [](Session& g) {
         EXPECT_EQ(g.match.current.points[13], 5);
         EXPECT_EQ(g.match.current.points[11], 0);
         EXPECT_EQ(g.match.moveStep, 0);
         // The dice are equal, so taking the move back leads to a blank label, not to Switch.
         EXPECT_EQ(softKey(), "        ");
       },
       LeftKeyAction::Undo},
      {"state 3: Pass",
       [](Session& g) {
         onRoll(g, startPosition(0, 0, 0));
         offerDouble(g);
       },
       [](Session& g) {
         // Side 1 refuses side 0's double, so side 0 wins at the old cube value of 1, not at 2.
         EXPECT_EQ(g.match.scores[0], 1);
         EXPECT_EQ(g.match.scores[1], 0);
         auto m = platform::headless::messages();
         ASSERT_EQ(m.size(), 1u);
         // rfind from position 0 that returns 0 is a test of the beginning; text after these two
         // lines is left open.
         EXPECT_EQ(utf8(m[0].text).rfind("User passes the double.\nNuvra wins 1 point.", 0), 0u);
       },
       LeftKeyAction::Pass},
      {"state 6: Pass",
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         offerDouble(g);
       },
       [](Session& g) {
         EXPECT_EQ(g.match.scores[1], 1);
         EXPECT_EQ(g.match.scores[0], 0);
       },
       LeftKeyAction::Pass},
      {"Play Out: Stop",
       [](Session& g) {
         onRoll(g, startPosition(1, 0, 0));
         // savedRobot holds the settings from before Play Out. Here side 0 was a robot and side 1
         // was not, and different values reveal a swap between the sides.
         g.match.options.savedRobot[0] = 1;
         g.match.options.savedRobot[1] = 0;
         g.match.options.robot[0] = g.match.options.robot[1] = 1;
       },
       [](Session& g) {
         EXPECT_EQ(g.match.options.robot[0], 1);
         EXPECT_EQ(g.match.options.robot[1], 0);
         // The state would allow a double, so this shows that Stop takes precedence over Double.
         EXPECT_EQ(g.match.state, StateOnRoll1);  // no double offered
       },
       LeftKeyAction::Stop},
      {"the robot's move done: nothing",
       [](Session& g) {
         g.match.current = startPosition(1, 3, 1);
         g.match.state = StateRobotDone;
       },
       [](Session& g) {
         EXPECT_EQ(g.match.state, StateRobotDone);
         EXPECT_EQ(g.match.current.dice[0], -3);
       },
       LeftKeyAction::None},
      {"no game: nothing", [](Session& g) { g.match.state = StateNoGame; },
       [](Session& g) {
         EXPECT_EQ(g.match.state, StateNoGame);
         EXPECT_TRUE(platform::headless::messages().empty());
       },
       LeftKeyAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHumanGame(g);
    c.setUp(g);
    // Read before the press, because the press changes the state on which the answer depends.
    EXPECT_EQ(leftSoftKeyAction(g), c.action);
    onLeftSoftKey(g);
    c.check(g);
  }
}

// ---- input while the robot or an animation owns the game -----------------

TEST_F(InputTest, KeysAndTouchesAreIgnoredWhileTheRobotOrAnAnimationRuns) {
  const int keys[] = {KeyEnter, Key1, Key2, Key3, Key4,   Key5,    Key6,
                      Key7,     Key8, Key9, KeyLeft, KeyUp, KeyRight, KeyDown,
                      0x41};
  // A movable checker, a second checker, the bar and the dice, so each kind of touch that could
  // act is tried.
  const BoardTarget touches[] = {{17, 1}, {19, 1}, {99, 1}, {99, 99}};
  for (int state : {StateThinking, StateAnimating}) {
    SCOPED_TRACE(state);
    freshHumanGame(g);
    moving(g, startPosition(1, 3, 1));
    // Set after moving, which leaves a position and dice that would accept these inputs if the
    // state did not forbid them.
    g.match.state = state;
    g.caret = 5;  // no checker there: any key acting would move the caret
    setStatusText(g, u"Thinking");
    const Position before = g.match.current;
    for (int key : keys) onKey(g, key);
    for (BoardTarget t : touches) onTouch(g, t);
    EXPECT_EQ(std::memcmp(&before, &g.match.current, sizeof before), 0);
    EXPECT_EQ(g.match.state, state);
    EXPECT_EQ(g.caret, 5);
    EXPECT_EQ(g.match.moveStep, 0);
    EXPECT_EQ(statusOf(g), "Thinking");
    EXPECT_EQ(pieceSounds(), 0);
    // An absolute count instead of a difference, so moving and setStatusText must not add a
    // repaint either.
    EXPECT_EQ(platform::headless::repaintCount(), 0);
  }
}

// The handlers take the game lock themselves, and a handler that calls
// another does not deadlock on it.
TEST_F(InputTest, HandlersRunUnderTheGameLock) {
  moving(g, startPosition(1, 3, 1));
  EXPECT_FALSE(holdsGameLock());
  {
    // This thread already holds the lock when onTouch takes it again. A lock that could not be
    // taken twice by its holder would hang here.
    GameLock lock(g);
    onTouch(g, {17, 1});
    // The handler's own release must give back just its own hold; the outer one lasts until the
    // block ends.
    EXPECT_TRUE(holdsGameLock());
  }
  EXPECT_FALSE(holdsGameLock());
  EXPECT_EQ(g.match.current.points[20], -1);
}

}  // namespace
