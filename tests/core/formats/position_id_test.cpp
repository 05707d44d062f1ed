// Position IDs: the published vectors, round trips, and IDs that must be
// refused without touching the position.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "common/core_fixtures.h"
#include "core/formats/position_id.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

TEST(PositionId, PublishedVectors) {
  Position start = startPosition(0);
  EXPECT_EQ(positionIdOf(start), "4HPwATDgc/ABMA");

  Position played = start;
  applyMove(played, 8, 3);
  applyMove(played, 6, 1);
  EXPECT_EQ(positionIdOf(played), "4HPwATCwZ/ABMA");

  // A third vector in circulation, "wefgA6DA5+ADYA", gives the player not on
  // roll sixteen checkers (own points 1, 6 (5), 8 (3), 13 (5), 24 and the
  // bar) and puts its point 1 on the other player's point 24; it needs 81
  // bits and is no position at all, so it is refused.
  Position p = emptyPosition(0);
  Position before = p;
  EXPECT_FALSE(parsePositionId("wefgA6DA5+ADYA", p));
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);

  // The same without the checker on its point 1: fifteen checkers. Side 0
  // is on roll: own point p is index p, the opponent's own point q is index
  // 25 - q.
  p.points[6] = 5;
  p.points[8] = 3;
  p.points[13] = 5;
  p.points[24] = 2;
  p.points[25 - 24] = -1;
  p.points[25 - 6] = -5;
  p.points[25 - 8] = -3;
  p.points[25 - 13] = -5;
  p.points[0] = -1;
  Position parsed = emptyPosition(0);
  ASSERT_TRUE(parsePositionId(positionIdOf(p), parsed));
  EXPECT_EQ(std::memcmp(parsed.points, p.points, sizeof p.points), 0);
  EXPECT_EQ(parsed.borneOff[0], 0);
  EXPECT_EQ(parsed.borneOff[1], 0);
}

TEST(PositionId, PlayerOnRollIsTheCallersSide) {
  // The start seen by side 1 puts side 1's checkers where side 0's stood.
  for (int side : {0, 1}) {
    Position pos;
    pos.side = side;
    ASSERT_TRUE(parsePositionId("4HPwATDgc/ABMA", pos));
    Position start = startPosition(side);
    EXPECT_EQ(std::memcmp(pos.points, start.points, sizeof pos.points), 0) << "side " << side;
    EXPECT_EQ(pos.side, side);
    EXPECT_EQ(pos.sign, side == 0 ? 1 : -1);
    EXPECT_EQ(pos.dice[0], 0);
    EXPECT_EQ(pos.cube, 0);
    EXPECT_EQ(pos.contactState, 9);
  }
}

TEST(PositionId, RandomPositionsSurviveTheRoundTripFromBothSides) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 500; ++trial) {
    Position pos = emptyPosition(0);
    setSideToMove(pos, trial % 2);
    // Scatter up to 15 checkers a side; a point holds only one side.
    for (int s = 0; s < 2; ++s) {
      int n = rng() % 16;
      int sg = s == 0 ? 1 : -1;
      for (int k = 0; k < n; ++k) {
        int i = 1 + rng() % 24;
        if (rng() % 8 == 0) i = s == 0 ? 25 : 0;
        if (sg * pos.points[i] < 0) continue;
        pos.points[i] = static_cast<std::int16_t>(pos.points[i] + sg);
      }
      int on = 0;
      for (int i = 0; i <= 25; ++i) on += sg * pos.points[i] > 0 ? sg * pos.points[i] : 0;
      pos.borneOff[s] = static_cast<std::int16_t>(15 - on);
    }
    std::string id = positionIdOf(pos);
    ASSERT_EQ(id.size(), 14u);
    Position back;
    back.side = pos.side;
    ASSERT_TRUE(parsePositionId(id, back)) << id;
    EXPECT_EQ(std::memcmp(back.points, pos.points, sizeof pos.points), 0) << id;
    EXPECT_EQ(back.borneOff[0], pos.borneOff[0]) << id;
    EXPECT_EQ(back.borneOff[1], pos.borneOff[1]) << id;
  }
}

TEST(PositionId, InvalidIdsAreRefusedAndLeaveThePosition) {
  const char* bad[] = {
      "",                 // empty
      "4HPwATDgc/ABM",    // 13 characters
      "4HPwATDgc/ABMAA",  // 15 characters
      "4HPwATDgc/AB=A",   // not in the alphabet
      "4HPwATDgc/AB A",   // space
      "//////////////",   // all ones: more than 15 checkers, no separators
      "AAAAAAAAAAAAAA",   // all zeros would be fine, but see below
      "4HPwATDgc/ABMB",   // a padding bit set
      "4HPwATDgc/ABM/",   // stray bits after the last separator
      "__PwATDgc/ABMA",   // URL-safe alphabet is not this one
  };
  for (const char* id : bad) {
    Position pos = startPosition(0);
    pos.dice[0] = 3;
    Position before = pos;
    bool ok = parsePositionId(id, pos);
    if (std::string(id) == "AAAAAAAAAAAAAA") {
      // Fifty separators and no checkers: both sides have borne off all.
      EXPECT_TRUE(ok);
      continue;
    }
    EXPECT_FALSE(ok) << id;
    EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0) << id;
  }

  // Both players on one point: 15 of the player not on roll on its own
  // point 1, and one of the player on roll on its own point 24, the same
  // point. Built bit by bit: 15 ones and 25 separators, then 23
  // separators, a one and the rest.
  bool bits[80] = {};
  int k = 0;
  for (int i = 0; i < 15; ++i) bits[k++] = true;
  k += 25;
  k += 23;
  bits[k++] = true;
  unsigned char bytes[10] = {};
  for (int i = 0; i < 80; ++i)
    if (bits[i]) bytes[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string id;
  unsigned acc = 0;
  int have = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    have += 8;
    while (have >= 6) {
      have -= 6;
      id += alphabet[(acc >> have) & 63];
    }
  }
  id += alphabet[(acc << (6 - have)) & 63];
  Position pos = startPosition(0);
  EXPECT_FALSE(parsePositionId(id, pos)) << id;
}

}  // namespace
