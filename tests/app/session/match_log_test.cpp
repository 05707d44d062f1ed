/*
 * Drives the match log call by call and compares the text file with exact expected text, spaces
 * included. A turn goes through logRoll, logMove and logTurnEnd; side 0 writes the left column and
 * side 1 the right, which ends the line. Doubles, answers and results fit into the same columns.
 * The tests share one session, so the fixture resets the fields they rely on and opens a new log
 * in a temporary folder for each. The tests of failures work without the fixture, because its
 * set-up would already have opened a log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/session/match_record.h"
#include "fixture.h"
#include "app/session/session.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

// The log works on whichever game it is given; this one stays private to
// these tests.
Session logGame;

class MatchLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Session& g = logGame;
    g.logFile = platform::InvalidFile;
    // Has to be set before openMatchLog, which opens nothing while matches are not stored.
    g.storeMatches = 1;
    g.match.matchLength = 3;
    g.match.scores[0] = g.match.scores[1] = 0;
    g.match.crawfordGame = 0;
    g.match.openingRoll = 1;
    setName(0, u"Nuvra");
    setName(1, u"User");
    setStartPosition(g.match.current, false);
    openMatchLog(g);
  }
  void TearDown() override {
    platform::closeFile(logGame.logFile);
    logGame.logFile = platform::InvalidFile;
  }
  void setName(int side, const char16_t* name) {
    // The field is cleared first, so that a shorter name leaves no end of a longer one behind.
    std::memset(logGame.match.options.name[side], 0, sizeof logGame.match.options.name[side]);
    for (int i = 0; name[i] && i < 9; ++i) logGame.match.options.name[side][i] = name[i];
  }
  // A roll of side `side` (faces as thrown).
  void roll(int side, int d0, int d1) {
    // setSideToMove comes first because it sets the sign the dice are multiplied by: a 3 thrown by
    // side 1 is stored as -3.
    setSideToMove(logGame.match.current, side);
    logGame.match.current.dice[0] = d0 * logGame.match.current.sign;
    logGame.match.current.dice[1] = d1 * logGame.match.current.sign;
    logRoll(logGame);
  }
  // One checker move given in the mover's own numbering (25 is the bar).
  void move(int fromPoint, int face) {
    const Position& p = logGame.match.current;
    // Side 1 counts from the other end: its point 8 is index 25 - 8 = 17, and its bar, 25, is
    // index 0.
    int index = p.side == 0 ? fromPoint : 25 - fromPoint;
    logMove(logGame, index, face * p.sign);
  }
  void endTurn() {
    logTurnEnd(logGame);
    // Cleared after the first turn. While it is set, a roll of side 1 leaves the left column
    // blank, as in the first line of the three-point match.
    logGame.match.openingRoll = 0;
  }
  // Reads the file while the session still has it open, so the text must reach the file without
  // waiting for it to be closed.
  std::string log() const { return readWhole(folder.file("Nuvra.mat")); }

  TempFolder folder;
};

TEST_F(MatchLogTest, ThreePointMatchWithDroppedRedouble) {
  Session& g = logGame;
  startMatchLog(g);
  logGameStart(g);
  roll(1, 3, 1);
  move(8, 3);
  move(6, 1);
  endTurn();
  roll(0, 6, 4);
  move(24, 6);
  move(18, 4);
  endTurn();
  roll(1, 5, 2);
  move(13, 5);
  move(13, 2);
  endTurn();
  setSideToMove(g.match.current, 0);
  logDouble(g);
  logTake(g);
  // The log calls leave the cube as it is, so the test turns it. The next double is written as
  // twice its size, 2 x 2 = 4.
  g.match.current.cube = -2;
  roll(0, 4, 4);
  move(13, 4);
  move(13, 4);
  move(9, 4);
  move(9, 4);
  endTurn();
  setSideToMove(g.match.current, 1);
  logDouble(g);
  logDrop(g);
  // Dropping the redouble to 4 costs the 2 the cube showed before it. Side 1 wins, so the result
  // stands in the right column.
  logGameEnd(g, 1, 2);

  EXPECT_EQ(log(),
            " 3 point match\n"
            "\n"
            " Game 1 \n"
            "    Nuvra : 0                           User : 0 \n"
            "  1)                                31: 8/5 6/5                    \n"
            "  2) 64: 24/18 18/14                52: 13/8 13/11                 \n"
            "  3)  Doubles => 2                   Takes\n"
            "  4) 44: 13/9 13/9 9/5 9/5           Doubles => 4\n"
            "  5)  Drops\n"
            "                                    Wins 2 points\n"
            "\n");
}

// Each case writes a few pieces after the heading of game 1 and compares
// what follows the heading.
struct PieceCase {
  const char* name;
  int moveNumber;
  // A plain function pointer, so the lambdas in the table can't capture anything and work on the
  // session passed in.
  void (*write)(Session&);
  std::string expected;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

void doubleAndTake(Session& g, int doubler) {
  setSideToMove(g.match.current, doubler);
  logDouble(g);
  logTake(g);
}

// The move number takes three columns, so 9, 10 and 12 keep the text after it in place. A piece
// that starts with side 1 has no number, because it goes on in the right half of a line; side 0's
// answer then opens the next number.
const PieceCase pieceCases[] = {
    {"MoveNumberTenKeepsColumn", 10,
     [](Session& g) {
       setSideToMove(g.match.current, 0);
       g.match.current.dice[0] = 2;
       g.match.current.dice[1] = 1;
       logRoll(g);
       logMove(g, 24, 2);
       logMove(g, 6, 1);
       logTurnEnd(g);
     },
     " 10) 21: 24/22 6/5                  "},
    {"DoubleAndTakeAtTwelve", 12, [](Session& g) { doubleAndTake(g, 0); },
     " 12)  Doubles => 2                   Takes\n"},
    {"SideOneDoubleTakenAtEleven", 11,
     [](Session& g) {
       // Only the cube's size counts for the text: 2 is announced as 4 here, and -4 as 8 further
       // down.
       g.match.current.cube = 2;
       doubleAndTake(g, 1);
     },
     " Doubles => 4\n 12)  Takes                         "},
    {"SideOneDoubleDroppedAtNine", 9,
     [](Session& g) {
       setSideToMove(g.match.current, 1);
       logDouble(g);
       logDrop(g);
       logGameEnd(g, 1, 1);
     },
     " Doubles => 2\n 10)  Drops\n                                    Wins 1 point\n\n"},
    {"SideZeroDoubleDropped", 2,
     [](Session& g) {
       g.match.current.cube = -4;
       setSideToMove(g.match.current, 0);
       logDouble(g);
       logDrop(g);
       logGameEnd(g, 0, 4);
     },
     "  2)  Doubles => 8                   Drops\n      Wins 4 points\n\n"},
    {"BarAndBearOffBothSides", 7,
     [](Session& g) {
       // Side 0 enters from its bar (index 25) and bears off from 3 with a 5.
       setSideToMove(g.match.current, 0);
       g.match.current.dice[0] = 5;
       g.match.current.dice[1] = 3;
       logRoll(g);
       logMove(g, 25, 5);
       // A 5 from point 3 goes past the edge and is written as 3/0. The moves are written as
       // given, without being matched to the dice: here the 5 is used twice.
       logMove(g, 3, 5);
       logTurnEnd(g);
       // Side 1 enters from index 0 and bears off from index 22 (its 3).
       setSideToMove(g.match.current, 1);
       g.match.current.dice[0] = -6;
       g.match.current.dice[1] = -4;
       logRoll(g);
       logMove(g, 0, -6);
       // Index 22 is point 25 - 22 = 3 for side 1, and the 4 bears it off as 3/0.
       logMove(g, 22, -4);
       logTurnEnd(g);
     },
     "  7) 53: 25/20 3/0                  64: 25/19 3/0" + std::string(18, ' ') + "\n"},
    {"CannotMoveLeavesTwentySevenSpaces", 3,
     [](Session& g) {
       setSideToMove(g.match.current, 0);
       g.match.current.dice[0] = 6;
       g.match.current.dice[1] = 6;
       logRoll(g);
       logTurnEnd(g);
     },
     "  3) 66:                            "},
};

class MatchLogPieces : public MatchLogTest,
                       public ::testing::WithParamInterface<PieceCase> {};

TEST_P(MatchLogPieces, WritesExactText) {
  Session& g = logGame;
  startMatchLog(g);
  logGameStart(g);
  std::size_t headingEnd = log().size();
  // The heading is out and the opening roll counts as past, so a piece of side 1 begins directly
  // in the right half without a blank left column.
  g.match.openingRoll = 0;
  g.match.logMoveNumber = GetParam().moveNumber;
  GetParam().write(g);
  EXPECT_EQ(log().substr(headingEnd), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchLogPieces, ::testing::ValuesIn(pieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchLogTest, MoneyPlayNumbersGamesInOneLogWithLongNames) {
  Session& g = logGame;
  g.match.matchLength = 0;
  setName(0, u"Robotina");  // 8 characters fill the field
  setName(1, u"Me");
  startMatchLog(g);
  for (int i = 0; i < 3; ++i) {
    logGameStart(g);
    EXPECT_EQ(g.match.logMoveNumber, 1);
    // The winners are sides 0, 1 and 0. A game without moves has no line to finish, yet side 0's
    // result still follows an empty line while side 1's goes straight to its column.
    logGameEnd(g, i % 2, 1);
    // logGameEnd leaves the scores alone, so the test adds the point that the next heading shows.
    g.match.scores[i % 2] += 1;
  }
  EXPECT_EQ(log(),
            " 0 point match\n"
            "\n Game 1 \n Robotina : 0                             Me : 0 \n"
            "\n      Wins 1 point\n\n"
            "\n Game 2 \n Robotina : 1                             Me : 0 \n"
            "                                    Wins 1 point\n\n"
            "\n Game 3 \n Robotina : 1                             Me : 1 \n"
            "\n      Wins 1 point\n\n");
}

TEST_F(MatchLogTest, NamesAreUtf8AlignedByTheirCharacters) {
  Session& g = logGame;
  setName(0, u"J\u00f6rg");            // 4 characters in 5 bytes
  // The cut falls between characters, so no half of one is written: three of them take 9 bytes,
  // and 5 spaces fill the field to 8 characters.
  setName(1, u"\u4e2d\u6587\u540d\u5b57");  // 4 characters in 12 bytes, cut to 3
  startMatchLog(g);
  logGameStart(g);
  // Each name is right-aligned in 8 characters; 23 spaces stand between.
  EXPECT_EQ(log(), " 3 point match\n\n Game 1 \n " + std::string(4, ' ') +
                       "J\xc3\xb6rg : 0" + std::string(23, ' ') + std::string(5, ' ') +
                       "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d : 0 \n");
}

TEST_F(MatchLogTest, UndoForgetsCollectedMoves) {
  Session& g = logGame;
  startMatchLog(g);
  logGameStart(g);
  g.match.openingRoll = 0;
  roll(0, 3, 2);
  move(8, 3);
  // Moves are held back until logTurnEnd, so 8/5 can still be dropped. The roll stays, and 32 is
  // written with the new moves.
  forgetTurnMoves(g);
  move(13, 3);
  move(13, 2);
  endTurn();
  EXPECT_NE(log().find("  1) 32: 13/10 13/11               "), std::string::npos) << log();
  EXPECT_EQ(log().find("8/5"), std::string::npos);
}

TEST_F(MatchLogTest, NewMatchKeepsOldLogUnderDatedName) {
  Session& g = logGame;
  startMatchLog(g);
  logGameStart(g);
  logGameEnd(g, 0, 3);
  std::string first = log();
  // Leftovers of the old match, which startMatchLog has to clear along with starting the new file.
  g.match.scores[0] = 3;
  g.match.crawfordGame = 1;
  startMatchLog(g);
  EXPECT_EQ(g.match.scores[0], 0);
  EXPECT_EQ(g.match.crawfordGame, 0);
  EXPECT_EQ(log(), " 3 point match\n");

  std::vector<std::string> kept;
  for (auto& n : folder.names())
    if (n != "Nuvra.mat") kept.push_back(n);
  // ASSERT rather than EXPECT, because kept[0] is read next.
  ASSERT_EQ(kept.size(), 1u);
  // Nuvra_YYYYMMDD_hhmmss.mat
  EXPECT_EQ(kept[0].size(), std::string("Nuvra_20261216_220000.mat").size()) << kept[0];
  EXPECT_EQ(kept[0].rfind("Nuvra_2", 0), 0u);
  EXPECT_EQ(readWhole(folder.file(kept[0])), first);

  // Another new match at once: the second kept log must not be lost, even
  // within the same second.
  logGameStart(g);
  std::string second = log();
  startMatchLog(g);
  std::vector<std::string> contents;
  for (auto& n : folder.names())
    if (n != "Nuvra.mat") contents.push_back(readWhole(folder.file(n)));
  // Which of the two kept names sorts first is not fixed, so both lists are sorted and compared by
  // content.
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected{first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  EXPECT_TRUE(errorMessages().empty());
}

TEST_F(MatchLogTest, OffWritesNothingButResetsScores) {
  Session& g = logGame;
  // Turned off after the fixture has opened the log, so the empty file is there already and must
  // stay empty.
  g.storeMatches = 0;
  g.match.scores[1] = 2;
  startMatchLog(g);
  EXPECT_EQ(g.match.scores[1], 0);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Nuvra.mat"});
}

TEST_F(MatchLogTest, ResumedLogIsAppendedTo) {
  Session& g = logGame;
  startMatchLog(g);
  platform::closeFile(g.logFile);
  openMatchLog(g);
  // A log with a heading but no game resumes at 0, so the next game is number 1.
  EXPECT_EQ(g.match.logGameNumber, 0);
  logGameStart(g);
  EXPECT_EQ(log().rfind(" 3 point match\n\n Game 1 \n", 0), 0u) << log();
}

TEST(MatchLogFailures, UnusableFolderClearsOptionWithMessage) {
  TempFolder folder;
  // A folder where the log file should be: it can be neither opened nor
  // created.
  ASSERT_EQ(mkdir(folder.file("Nuvra.mat").c_str(), 0755), 0);
  Session& g = logGame;
  g.storeMatches = 1;
  openMatchLog(g);
  EXPECT_EQ(g.logFile, platform::InvalidFile);
  EXPECT_EQ(g.storeMatches, 0);
  ASSERT_EQ(errorMessages().size(), 1u);
  EXPECT_EQ(errorMessages()[0].text, u"Failed to open match file.");

  // The failed opening has cleared the option. It is set again so that startMatchLog gets as far
  // as its own message.
  g.storeMatches = 1;
  startMatchLog(g);
  EXPECT_EQ(g.storeMatches, 0);
  ASSERT_EQ(errorMessages().size(), 2u);
  EXPECT_EQ(errorMessages()[1].text, u"Failed to create match file.");
}

TEST(MatchLogFailures, NothingIsOpenedOrSaidWhileMatchesAreNotStored) {
  TempFolder folder;
  Session& g = logGame;
  g.storeMatches = 0;
  openMatchLog(g);
  EXPECT_EQ(g.logFile, platform::InvalidFile);
  EXPECT_TRUE(folder.names().empty());
  EXPECT_TRUE(errorMessages().empty());
  // Turned on later, the log is opened for appending.
  g.storeMatches = 1;
  reopenMatchLog(g);
  EXPECT_NE(g.logFile, platform::InvalidFile);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Nuvra.mat"});
  // No fixture closes the log here, so it is closed by hand before the temporary folder goes.
  platform::closeFile(g.logFile);
  g.logFile = platform::InvalidFile;
}

TEST_F(MatchLogTest, ControlCharactersInNamesKeepTheColumns) {
  Session& g = logGame;
  setName(0, u"Ro\nbo");
  setName(1, u"\x1b[2J\x7f");
  startMatchLog(g);
  logGameStart(g);
  // Each control character becomes one question mark, so both names still count 5 characters and
  // get 3 spaces. A line feed written as it is would break the heading in two.
  EXPECT_EQ(log(), " 3 point match\n\n Game 1 \n " + std::string(3, ' ') + "Ro?bo : 0" +
                       std::string(23, ' ') + std::string(3, ' ') + "?[2J? : 0 \n");
}

}  // namespace
