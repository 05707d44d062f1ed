// The flow on a bare Match: what it reports, in which order, and what it
// leaves in the match, with no session, window or robot behind it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/core_fixtures.h"
#include "core/rules/flow.h"
#include "core/rules/game_end.h"
#include "core/rules/random.h"
#include "common/layers.h"

namespace {

// Writes down every event; the robot's answers are set by the test.
struct Recorder final : FlowEvents {
  // Event names in the order the flow called them; tests compare the whole list, so an extra,
  // missing or swapped call shows up.
  std::vector<std::string> seen;
  // Every answer starts as no, so a test switches on just the one it needs.
  bool stop = false, doubles = false, takes = false, resigns = false;
  // A copy of what gameOver was given, kept because finishGame needs it after the callback has
  // returned.
  GameEnding ending;

  void note(const std::string& what) { seen.push_back(what); }
  bool stopRequested() override { return stop; }
  bool robotDoubles() override { return doubles; }
  bool robotTakes() override { return takes; }
  bool robotResigns() override { return resigns; }
  Evaluator* resignationJudge() override { return nullptr; }
  // States are written as their numbers: "enter 99>1" is StateNoGame going to StateOnRoll0.
  void stateEntering(int from, int to) override {
    note("enter " + std::to_string(from) + ">" + std::to_string(to));
  }
  void matchStarting() override { note("match"); }
  void gameStarting() override { note("game"); }
  void doubleOffered() override { note("double"); }
  void doubleTaken() override { note("take"); }
  void doublePassed() override { note("pass"); }
  // These numbers are cube places, not states, although both are written as "a>b".
  void cubeMoves(CubePlace from, CubePlace to) override {
    note("cube " + std::to_string(from) + ">" + std::to_string(to));
  }
  void rolling() override { note("rolling"); }
  void diceRolled() override { note("rolled"); }
  void sound(FlowSound cue) override { note(cue == FlowSound::Dice ? "dice" : "cubesound"); }
  void noMove() override { note("nomove"); }
  void turnEnded() override { note("turnend"); }
  // Only recorded, with no waiting, so the row with a pause of 1000 ms runs at once.
  void pause(int ms) override { note("pause " + std::to_string(ms)); }
  void robotTurnStarts() override { note("robot"); }
  void personMoves() override { note("person"); }
  void prompt(FlowPrompt what) override { note("prompt " + std::to_string(what)); }
  void undoing() override { note("undoing"); }
  void undone() override { note("undone"); }
  void gameEnded(int winner, int points) override {
    note("ended " + std::to_string(winner) + " " + std::to_string(points));
  }
  void gameOver(const GameEnding& e) override {
    note("gameover");
    ending = e;
  }
  // Left out of the record, so the expected lists do not depend on how often the flow reports a
  // change.
  void changed() override {}
};

// The cube is switched on because mayDouble refuses without it, which would keep a robot from
// doubling.
Match freshMatch() {
  Match m;
  initMatch(m);
  m.options.cubeInUse = 1;
  m.options.name[0][0] = u'A';
  m.options.name[1][0] = u'B';
  return m;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// Each row enters one state and lets the flow run until it stops by itself. It may pass through
// further states on the way: a robot's take enters StateDoubled0 (3) and then StateAnimating (9),
// so both entries appear in one list.
TEST(FlowEvents, EachStepReportsWhatHappensInOrder) {
  struct Case {
    const char* what;
    Position pos;
    int state;      // the match's state before
    int enter;      // the state entered
    bool robot[2];  // by side
    // The answers the recorder gives when the flow asks a robot.
    bool doubles, takes;
    const char* events;
    // Often not the state entered: a robot that enters StateOnRoll0 and keeps the cube has already
    // rolled and ends in StateThinking.
    int stateAfter;
    // Where the match goes once the animation is over, for rows that end in StateAnimating.
    int afterAnim;  // -1: not checked
  };
  // Side 1 blocked on its bar by a closed board: no roll lets it enter.
  const Position blocked =
      makePosition({{0, -1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {12, -14}}, 1);
  // The sides have passed each other: side 0 moves down from 5 and side 1 moves up from 20, so any
  // roll can be played.
  const Position race = makePosition({{5, 3}, {20, -3}}, 0);
  const Case cases[] = {
      {"a robot doubles from the centre", race, StateNoGame, StateOnRoll0, {true, false},
       true, false, "enter 99>1, double, cube 0>3", StateAnimating, StateDoubled0},
      {"a robot keeps the cube and rolls", race, StateNoGame, StateOnRoll0, {true, false},
       false, false, "enter 99>1, rolling, rolled, dice, robot", StateThinking, -1},
      {"a robot takes and the cube flies to it", race, StateOnRoll0, StateDoubled0,
       {false, true}, false, true, "enter 1>3, cubesound, take, cube 3>2, enter 3>9",
       StateAnimating, StateMoving0},
      {"a robot passes and the game is over", race, StateOnRoll0, StateDoubled0,
       {false, true}, false, false, "enter 1>3, cubesound, pass, ended 0 1, gameover",
       StateNoGame, -1},
      {"a person is asked to take", race, StateOnRoll0, StateDoubled0, {false, false}, false,
       false, "enter 1>3, cubesound, prompt 1", StateDoubled0, -1},
      {"a blocked robot waits a second and hands over", blocked, StateOnRoll1, StateMoving1,
       {false, true}, false, false, "enter 4>5, rolling, rolled, dice, nomove, turnend, pause 1000",
       StateAnimating, StateOnRoll0},
      {"a blocked person is told", blocked, StateOnRoll1, StateMoving1, {false, false}, false,
       false, "enter 4>5, rolling, rolled, dice, nomove", StateMoving1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m = freshMatch();
    m.current = c.pos;
    // Set directly, without events; enterState reports it as the state being left.
    m.state = c.state;
    m.options.robot[0] = c.robot[0];
    m.options.robot[1] = c.robot[1];
    Recorder ev;
    ev.doubles = c.doubles;
    ev.takes = c.takes;
    // Seeded for each row, so its dice do not depend on the rows before it.
    resetRandom(7);
    enterState(m, ev, c.enter);
    EXPECT_EQ(joined(ev.seen), c.events);
    EXPECT_EQ(m.state, c.stateAfter);
    if (c.afterAnim >= 0) {
      EXPECT_EQ(m.afterAnimState, c.afterAnim);
    }
  }
}

// Side 0 doubles and robot side 1 takes, which must change the cube in the position itself, where
// the sign gives the owner and the size the value. A second call then shows that a stop request
// leaves no game and reports no event at all, not even the state entry.
TEST(FlowEvents, TheCubeIsTurnedForTheTakerAndAStopRequestEndsTheStep) {
  Match m = freshMatch();
  m.current = makePosition({{5, 3}, {20, -3}}, 0);
  m.state = StateOnRoll0;
  m.options.robot[1] = 1;
  Recorder ev;
  ev.takes = true;
  enterState(m, ev, StateDoubled0);
  EXPECT_EQ(m.current.cube, -2) << "2, owned by side 1";
  EXPECT_TRUE(m.robotTook);

  Recorder stopped;
  stopped.stop = true;
  // The take has moved the match on, so the starting state is put back before the second call.
  m.state = StateOnRoll0;
  enterState(m, stopped, StateMoving0);
  EXPECT_EQ(m.state, StateNoGame);
  EXPECT_TRUE(stopped.seen.empty()) << joined(stopped.seen);
}

// A game ends in two steps: gameOver scores it and opens the result box, then finishGame acts on
// the answer. Between the two the match must stay without a game, with the Crawford flag still
// unset.
TEST(FlowEvents, GameOverWaitsForItsAnswerAndAnUnansweredBoxStartsNothing) {
  struct Case {
    const char* what;
    int length;
    // 0 goes on to the next game, 1 closes, and -1 means the box got no answer.
    int choice;
    // Only whether a game is running is compared, since the opening roll may give the first move
    // to either side.
    int stateAfter;
    int lengthAfter;
    bool crawford;
  };
  // Side 1 wins a single game to lead 4-2 in a 5-point match: the next game
  // is the Crawford game, whatever follows the box.
  const Case cases[] = {
      {"within a match the next game follows", 5, 0, StateMoving0, 5, true},
      {"a box gone unanswered starts nothing", 5, -1, StateNoGame, 5, true},
      {"money play: next game", 0, 0, StateMoving0, 0, false},
      {"money play: closed", 0, 1, StateNoGame, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m = freshMatch();
    m.options.crawfordRule = 1;
    m.matchLength = static_cast<std::int16_t>(c.length);
    // Side 1 goes from 3 to 4, one point short of 5, which makes the next game the Crawford game.
    m.scores[0] = 2;
    m.scores[1] = 3;
    // Side 1 has no checkers left and has won; side 0 has three on the board and twelve off, so
    // this is a single game and no gammon.
    m.current = makePosition({{5, 3}}, 1);
    m.state = StateMoving1;
    Recorder ev;
    gameOver(m, ev, 1, false, false);
    ASSERT_EQ(ev.seen.back(), "gameover");
    EXPECT_EQ(m.state, StateNoGame);
    EXPECT_TRUE(m.resultBoxOpen);
    EXPECT_FALSE(m.crawfordGame) << "the flag waits for the answer";
    // Money play offers choices in the box, while a match has none to offer.
    EXPECT_EQ(ev.ending.choices.empty(), c.length > 0);
    // A single game, and no resignation for the robot to judge.
    EXPECT_EQ(ev.seen[0], "ended 1 1");

    finishGame(m, ev, ev.ending, c.choice);
    EXPECT_FALSE(m.resultBoxOpen);
    // Holds for the unanswered box as well: the flag is set although no new game starts.
    EXPECT_EQ(m.crawfordGame, c.crawford);
    EXPECT_EQ(m.matchLength, c.lengthAfter);
    if (c.stateAfter == StateNoGame)
      EXPECT_EQ(m.state, StateNoGame);
    else
      EXPECT_NE(m.state, StateNoGame);
  }
}

// Starts 300 games on one match without finishing any, so startNewGame has to replace a game in
// progress. The seed is fixed, which makes the counts the same on every run.
TEST(FlowOnAMatch, OpeningRollIsNeverADoubleAndEitherSideMayBegin) {
  Match m = freshMatch();
  Recorder ev;
  resetRandom(12345);
  int starts[2] = {0, 0};
  for (int i = 0; i < 300; ++i) {
    startNewGame(m, ev);
    ASSERT_TRUE(m.state == StateMoving0 || m.state == StateMoving1);
    EXPECT_NE(m.current.dice[0], m.current.dice[1]);
    // Dice carry the sign of the side to move: positive for side 0, negative for side 1.
    EXPECT_EQ(m.current.dice[0] * m.current.sign > 0, true);
    EXPECT_TRUE(m.openingRoll);
    ++starts[m.current.side];
  }
  // About 150 starts a side are expected, so 100 leaves a wide margin and still catches a roll
  // that favours one side.
  EXPECT_GT(starts[0], 100);
  EXPECT_GT(starts[1], 100);
}

// Side 0 is on roll in every row, so only its score is given, and a positive cube is its own while
// a negative one belongs to the opponent.
struct MayDoubleCase {
  const char* what;
  int matchLength, score0, cube;
  bool crawford, cubeInUse;
  bool expected;
};

TEST(FlowOnAMatch, MayDoubleTable) {
  Match m = freshMatch();
  // A centred cube is stored as 0 but counts as 1 against the match length: with 4 points of 5, 4
  // + 1 reaches 5 and doubling is refused, while 3 + 1 = 4 allows it. An own cube at 2 makes 3 + 2
  // = 5, refused again.
  const MayDoubleCase cases[] = {
      {"money, centred cube", 0, 0, 0, false, true, true},
      {"money, own cube", 0, 0, 2, false, true, true},
      {"money, opponent's cube", 0, 0, -2, false, true, false},
      {"cube not in use", 0, 0, 0, false, false, false},
      {"Crawford game", 5, 0, 0, true, true, false},
      {"one-point match", 1, 0, 0, false, true, false},
      {"score plus cube reaches the length", 5, 4, 0, false, true, false},
      {"score plus own cube reaches the length", 5, 3, 2, false, true, false},
      {"score plus cube below the length", 5, 3, 0, false, true, true},
  };
  for (const auto& c : cases) {
    // Comes first because it puts side 1 on roll and centres the cube, which would undo the row's
    // settings. The match is shared by the rows, so each row sets every field that varies.
    setStartPosition(m.current, false);
    setSideToMove(m.current, 0);
    m.matchLength = static_cast<std::int16_t>(c.matchLength);
    m.scores[0] = static_cast<std::int16_t>(c.score0);
    m.current.cube = c.cube;
    m.crawfordGame = c.crawford;
    m.options.cubeInUse = c.cubeInUse;
    EXPECT_EQ(mayDouble(m), c.expected) << c.what;
  }
}

}  // namespace
