/*
 * Ends games through gameOver, passDouble and resign and checks the points counted, the texts
 * shown and the game that follows. The first group sets up a position in a fixture and reads back
 * the last message box. The second runs one table of answers, each with the screen expected while
 * the box is up and the state expected after it. The box is answered inside these calls, so what
 * holds during it has to be captured by an onMessageBox hook, set before the call and cleared
 * after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rules_fixture.h"
#include "app/input/status_line.h"
#include "core/rules/game_end.h"
#include "core/rules/text.h"
#include "common/layers.h"

namespace {

class GameEndTest : public ::testing::Test {
 protected:
  void SetUp() override { freshRulesGame(g); }
  Session g;
};

TEST_F(GameEndTest, GammonAtThreeNilWinsTheMatchAndStartsANewOne) {
  g.match.matchLength = 5;
  g.match.scores[1] = 3;
  // Side 0 still has all 15 checkers on the board, so it loses a gammon. Its rearmost checker, on
  // index 18, stands on side 1's point 7, just outside the winner's home, so this is no
  // backgammon. The points are 2 x 2 = 4, and 3 + 4 = 7 is shown as 5, the match length.
  g.match.current = makePosition({{18, 1}, {5, 14}}, 0);
  // The stake is the cube's size, here 2, whatever its sign.
  g.match.current.cube = -2;
  gameOver(g, platform::mainWindow(), 1, false, false);
  EXPECT_EQ(lastCaption(), "Game over");
  EXPECT_EQ(lastMessage(), "User wins 4 points and the match.\nUser: 5  Nuvra: 0");
  // The box has just shown 5, so a zero here means the new match had begun by the time gameOver
  // returned.
  EXPECT_EQ(g.match.scores[1], 0);
  EXPECT_EQ(g.match.matchLength, 5);
  EXPECT_EQ(utf8(platform::headless::leftSoftKeyLabel()) == "Double", false);
}

TEST_F(GameEndTest, BothAtMatchPointMeansNoCrawfordGame) {
  g.match.matchLength = 5;
  g.match.scores[0] = 4;
  g.match.scores[1] = 3;
  // With three checkers left side 0 loses a single game, which makes the score 3 + 1 = 4 on both
  // sides of a match to 5.
  g.match.current = makePosition({{5, 3}}, 0);
  gameOver(g, platform::mainWindow(), 1, false, false);
  EXPECT_FALSE(g.match.crawfordGame);
  EXPECT_EQ(lastMessage(), "User wins 1 point.\nUser: 4  Nuvra: 4\nMatch to 5 points.");

  // Without the cube the Crawford game is still decided but not announced.
  freshRulesGame(g);
  g.match.options.cubeInUse = 0;
  g.match.matchLength = 5;
  // This time 4 stands against 0: one side alone is a point short of the match, so the next game
  // is the Crawford game.
  g.match.scores[1] = 3;
  g.match.current = makePosition({{5, 3}}, 0);
  gameOver(g, platform::mainWindow(), 1, false, false);
  EXPECT_TRUE(g.match.crawfordGame);
  EXPECT_EQ(lastMessage(), "User wins 1 point.\nUser: 4  Nuvra: 0\nMatch to 5 points.");
}

TEST_F(GameEndTest, BoardIsRepaintedAsTheGameEndedBeforeTheBox) {
  // A double refused, resigning, and the last checker borne off: while the
  // box is up the painter must not show an offered cube, whose value is
  // not the one the points were counted from.
  struct Case {
    const char* what;
    int state;
    std::function<void(Session&)> end;
  };
  const Case cases[] = {
      {"side 1 passes side 0's double", StateDoubled0, [](Session& g) { passDouble(g); }},
      {"side 0 passes side 1's double", StateDoubled1, [](Session& g) { passDouble(g); }},
      {"side 0 resigns", StateOnRoll0, [](Session& g) { resign(g, platform::mainWindow()); }},
      {"side 1 bears off its last checker", StateMoving1,
       [](Session& g) { gameOver(g, platform::mainWindow(), 1, false, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshRulesGame(g);
    // A double leaves the doubler on turn while the other side answers, so side 1 is on turn only
    // where it has doubled.
    g.match.current = makePosition({{5, 3}, {20, -2}}, c.state == StateDoubled1 ? 1 : 0);
    g.match.current.cube = 2;
    g.match.state = c.state;
    // Stays at -1 if no box comes up, which then fails the comparison with StateNoGame.
    int stateAtBox = -1;
    platform::headless::onMessageBox([&](const platform::headless::MessageRecord&) {
      stateAtBox = g.match.state;
    });
    c.end(g);
    // The hook refers to stateAtBox, which ends with this round, so it must not outlive the round.
    platform::headless::onMessageBox(nullptr);
    const auto m = platform::headless::messages();
    // Exactly one box in each round also relies on freshRulesGame dropping the messages of the
    // round before.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].caption, u"Game over");
    EXPECT_EQ(stateAtBox, StateNoGame);
    EXPECT_GT(m[0].repaintsBefore, 0);
  }
}

TEST_F(GameEndTest, ResignationAndMoneyGameTexts) {
  // The side on turn is the one that resigns, here side 0. With three checkers left it gives up a
  // single point.
  g.match.current = makePosition({{5, 3}, {20, -2}}, 0);
  resign(g, platform::mainWindow());
  EXPECT_EQ(lastMessage(), "Nuvra resigns.\nUser wins 1 point.\nUser: 1  Nuvra: 0\nMoney game.");
  EXPECT_EQ(g.match.scores[1], 1);
}

// The reports' texts are the core's; here they reach their boxes.
TEST_F(GameEndTest, ScoresAndPipCountShowTheirBoxes) {
  g.match.matchLength = 5;
  g.match.scores[1] = 2;
  // Pips are counted from each side's own end: side 0 has 5 x 20 = 100, side 1 has 4 x (25 - 5) =
  // 80. The difference of 20 is 25% of the leader's 80.
  g.match.current = makePosition({{20, 5}, {5, -4}}, 0);
  showScores(g, platform::mainWindow());
  EXPECT_EQ(lastMessage(),
            "User: 2  Nuvra: 0\nMatch to 5 points.\nDoubling cube in use.\nCrawford Rule in use.");
  EXPECT_EQ(lastCaption(), "Scores");
  showPipCount(g, platform::mainWindow());
  EXPECT_EQ(lastMessage(), "User: 80  Nuvra: 100\nNuvra trails by 25.0%.");
  EXPECT_EQ(lastCaption(), "Pip Count");
}

}  // namespace

namespace {

// What the player sees while the "Game over" box is up, and what follows
// each answer.
struct EndCase {
  const char* what;
  int matchLength;
  int scores[2];  // by side, before the game ends
  int shownScores[2];  // by side, in the box
  std::vector<std::u16string> choices;
  // Index into choices; 0 as well where the box offers none.
  int answer;
  const char* prompt;  // status line while the box is up
  const char* title;   // window title while the box is up
  int lengthAfter;     // -1: no game follows
  int scoresAfter[2];
};

TEST(GameEndFlow, TheBoxWaitsForTheAnswerAndTheScoresStayAsTheGameLeftThem) {
  const std::vector<std::u16string> matchChoices = {u"New Match", u"New Game", u"Close"};
  const std::vector<std::u16string> moneyChoices = {u"Next Game", u"Close"};
  // The same gammon ends each case with the cube unturned, so side 1 gains 2 points, for example 1
  // + 2 = 3. The money cases expect these 2 points too, which needs the Jacoby Rule to be off.
  const EndCase cases[] = {
      {"a won match, then a new one", 3, {1, 1}, {1, 3}, matchChoices, 0,
       "Game over: User wins 2 points and the match", "3-point match, User 3 : Nuvra 1", 3,
       {0, 0}},
      {"a won match, then money play", 3, {1, 1}, {1, 3}, matchChoices, 1,
       "Game over: User wins 2 points and the match", "3-point match, User 3 : Nuvra 1", 0,
       {0, 0}},
      {"a won match, closed", 3, {1, 1}, {1, 3}, matchChoices, 2,
       "Game over: User wins 2 points and the match", "3-point match, User 3 : Nuvra 1", -1,
       {1, 3}},
      {"a money game, then the next", 0, {2, 0}, {2, 2}, moneyChoices, 0,
       "Game over: User wins 2 points", "money game", 0, {2, 2}},
      {"a money game, closed", 0, {2, 0}, {2, 2}, moneyChoices, 1, "Game over: User wins 2 points",
       "money game", -1, {2, 2}},
      {"a game within a match", 7, {1, 1}, {1, 3}, {}, 0, "Game over: User wins 2 points",
       "7-point match, User 3 : Nuvra 1", 7, {1, 3}},
  };
  Session g;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    freshRulesGame(g);
    g.match.matchLength = static_cast<std::int16_t>(c.matchLength);
    g.match.scores[0] = static_cast<std::int16_t>(c.scores[0]);
    g.match.scores[1] = static_cast<std::int16_t>(c.scores[1]);
    // User (side 1) has borne off the last checker; Nuvra none: a gammon.
    // Play Out was running in a game of two players: its Stop key must not
    // stay under the box, and the next game is theirs again.
    const Position final = makePosition({{12, 15}}, 1);
    g.match.current = final;
    // Play Out sets both robot flags, while savedRobot keeps the players' own choice. gameOver has
    // to bring that choice back, so the sum checked below is 0.
    g.match.options.robot[0] = g.match.options.robot[1] = 1;
    g.match.options.savedRobot[0] = g.match.options.savedRobot[1] = 0;
    g.match.state = StateMoving1;
    platform::setLeftSoftKeyLabel(u"Stop");
    platform::headless::scriptChoices({c.answer});
    std::string prompt, title, key;
    int state = -1;
    bool positionKept = false;
    // These values are read while the box is up, because the next game may have replaced them by
    // the time gameOver returns.
    platform::headless::onMessageBox([&](const platform::headless::MessageRecord&) {
      prompt = utf8(statusLine(g, false).prompt);
      title = utf8(windowTitle(g));
      key = utf8(platform::headless::leftSoftKeyLabel());
      state = g.match.state;
      positionKept = std::memcmp(g.match.current.points, final.points, sizeof final.points) == 0;
    });
    gameOver(g, platform::mainWindow(), 1, false, false);
    platform::headless::onMessageBox(nullptr);
    const auto m = platform::headless::messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].choices, c.choices);
    EXPECT_EQ(state, StateNoGame);
    EXPECT_TRUE(positionKept);
    EXPECT_EQ(prompt, c.prompt);
    EXPECT_EQ(title, std::string("Nuvra \u2014 ") + c.title);
    // An empty label and one of spaces both pass, since find_first_not_of gives npos for either.
    EXPECT_EQ(key.find_first_not_of(' '), std::string::npos) << key;
    // The box shows the scores the title shows.
    EXPECT_NE(utf8(m[0].text).find(formatText("User: %d  Nuvra: %d", c.shownScores[1],
                                              c.shownScores[0])),
              std::string::npos);
    EXPECT_NE(utf8(m[0].text).find("\nPlay Out is over."), std::string::npos);
    EXPECT_EQ(g.match.options.robot[0] + g.match.options.robot[1], 0);
    if (c.lengthAfter < 0) {
      EXPECT_EQ(g.match.state, StateNoGame);
      EXPECT_EQ(utf8(statusLine(g, false).prompt),
                std::string(c.prompt) + ". To play on, choose New Game or New Match in the File menu");
    } else {
      EXPECT_NE(g.match.state, StateNoGame);
      EXPECT_EQ(g.match.matchLength, c.lengthAfter);
      // With a start position of 0, rfind can match only at the beginning, so npos means that the
      // prompt no longer opens with these words.
      EXPECT_EQ(utf8(statusLine(g, false).prompt).rfind("Game over", 0), std::string::npos);
    }
    EXPECT_EQ(g.match.scores[0], c.scoresAfter[0]);
    EXPECT_EQ(g.match.scores[1], c.scoresAfter[1]);
  }
}

}  // namespace
