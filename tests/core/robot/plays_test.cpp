// The plays of a roll: a table of positions whose plays are known by hand,
// and a comparison of the game's rules with the self-play generator (two
// separate implementations) over many positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/core_fixtures.h"
#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "core/formats/position_id.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

// Compares lists of legal plays by the positions they end in, turned into sets of position ids, so
// neither the order of the results nor the order of moves within a play matters. Expected ids come
// either from hand-written plays carried out move by move, or from running the second generator on
// the same position and roll. Compact boards are first converted back to a Position, so both sides
// of a comparison get their ids from the same function.
struct Checkers {
  int index;
  int count;  // positive: side 0, negative: side 1
};

// Reads only the first n entries, since callers pass buffers larger than the result. Equal results
// merge into one id, so a caller that cares about duplicates must check n as well.
std::set<std::string> idsOf(const Position* ps, int n) {
  std::set<std::string> ids;
  for (int i = 0; i < n; ++i) ids.insert(positionIdOf(ps[i]));
  return ids;
}

// The die is the face used, not the point reached: {13, 6} takes a checker from 13 to 7. For side
// 0 a checker on the bar starts from 25.
struct Move {
  int from, die;
};

// One order of moves is enough for each distinct result. An empty list of plays means that the
// roll is blocked.
struct PlaysCase {
  const char* name;
  std::vector<Checkers> checkers;
  int d1, d2;
  std::vector<std::vector<Move>> plays;  // every expected play
};

TEST(Plays, HandCountedPositions) {
  const std::vector<PlaysCase> cases = {
      {"either die but not both: the larger is played",
       {{13, 1}, {2, -2}, {20, -13}}, 6, 5, {{{13, 6}}}},
      {"only the smaller die can be played",
       {{13, 1}, {7, -2}, {2, -2}, {20, -11}}, 6, 5, {{{13, 5}}}},
      {"the bar checker can enter only with the 1",
       {{25, 1}, {10, 1}, {19, -2}, {1, -13}}, 6, 1, {{{25, 1}, {24, 6}}, {{25, 1}, {10, 6}}}},
      {"bearing off: exact, then from the highest point with a larger die",
       {{6, 1}, {2, 1}, {20, -15}}, 6, 5, {{{6, 6}, {2, 5}}, {{6, 5}, {2, 6}}}},
      {"a double shared between two checkers",
       {{24, 1}, {13, 1}, {1, -15}},
       2, 2,
       {{{24, 2}, {22, 2}, {20, 2}, {18, 2}},
        {{24, 2}, {22, 2}, {20, 2}, {13, 2}},
        {{24, 2}, {22, 2}, {13, 2}, {11, 2}},
        {{24, 2}, {13, 2}, {11, 2}, {9, 2}},
        {{13, 2}, {11, 2}, {9, 2}, {7, 2}}}},
      {"a double of which only three moves fit",
       {{10, 1}, {2, -2}, {20, -13}}, 2, 2, {{{10, 2}, {8, 2}, {6, 2}}}},
      {"bearing off the last checker ends the play, though a hit would use both dice",
       {{2, 1}, {1, -1}, {20, -14}}, 4, 1, {{{2, 4}}, {{2, 1}, {1, 4}}}},
      {"no play at all", {{25, 1}, {19, -2}, {20, -2}, {21, -2}, {22, -2}, {23, -2}, {24, -2}, {1, -3}}, 6, 3, {}},
  };
  for (const PlaysCase& c : cases) {
    Position pos = makePosition(c.checkers, 0, c.d1, c.d2);
    std::set<std::string> want;
    // Each play restarts from the same position, and every move must be legal where it is made, so
    // a slip in the table fails here rather than as a puzzling difference between sets.
    for (const auto& play : c.plays) {
      Position after = pos;
      for (const Move& m : play) {
        ASSERT_TRUE(isLegalMove(after, m.from, m.die)) << c.name;
        applyMove(after, m.from, m.die);
      }
      want.insert(positionIdOf(after));
    }
    std::vector<Position> out(MaxLegalPlays);
    int n = legalResults(pos, out.data());
    EXPECT_EQ(idsOf(out.data(), n), want) << c.name;
    // The set comparison hides a result listed twice; only the count shows it.
    EXPECT_EQ(n, static_cast<int>(want.size())) << c.name << ": results are distinct";
  }
}

TEST(Plays, OpeningThreeOne) {
  // The opening 3-1 has sixteen distinct results.
  Position start;
  setStartPosition(start, false);
  setSideToMove(start, 0);
  // Dice carry the mover's sign, which is positive for side 0, so the bare faces will do.
  start.dice[0] = 3;
  start.dice[1] = 1;
  std::vector<Position> out(MaxLegalPlays);
  int n = legalResults(start, out.data());
  std::set<std::string> ids = idsOf(out.data(), n);
  EXPECT_EQ(n, 16);
  EXPECT_TRUE(ids.count("4HPwATCwZ/ABMA")) << "8/5 6/5";
}

// The compact board's generator (training and the look-ahead's replies)
// against the game's own, result for result.
std::set<std::string> viaCompactBoard(const Position& pos, int d1, int d2) {
  std::vector<FastBoard> fast(MaxPlays);
  FastBoard b;
  boardFromPosition(pos, b);
  // The generator takes plain faces, while the game's rules read signed dice from the position.
  const int m = generatePlays(b, d1, d2, fast.data());
  std::set<std::string> ids;
  for (int i = 0; i < m; ++i) {
    Position q;
    positionFromBoard(fast[i], pos.side, q);
    ids.insert(positionIdOf(q));
  }
  return ids;
}

