#include <gtest/gtest.h>

#include "common/core_fixtures.h"
#include "core/rules/flow.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

TEST(StartPosition, StandardAndNackgammonCounts) {
  Position std_, nack;
  setStartPosition(std_, false);
  setStartPosition(nack, true);
  const int standard[26] = {0, -2, 0, 0, 0, 0, 5, 0, 3, 0, 0, 0, -5,
                            5, 0,  0, 0, -3, 0, -5, 0, 0, 0, 0, 2, 0};
  const int nackgammon[26] = {0, -2, -2, 0, 0, 0, 4, 0, 3, 0, 0, 0, -4,
                              4, 0,  0,  0, -3, 0, -4, 0, 0, 0, 2, 2, 0};
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(std_.points[i], standard[i]) << i;
    EXPECT_EQ(nack.points[i], nackgammon[i]) << i;
  }
  EXPECT_EQ(std_.side, 1);
  EXPECT_EQ(std_.sign, -1);
  EXPECT_EQ(std_.barIndex, 0);
  EXPECT_EQ(std_.offIndex, 25);
  EXPECT_EQ(std_.pipDiff, NotComputed);
  EXPECT_EQ(std_.contactState, 9);
  EXPECT_EQ(std_.cube, 0);
}

struct LegalCase {
  const char* what;
  Position pos;
  int from, die;
  bool legal;
};

TEST(IsLegalMove, Table) {
  // Side 0 bearing off with checkers on 6 and 2 only.
  Position home = makePosition({{6, 1}, {2, 1}, {20, -2}}, 0);
  Position home2 = makePosition({{2, 1}, {20, -2}}, 0);
  Position outside = makePosition({{7, 1}, {2, 1}, {20, -2}}, 0);
  Position barred = makePosition({{25, 1}, {13, 2}, {22, -2}}, 0);
  Position barSide1 = makePosition({{0, -1}, {12, -2}, {3, 2}}, 1);
  Position blocked = makePosition({{13, 1}, {10, -2}, {9, -1}}, 0);
  const LegalCase cases[] = {
      {"exact bear-off from 6", home, 6, 6, true},
      {"5 from 6 moves to 1", home, 6, 5, true},
      {"6 from 2 while 6 is occupied", home, 2, 6, false},
      {"6 from 2 once 6 is empty", home2, 2, 6, true},
      {"checker on 7 forbids exact bear-off", outside, 2, 2, false},
      {"checker on 7 forbids larger-die bear-off", outside, 2, 6, false},
      {"bar checker enters with a 3 on 22 for side 0", barred, 25, 3, false},
      {"bar checker enters on 21", barred, 25, 4, true},
      {"no other move while on the bar", barred, 13, 1, false},
      {"side 1 enters on index die", barSide1, 0, -3, false},
      {"side 1 enters on open point", barSide1, 0, -4, true},
      {"two opposing checkers block", blocked, 13, 3, false},
      {"a blot does not block", blocked, 13, 4, true},
      {"no own checker on the point", blocked, 12, 1, false},
      {"index outside the board", blocked, 26, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isLegalMove(c.pos, c.from, c.die), c.legal) << c.what;
}

TEST(ApplyMove, HitSendsBlotToItsBarAndBearOffCounts) {
  Position pos = makePosition({{13, 2}, {9, -1}, {1, -2}}, 0);
  computePips(pos);
  applyMove(pos, 13, 4);
  EXPECT_EQ(pos.points[13], 1);
  EXPECT_EQ(pos.points[9], 1);
  EXPECT_EQ(pos.points[25], 0) << "side 1's bar is index 0, not 25";
  EXPECT_EQ(pos.points[0], -1);
  EXPECT_EQ(pos.pipDiff, NotComputed);

  Position side1 = makePosition({{0, -1}, {4, 1}}, 1);
  applyMove(side1, 0, -4);  // enters on index 4, hitting side 0's blot
  EXPECT_EQ(side1.points[4], -1);
  EXPECT_EQ(side1.points[25], 1);

  Position off = makePosition({{3, 1}, {20, -1}}, 0);
  applyMove(off, 3, 5);
  EXPECT_EQ(off.borneOff[0], 15);
  EXPECT_EQ(off.points[3], 0);
}

TEST(ComputePips, StartAndTrailing) {
  Position start;
  setStartPosition(start, false);
  EXPECT_EQ(computePips(start), 0.0f);
  EXPECT_EQ(start.pipsSide0, 167);
  EXPECT_EQ(start.pipsSide1, -167);

  // Side 0 at 100 pips, side 1 at 80.
  // Side 0: 5 x 20 = 100 pips; side 1: 4 x (25 - 5) = 80 pips.
  Position a = makePosition({{20, 5}, {5, -4}}, 0);
  EXPECT_FLOAT_EQ(computePips(a), 25.0f);
  // Side 0: 5 x 16 = 80 pips; side 1: 5 x 20 = 100 pips.
  Position b = makePosition({{16, 5}, {5, -5}}, 0);
  EXPECT_FLOAT_EQ(computePips(b), -25.0f);
}

TEST(HasContact, StartAndRace) {
  Position start;
  setStartPosition(start, false);
  EXPECT_TRUE(hasContact(start));
  Position race = makePosition({{6, 5}, {3, 10}, {7, -15}}, 0);
  EXPECT_FALSE(hasContact(race));
  Position bar = makePosition({{6, 5}, {25, 1}, {7, -15}}, 0);
  EXPECT_TRUE(hasContact(bar));
}

class CannotMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMatch(m);
    m.options.cubeInUse = 1;
    m.options.crawfordRule = 1;
  }
  // Plays moves on the current position, counting the steps as a human's
  // key moves do.
  void play(int from, int die) {
    applyMove(m.current, from, die);
    ++m.moveStep;
  }
  Match m;
};

