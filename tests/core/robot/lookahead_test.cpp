// Looking a roll or two ahead: the opponent's 21 rolls with their weights,
// the replies that end the game, and the exact bear-off chances.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/robot/bearoff.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/net/expert_net.h"
#include "core/robot/fast_board.h"
#include "core/robot/lookahead.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

using robot_test::makeEvaluator;

// With zero nets every position that goes on is worth an even chance, so
// the value a roll ahead counts exactly the rolls that do not finish.
TEST(Lookahead, WeighsTheOpponentsRollsAndTheirFinishingReplies) {
  int weights = 0;
  for (const Roll& r : AllRolls) {
    EXPECT_TRUE(r.d1 >= r.d2 && r.d2 >= 1 && r.d1 <= 6) << r.d1 << r.d2;
    EXPECT_EQ(r.weight, r.d1 == r.d2 ? 1 : 2);
    weights += r.weight;
  }
  EXPECT_EQ(weights, 36);

  auto zero = makeEvaluator();
  prepareNets(*zero);
  std::vector<FastBoard> scratch(MaxPlays);
  struct Case {
    int oppPoint;      // the opponent's last checker, on its own point
    double moverWins;  // the mover's winning chance a roll later
  };
  // From its 6 point the checker stays on 1-1, 2-1, 3-1, 4-1 and 3-2
  // (9 of 36); from its 2 point it always goes.
  const Case cases[] = {{6, 9.0 / 36.0 * 0.5}, {2, 0.0}};
  for (const Case& c : cases) {
    FastBoard after{};
    after.c[0][12] = 15;  // the mover has borne off none
    after.c[1][c.oppPoint - 1] = 1;
    double out[5];
    estimateTwoPly(Judge(*zero), after, false, scratch.data(), out);
    EXPECT_NEAR(out[Win], c.moverWins, 1e-12) << c.oppPoint;
    // The opponent has borne off 14: the mover can win no gammon, and with
    // none off it loses one whenever it loses.
    EXPECT_NEAR(out[WinGammon], 0.0, 1e-12) << c.oppPoint;
    EXPECT_NEAR(out[LoseGammon], 1.0 - c.moverWins, 1e-12) << c.oppPoint;
  }
  FastBoard won{};  // the mover has just borne off its last checker
  won.c[1][0] = 15;
  double out[5];
  estimateTwoPly(Judge(*zero), won, false, scratch.data(), out);
  EXPECT_EQ(out[Win], 1.0);
  EXPECT_EQ(out[WinGammon], 1.0);
}

// In a bear-off race the winning chance is the table's, whatever the
// nets say, and the gammons stay within it.
TEST(Lookahead, BearOffRacesTakeTheTablesWinningChance) {
  auto ev = makeEvaluator();
  for (int o = 0; o < NetOutputs; ++o) ev->raceNet.outputBias[o] = 3.0;  // every output near 0.95
  prepareNets(*ev);
  FastBoard b{};
  b.c[0][0] = 2;  // side 0 to roll: two checkers on its 1 point, a sure finish
  b.c[1][5] = 15;
  double out[5];
  estimateBoard(Judge(*ev), b, true, out);
  EXPECT_EQ(out[Win], 1.0);
  EXPECT_NEAR(out[Win], exactBearoffWin(b), 1e-6);
  EXPECT_EQ(out[LoseGammon], 0.0);
  estimateBoard(Judge(*ev), b, false, out);
  EXPECT_LT(out[Win], 0.99);
  // Not a bear-off race: the nets answer even with the table asked for.
  b.c[1][5] = 14;
  b.c[1][12] = 1;
  double withTable[5];
  estimateBoard(Judge(*ev), b, true, withTable);
  estimateBoard(Judge(*ev), b, false, out);
  EXPECT_EQ(withTable[Win], out[Win]);
}

// Two rolls ahead of a bear-off race in which both sides have borne off
// checkers (so no gammons), every value comes from the table, so the
// winning chance must come out as the table's own: the three levels and
// their turns of the board all line up. (The table plays each side for the
// fewest rolls rather than for the race, a few thousandths from the best
// winning chance; a board turned the wrong way is off by tenths.) With an Expert's net in the judge
// the mover's replies go through the small nets' short list; a race never
// asks the Expert's net, so the figure is the same.
TEST(Lookahead, TwoRollsAheadOfABearOffIsTheTable) {
  auto zero = makeEvaluator();
  prepareNets(*zero);
  auto expert = std::make_unique<ExpertNet>();
  std::memset(expert.get(), 0, sizeof *expert);
  std::vector<FastBoard> scratch(MaxPlays);
  struct Case {
    std::vector<std::pair<int, int>> mover, opponent;  // (point, checkers), each in its own numbering
  };
  const Case cases[] = {
      {{{6, 1}, {5, 1}, {4, 1}}, {{6, 2}, {3, 1}, {2, 1}}},
      {{{6, 1}}, {{6, 2}, {5, 2}}},
      {{{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}},          // the opponent always finishes first
      {{{6, 3}, {5, 2}, {1, 4}}, {{4, 3}, {3, 3}}},  // doubles and misses on both sides
  };
  for (const Case& c : cases) {
    FastBoard after{};
    int left[2] = {15, 15};
    for (auto [p, n] : c.mover) after.c[0][p - 1] = n, left[0] -= n;
    for (auto [p, n] : c.opponent) after.c[1][p - 1] = n, left[1] -= n;
    ASSERT_GT(left[0], 0);
    ASSERT_GT(left[1], 0);
    const double table = exactWinAfterPlay(after);
    for (const ExpertNet* x : {static_cast<const ExpertNet*>(nullptr), static_cast<const ExpertNet*>(expert.get())}) {
      double out[5];
      estimateThreePly(Judge(*zero, x), after, true, scratch.data(), out);
      EXPECT_NEAR(out[Win], table, 0.003) << c.mover.size() << " " << c.opponent.size();
      EXPECT_EQ(out[WinGammon], 0.0);
      EXPECT_EQ(out[LoseGammon], 0.0);
    }
  }
}

}  // namespace