// Works on a copy because the roll has to be written into the position, with the mover's sign,
// before legalResults can read it.
std::set<std::string> viaGameRules(const Position& pos, int d1, int d2) {
  std::vector<Position> out(MaxLegalPlays);
  Position p = pos;
  p.dice[0] = d1 * pos.sign;
  p.dice[1] = d2 * pos.sign;
  const int n = legalResults(p, out.data());
  std::set<std::string> ids = idsOf(out.data(), n);
  if (n == 0) ids.insert(positionIdOf(pos));  // the generator answers "no move" with the position itself
  return ids;
}

// The positions where the rules are most easily got wrong, each with every
// roll in both orders and for both sides to move.
TEST(Plays, CompactBoardGeneratorAgreesOnEveryRollOfHardPositions) {
  struct Case {
    const char* name;
    std::vector<Checkers> checkers;  // seen from side 0; mirrored for side 1
  };
  const Case cases[] = {
      {"start", {{24, 2}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}}},
      {"one on the bar against a five-point board",
       {{25, 1}, {13, 14}, {1, -3}, {2, -2}, {3, -2}, {4, -2}, {5, -2}, {12, -4}}},
      {"two on the bar, three points open",
       {{25, 2}, {6, 13}, {1, -2}, {2, -2}, {3, -2}, {12, -9}}},
      {"a six-prime ahead", {{24, 2}, {13, 13}, {18, -2}, {17, -2}, {16, -2}, {15, -2}, {14, -2}, {19, -3}, {12, -2}}},
      {"only one die can be played", {{20, 1}, {13, 14}, {14, -2}, {15, -2}, {16, -2}, {18, -2}, {19, -3}, {1, -4}}},
      {"bearing off with gaps", {{6, 1}, {4, 2}, {1, 3}, {19, -15}}},
      {"bearing off from below the dice", {{3, 2}, {2, 1}, {1, 1}, {24, -15}}},
      {"last checker outside", {{7, 1}, {6, 4}, {5, 5}, {2, 5}, {19, -15}}},
      {"contact in the home board", {{6, 3}, {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, -1}, {25, 0}, {24, -14}}},
  };
  int compared = 0;
  for (const Case& c : cases) {
    for (int side = 0; side < 2; ++side) {
      std::vector<Checkers> seen = c.checkers;
      if (side == 1)
        for (Checkers& k : seen) {
          // Turns the board round: 24 becomes 1 and side 0's bar, 25, becomes side 1's bar, 0.
          // With the signs flipped as well, {24, 2} becomes {1, -2}, and the start position maps
          // onto itself.
          k.index = 25 - k.index;
          k.count = -k.count;
        }
      std::vector<std::pair<int, int>> counts;
      for (const Checkers& k : seen) counts.push_back({k.index, k.count});
      // No dice are set here; viaGameRules writes each roll into its own copy.
      const Position pos = makePosition(counts, side);
      for (int d1 = 1; d1 <= 6; ++d1)
        for (int d2 = 1; d2 <= 6; ++d2) {
          ASSERT_EQ(viaCompactBoard(pos, d1, d2), viaGameRules(pos, d1, d2))
              << c.name << ", side " << side << ", " << d1 << "-" << d2;
          ++compared;
        }
    }
  }
  // Nine positions, two sides and 36 ordered rolls make 648 comparisons. The 9 must follow the
  // table when a case is added or removed.
  EXPECT_EQ(compared, 9 * 2 * 36);
}

// The game's rules and the self-play generator agree on every result set,
// for both sides to move, over positions from random games.
TEST(Plays, GameRulesAndSelfPlayGeneratorAgree) {
  // The fixed seed replays the same games on every run, so a failure can be reproduced.
  std::mt19937 rng(11);
  std::vector<Position> out(MaxLegalPlays);
  std::vector<FastBoard> fast(MaxPlays);
  int positions = 0;
  for (int game = 0; game < 30; ++game) {
    Position pos;
    setStartPosition(pos, false);
    // Even games start with side 0 and odd ones with side 1.
    setSideToMove(pos, game % 2);
    // A game ends when either side has borne off all 15; the limit of 300 rolls bounds one that
    // drags on.
    for (int ply = 0; ply < 300 && pos.borneOff[0] < 15 && pos.borneOff[1] < 15; ++ply) {
      int d1 = 1 + rng() % 6, d2 = 1 + rng() % 6;
      pos.dice[0] = d1 * pos.sign;
      pos.dice[1] = d2 * pos.sign;
      int n = legalResults(pos, out.data());
      FastBoard b;
      boardFromPosition(pos, b);
      int m = generatePlays(b, d1, d2, fast.data());
      std::set<std::string> viaRules = idsOf(out.data(), n);
      std::set<std::string> viaFast;
      for (int i = 0; i < m; ++i) {
        Position q;
        positionFromBoard(fast[i], pos.side, q);
        viaFast.insert(positionIdOf(q));
      }
      if (n == 0) viaRules.insert(positionIdOf(pos));  // the generator answers "no move" with the position itself
      ASSERT_EQ(viaRules, viaFast) << positionIdOf(pos) << " " << d1 << "-" << d2 << " side " << pos.side;
      ++positions;
      // Any legal result may be chosen, good or bad, which leads to positions that sensible play
      // would seldom reach. A blocked roll leaves the board as it was, and the turn still passes.
      Position next = n > 0 ? out[rng() % n] : pos;
      copyPositionForSide(pos, next);
      setSideToMove(pos, 1 - pos.side);
    }
  }
  // Guards against games that stop early and leave little compared: 30 games must average more
  // than 33 rolls each.
  EXPECT_GT(positions, 1000);
}

}  // namespace