TEST_F(CannotMoveTest, FirstDieBlockingTheSecondKeepsTheTurnOpen) {
  // Side 0 with 6-1: checker on 13 and on 8. Playing 8/2 with the 6 leaves
  // the 1 unplayable (1 is blocked by side 1's point), though 13/7 then
  // 7/6 would have used both.
  Position pos = makePosition({{13, 1}, {8, 1}, {1, -2}, {12, -2}, {5, -2}}, 0, 6, 1);
  setMoving(m, pos);
  EXPECT_FALSE(cannotMove(m, m.current));
  play(8, 6);
  // Now only the 1 remains: 13/12 blocked, 2/1 blocked.
  EXPECT_FALSE(isLegalMove(m.current, 13, 1));
  EXPECT_FALSE(isLegalMove(m.current, 2, 1));
  EXPECT_FALSE(cannotMove(m, m.current)) << "another play would use both dice";
}

TEST_F(CannotMoveTest, OnlyOneDiePlayableMustBeTheLarger) {
  // Side 0, one checker on 10, roll 6-1 with the 6 playable (10/4) and the
  // 1 playable (10/9), but no checker can play both: 4/3 is blocked, 9/3
  // is blocked.
  Position pos = makePosition({{10, 1}, {3, -2}, {20, -13}}, 0, 1, 6);
  setMoving(m, pos);
  // The dice are 1 then 6: playing the 1 first leaves the turn open.
  play(10, 1);
  EXPECT_FALSE(cannotMove(m, m.current));
  // Playing the 6 instead finishes the turn.
  setMoving(m, pos);
  m.current.dice[0] = pos.dice[1];
  m.current.dice[1] = pos.dice[0];
  play(10, 6);
  EXPECT_TRUE(cannotMove(m, m.current));
}

TEST_F(CannotMoveTest, DoubleEndsOnlyWhenNoChoiceUsesMoreDice) {
  // Side 0 rolls 3-3: the checker on 10 runs 10/7/4/1 and the one on 6
  // is blocked (3 is side 1's point). Three dice are the most anyone can
  // use, and once they are used the turn is over.
  Position pos = makePosition({{10, 1}, {6, 1}, {3, -2}, {20, -13}}, 0, 3, 3);
  setMoving(m, pos);
  play(10, 3);
  EXPECT_FALSE(cannotMove(m, m.current));
  play(7, 3);
  play(4, 3);
  EXPECT_TRUE(cannotMove(m, m.current));

  // A position reached after one move of 3-3 in which nothing can move,
  // although the turn start allowed three: the turn stays open (Undo is
  // needed), as it does for the two dice of other rolls.
  Position stuck = makePosition({{7, 1}, {6, 1}, {4, -2}, {3, -2}, {20, -11}}, 0, 3, 3);
  Position start = makePosition({{10, 1}, {6, 1}, {3, -2}, {20, -13}}, 0, 3, 3);
  EXPECT_FALSE(cannotMoveAt(start, stuck, 1));
  EXPECT_FALSE(cannotMoveAt(start, stuck, 2));
  EXPECT_TRUE(cannotMoveAt(start, stuck, 3));
}

TEST_F(CannotMoveTest, StepDoneOrGameWon) {
  Position pos = makePosition({{13, 2}, {20, -2}}, 0, 3, 1);
  setMoving(m, pos);
  m.moveStep = MoveStepDone;
  EXPECT_TRUE(cannotMove(m, m.current));
  Position won = makePosition({{20, -2}}, 0, 3, 1);
  setMoving(m, won);
  EXPECT_TRUE(cannotMove(m, m.current));
}

TEST_F(CannotMoveTest, BarCheckerDecidesAlone) {
  // Side 1 on the bar; entry points 1..6 for side 1 are indices 1..6.
  Position blocked = makePosition({{0, -1}, {3, 2}, {5, 2}, {20, -14}}, 1, 3, 5);
  setMoving(m, blocked);
  EXPECT_TRUE(cannotMove(m, m.current));
  Position open = makePosition({{0, -1}, {3, 2}, {20, -14}}, 1, 3, 5);
  setMoving(m, open);
  EXPECT_FALSE(cannotMove(m, m.current));
}

TEST_F(CannotMoveTest, RowWalkAndNearest) {
  // Side 0 with 3-1: checkers on 24 and 13.
  Position pos = makePosition({{24, 1}, {13, 1}, {1, -2}}, 0, 3, 1);
  setMoving(m, pos);
  EXPECT_EQ(nextMovableInRow(m, 24, 1), 13);
  // From 13 upwards the walk reaches 24 and examines it.
  EXPECT_EQ(nextMovableInRow(m, 13, 1), 24);
  // Walking down from point 1 examines 0, 12, 11, ... and finds nothing.
  EXPECT_EQ(nextMovableInRow(m, 1, 0), NoPoint);
  EXPECT_EQ(nearestMovable(m, 14), 13);

  Position none = makePosition({{24, 1}, {21, -2}, {23, -2}}, 0, 3, 1);
  setMoving(m, none);
  EXPECT_EQ(nearestMovable(m, 10), NoPoint);

  Position bar = makePosition({{25, 1}, {13, 1}}, 0, 3, 1);
  setMoving(m, bar);
  EXPECT_EQ(nextMovableInRow(m, 13, 1), 0);
  EXPECT_EQ(nearestMovable(m, 13), 0);
}

}  // namespace
