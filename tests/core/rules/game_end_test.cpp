// What a game's end is worth and the texts of the score and pip reports,
// worked out on a bare match.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/core_fixtures.h"
#include "core/rules/flow.h"
#include "core/rules/game_end.h"
#include "common/layers.h"

namespace {

// Money play with the cube and the Crawford rule; "Nuvra" is side 0 and
// "User" side 1.
class GameEndOnAMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    initMatch(m);
    m.options.cubeInUse = 1;
    m.options.crawfordRule = 1;
    setName(0, u"Nuvra");
    setName(1, u"User");
  }
  void setName(int side, const char16_t* name) {
    int i = 0;
    for (; name[i]; ++i) m.options.name[side][i] = name[i];
    m.options.name[side][i] = 0;
  }
  Match m;
};

struct PointsCase {
  const char* what;
  Position pos;
  int cube;
  int winner;
  bool byPass;
  int matchLength;
  bool jacoby;
  int expected;
};

TEST_F(GameEndOnAMatch, PointsWonTable) {
  // Side 1 has borne off all; side 0 none, with a checker on 20 (side 1's
  // home board) or with every checker below 19.
  Position bg1 = makePosition({{20, 1}, {5, 14}}, 0);
  Position gammon1 = makePosition({{18, 1}, {5, 14}}, 0);
  Position barBg1 = makePosition({{25, 1}, {5, 14}}, 0);
  Position single1 = makePosition({{5, 3}}, 0);
  // Side 0 has won; side 1 none off, with a checker on its bar.
  Position bg0 = makePosition({{0, -1}, {20, -14}}, 1);
  Position gammon0 = makePosition({{7, -1}, {20, -14}}, 1);
  const PointsCase cases[] = {
      {"backgammon x cube", bg1, 2, 1, false, 0, false, 6},
      {"checker on the loser's bar is a backgammon", barBg1, 0, 1, false, 0, false, 3},
      {"gammon x cube", gammon1, -4, 1, false, 0, false, 8},
      {"single", single1, 0, 1, false, 0, false, 1},
      {"side 0 wins a backgammon", bg0, 0, 0, false, 0, false, 3},
      {"side 0 wins a gammon", gammon0, 0, 0, false, 0, false, 2},
      {"a pass counts the cube before the double", gammon1, 2, 1, true, 0, false, 2},
      {"Jacoby: gammon with the cube centred counts 1", gammon1, 0, 1, false, 0, true, 1},
      {"Jacoby: gammon with the cube at 2 counts 4", gammon1, 2, 1, false, 0, true, 4},
      {"no Jacoby in a match", gammon1, 0, 1, false, 5, true, 2},
  };
  for (const auto& c : cases) {
    m.current = c.pos;
    m.current.cube = c.cube;
    m.matchLength = static_cast<std::int16_t>(c.matchLength);
    m.options.jacobyRule = c.jacoby;
    EXPECT_EQ(pointsWon(m, c.winner, c.byPass), c.expected) << c.what;
  }
}

TEST_F(GameEndOnAMatch, ScoresReport) {
  struct Case {
    int matchLength;
    bool cube, crawfordRule, crawfordGame, jacoby;
    const char* text;
  };
  const Case cases[] = {
      {5, false, true, false, false, "User: 2  Nuvra: 1\nMatch to 5 points."},
      {5, true, true, false, false,
       "User: 2  Nuvra: 1\nMatch to 5 points.\nDoubling cube in use.\nCrawford Rule in use."},
      {5, true, true, true, false,
       "User: 2  Nuvra: 1\nMatch to 5 points.\nDoubling cube in use.\nCrawford Rule in use."
       "\nCrawford game.\nNo doubling for 1 game"},
      {5, true, false, false, false,
       "User: 2  Nuvra: 1\nMatch to 5 points.\nDoubling cube in use.\nNo Crawford Rule."},
      {0, true, false, false, true, "User: 2  Nuvra: 1\nMoney game.\nJacoby Rule in use."},
      {0, true, false, false, false, "User: 2  Nuvra: 1\nMoney game.\nNo Jacoby Rule."},
      {0, false, false, false, true, "User: 2  Nuvra: 1\nMoney game."},
  };
  m.scores[1] = 2;
  m.scores[0] = 1;
  for (const auto& c : cases) {
    m.matchLength = static_cast<std::int16_t>(c.matchLength);
    m.options.cubeInUse = c.cube;
    m.options.crawfordRule = c.crawfordRule;
    m.crawfordGame = c.crawfordGame;
    m.options.jacobyRule = c.jacoby;
    EXPECT_EQ(scoresText(m), c.text);
  }
}

TEST_F(GameEndOnAMatch, PipCountReport) {
  struct Case {
    Position pos;
    const char* text;
  };
  const Case cases[] = {
      // 167 each.
      {[] { Position p; setStartPosition(p, false); return p; }(),
       "User: 167  Nuvra: 167\nThe race is even."},
      // Side 0 100 pips, side 1 80.
      {makePosition({{20, 5}, {5, -4}}, 0), "User: 80  Nuvra: 100\nNuvra trails by 25.0%."},
      {makePosition({{16, 5}, {5, -5}}, 0), "User: 100  Nuvra: 80\nUser trails by 25.0%."},
      // 101 against 80 is 26.25 per cent, cut (not rounded) to 26.2.
      {makePosition({{20, 5}, {1, 1}, {5, -4}}, 0), "User: 80  Nuvra: 101\nNuvra trails by 26.2%."},
  };
  for (const auto& c : cases) {
    m.current = c.pos;
    EXPECT_EQ(pipCountText(m), c.text);
  }
}

}  // namespace
