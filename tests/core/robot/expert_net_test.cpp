// The Expert's own contact net: the shots it counts, its inputs seen from
// either side, its probabilities, its weight file and how it is loaded and
// used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "core/robot/fast_board.h"
#include "core/robot/lookahead.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/net/expert_net.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

using robot_test::makeEvaluator;

// Weights uniform in [-r, r], every one of them.
std::unique_ptr<ExpertNet> randomExpert(unsigned seed, float r = 0.3f) {
  auto net = std::make_unique<ExpertNet>();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-r, r);
  auto* w = reinterpret_cast<float*>(net.get());
  for (std::size_t i = 0; i < sizeof(ExpertNet) / sizeof(float); ++i) w[i] = u(rng);
  return net;
}

// Positions from random games on the compact board, side 0 to roll.
std::vector<FastBoard> randomBoards(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<FastBoard> out, plays(MaxPlays);
  while (static_cast<int>(out.size()) < count) {
    FastBoard b;
    fastStartBoard(b);
    for (int ply = 0; ply < 300 && static_cast<int>(out.size()) < count; ++ply) {
      out.push_back(b);
      const int n = generatePlays(b, 1 + rng() % 6, 1 + rng() % 6, plays.data());
      b = plays[rng() % n];
      if (borneOffOf(b, 0) == 15) break;
      swapSides(b);
    }
  }
  return out;
}

// Side 1 has two checkers `distance` pips behind a blot of side 0 on side
// 0's 20 point (side 1's 5 point); `blocks` are side 0's points made with
// two checkers each; everything else sits where it can neither hit nor be
// hit.
FastBoard shotBoard(int distance, std::vector<int> blocks) {
  FastBoard b{};
  b.c[0][20 - 1] = 1;
  int left = 14;
  for (int p : blocks) {
    b.c[0][p - 1] = 2;
    left -= 2;
  }
  b.c[0][0] += left;              // side 0's 1 point: behind the hitters
  b.c[1][5 + distance - 1] = 2;
  b.c[1][0] = 13;                 // side 1's 1 point: they move no further
  return b;
}

TEST(ExpertNet, CountsTheRollsThatHitABlot) {
  struct Case {
    const char* what;
    int distance;
    std::vector<int> blocks;  // side 0's made points
    int rolls;                // of 36
  };
  const Case cases[] = {
      {"one pip: any 1", 1, {}, 11},
      {"four pips: a 4, 3-1, 2-2, 1-1", 4, {}, 15},
      // Side 0's 18 point is two pips in front of the hitters: 2-2 and 1-1
      // must stop there, 3-1 goes round it.
      {"four pips past a made point", 4, {18}, 13},
      {"six pips: a 6, 5-1, 4-2, 3-3, 2-2", 6, {}, 17},
      {"eight pips: 6-2, 5-3, 4-4, 2-2", 8, {}, 6},
      {"twelve pips: 6-6, 4-4, 3-3", 12, {}, 3},
      // 6-6 stops 6 pips on (side 0's 14 point), 4-4 at 4 and 8 (its 12
      // and 16), 3-3 at 3, 6 and 9 (its 11, 14 and 17).
      {"twelve pips, all stops closed", 12, {14, 12}, 0},
      {"twelve pips, 4-4 still through", 12, {14}, 1},
  };
  for (const Case& c : cases) {
    const FastBoard b = shotBoard(c.distance, c.blocks);
    EXPECT_NEAR(shotChance(b, 0), c.rolls / 36.0, 1e-12) << c.what;
    EXPECT_EQ(shotChance(b, 1), 0.0) << c.what << ": side 1 leaves no blot";
  }
}

// Beyond the chance of a hit: how many rolls can hit either of two blots,
// and how far a hit sets the victim back on average (a blot on the
// hitter's point t loses t pips; a roll that can hit both takes the
// costlier).
TEST(ExpertNet, WeighsWhatAHitCosts) {
  // Side 0's blots on its 20 point (the hitter's 5) and, in the second
  // case, its 22 point (the hitter's 3); two hitters 4 pips from the first.
  FastBoard one = shotBoard(4, {});
  FastBoard two = one;
  two.c[0][22 - 1] = 1;
  two.c[0][0] -= 1;
  const struct {
    const char* what;
    FastBoard board;
    int hit, hitTwo, pipsTimes36;
  } cases[] = {
      {"one blot: 15 rolls, 5 pips each", one, 15, 0, 15 * 5},
      // 6 pips from the second blot: 17 rolls; 6-4, 4-2 and 2-2 reach both.
      {"two blots", two, 27, 5, 15 * 5 + 12 * 3},
  };
  for (const auto& c : cases) {
    const ShotRisk r = shotRisk(c.board, 0);
    EXPECT_NEAR(r.chance, c.hit / 36.0, 1e-12) << c.what;
    EXPECT_NEAR(r.doubleChance, c.hitTwo / 36.0, 1e-12) << c.what;
    EXPECT_NEAR(r.pipLoss, c.pipsTimes36 / 36.0, 1e-12) << c.what;
    EXPECT_EQ(r.chance, shotChance(c.board, 0)) << c.what;
  }
}

// Escapes: the rolls that carry side 0's checker on its 22 point past the
// farthest point side 1 holds within 12 pips in front of it; containment
// is the fewest escapes from any point of 15 to 24 or the bar. Side 1's
// other checkers are off, out of the way.
TEST(ExpertNet, CountsTheRollsThatEscape) {
  const struct {
    const char* what;
    std::vector<int> held;  // side 0's points held by side 1
    int escapes;            // of 36, from side 0's 22 point
    int contained;          // the least of 36 from 15..25
  } cases[] = {
      {"nothing in front", {}, 36, 36},
      // From the bar, 4 pips before the point: 3-1, 2-1, 1-1, 2-2 and 4-4
      // stop short or on it.
      {"one point a pip ahead: all but 1-1", {21}, 35, 29},
      // From the 23 point only 6-1 gets past (1, then 7), from the 24 6-2,
      // from the bar 6-3.
      {"five points in a row, the sixth open: the 11 rolls with a 6", {21, 20, 19, 18, 17}, 11, 2},
      {"a full prime", {21, 20, 19, 18, 17, 16}, 0, 0},
      // Past 12 pips only 5-5 gets there with its stops open (10 and 15).
      {"one point 12 pips ahead", {10}, 1, 1},
  };
  for (const auto& c : cases) {
    FastBoard b{};
    b.c[0][22 - 1] = 1;
    b.c[0][0] = 14;
    for (int q : c.held) b.c[1][24 - q] = 2;  // side 1's point 25 - q
    EXPECT_NEAR(escapeChance(b, 0, 22), c.escapes / 36.0, 1e-12) << c.what;
    EXPECT_NEAR(containment(b, 0), c.contained / 36.0, 1e-12) << c.what;
  }
}

// Side 0's checkers on its points (25 the bar) and side 1's, placed by side
// 0's numbering too (0 is side 1's bar); the checkers not given are off.
FastBoard boardOf(std::vector<std::pair<int, int>> mine, std::vector<std::pair<int, int>> theirs) {
  FastBoard b{};
  for (auto [p, n] : mine) b.c[0][p - 1] = static_cast<std::int8_t>(n);
  for (auto [q, n] : theirs) b.c[1][24 - q] = static_cast<std::int8_t>(n);
  return b;
}

// Side 0's timing and race counts, worked by hand: the points it cannot
// enter on, the pips to pass side 1's rearmost checker, the pips it can
// play keeping its points, and the rolls that make a new point on 1..7.
// Each also lands in its place among the inputs, and the board seen by the
// other side gives side 1 the same counts.
TEST(ExpertNet, CountsTimingRaceAndPointsToMake) {
  const struct {
    const char* what;
    FastBoard board;
    ContactCounts want;
  } cases[] = {
      // Side 1's rearmost checker is on side 0's 20 point: everything of
      // side 0 is past it. Three spares on each of the 2 and 3 points;
      // nothing stands behind the open points 4 to 7.
      {"no contact, nothing to make", boardOf({{3, 5}, {2, 5}, {1, 5}}, {{24, 2}, {20, 3}}), {2, 0, 9, 0}},
      // Side 1's rearmost is a blot on side 0's 3 point, so every checker
      // above it must reach the 2: 23 + 5 * 4 + 3 * 6 + 4 * 11. Spare: the
      // bar 24, the 6 point's three beyond two 15, the 8 and 13 points all
      // (21 + 48). New points: 6-4 on the 2, 5-3 on the 3 (hitting), 4-2
      // on the 4, 3-1 on the 5, 6-1 on the 7, and every double brings a
      // pair from the 6, 8 or 13 point.
      {"on the bar against a closed board",
       boardOf({{25, 1}, {13, 4}, {8, 3}, {6, 5}, {1, 2}}, {{3, 1}, {19, 2}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}}),
       {6, 105, 108, 16}},
      // The blot on the 5 point is covered from the 8 by any 3, by 2-1 and
      // by 1-1; 4-1, 5-2 and 6-3 make the 4, 3 and 2 points with the blot
      // and the builder.
      {"a blot made into a point", boardOf({{8, 1}, {5, 1}, {1, 13}}, {{24, 2}}), {1, 0, 11, 18}},
      // Side 1 holding the 6 and 7 points stops 2-1 and 1-1 on the way; its
      // rearmost checker on the 6 leaves the builder 3 pips to pass it.
      {"a blot to cover past held points", boardOf({{8, 1}, {5, 1}, {1, 13}}, {{24, 2}, {7, 2}, {6, 2}}),
       {1, 3, 11, 15}},
      // A checker of side 1 on its bar could hit anything: every checker
      // must be borne off. Nothing is left to make.
      {"all points 1 to 7 made, a checker of the other on the bar",
       boardOf({{13, 1}, {7, 2}, {6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}, {{0, 1}, {24, 2}}),
       {1, 69, 12, 0}},
      // Two checkers on the 9 point make the 7 to 3 points with 2-2 to 6-6;
      // 1-1 would need the 8 point, which side 1 holds.
      {"a pair stepping in with doubles", boardOf({{9, 2}, {1, 13}}, {{24, 2}, {8, 2}}), {1, 4, 16, 5}},
      // The anchor on the 20 point keeps two, its third is spare (19 pips);
      // the pair on the 18 point is not an anchor (34) and the 6 point has
      // eight spares (40). Only doubles from the 6 make a point.
      {"an anchor kept, its third checker spare", boardOf({{20, 3}, {18, 2}, {6, 10}}, {{12, 5}}), {0, 41, 93, 5}},
  };
  for (const auto& c : cases) {
    const ContactCounts got = contactCounts(c.board, 0);
    EXPECT_EQ(got.closedAgainst, c.want.closedAgainst) << c.what;
    EXPECT_EQ(got.pipsToPass, c.want.pipsToPass) << c.what;
    EXPECT_EQ(got.sparePips, c.want.sparePips) << c.what;
    EXPECT_EQ(got.pointRolls, c.want.pointRolls) << c.what;

    FastBoard seen = c.board;
    swapSides(seen);
    const ContactCounts other = contactCounts(seen, 1);
    EXPECT_EQ(std::memcmp(&other, &got, sizeof got), 0) << c.what << ": seen by the other side";

    ExpertPass pass;
    encodeExpertInputs(c.board, pass);
    const float* m = pass.inputs + ExpertPointInputs;
    const int closed = c.want.closedAgainst;
    EXPECT_FLOAT_EQ(m[18], closed * closed / 36.0f) << c.what << ": fails to enter";
    EXPECT_FLOAT_EQ(m[19], c.want.pipsToPass / 100.0f) << c.what;
    EXPECT_FLOAT_EQ(m[20], c.want.sparePips / 100.0f) << c.what;
    EXPECT_FLOAT_EQ(m[21], c.want.pointRolls / 36.0f) << c.what;
  }
}

// The counts above worked out plainly, point by point and roll by roll, as
// they are defined.
ContactCounts plainCounts(const FastBoard& b, int s) {
  auto mine = [&](int p) { return p >= 1 && p <= 25 ? static_cast<int>(b.c[s][p - 1]) : 0; };
  auto free = [&](int p) { return p > 24 || b.c[1 - s][24 - p] < 2; };
  ContactCounts c{};
  for (int p = 19; p <= 24; ++p) c.closedAgainst += !free(p);
  int r = 25;  // the other's rearmost checker on s's point r
  for (int q = 1; q <= 25; ++q)
    if (b.c[1 - s][q - 1] > 0) r = 25 - q;
  for (int p = r + 1; p <= 25; ++p) c.pipsToPass += mine(p) * (p - std::max(r - 1, 0));
  for (int p = 1; p <= 25; ++p) {
    const bool keep = mine(p) >= 2 && (p <= 7 || (p >= 19 && p <= 24));
    c.sparePips += (mine(p) - (keep ? 2 : 0)) * (p - 1);
  }
  for (int d1 = 1; d1 <= 6; ++d1)
    for (int d2 = 1; d2 <= 6; ++d2) {
      bool made = false;
      for (int t = 1; t <= 7; ++t) {
        if (mine(t) >= 2 || !free(t)) continue;
        // reach[k]: a checker k steps of d1 behind t, its stops free.
        bool reach[5] = {};
        for (int k = 1; k <= 4; ++k) {
          reach[k] = mine(t + k * d1) > 0;
          for (int j = 1; j < k; ++j) reach[k] = reach[k] && free(t + j * d1);
        }
        if (d1 != d2) {
          const bool one = mine(t + d1) > 0, other = mine(t + d2) > 0;
          const bool both = mine(t + d1 + d2) > 0 && (free(t + d1) || free(t + d2));
          made |= mine(t) == 1 ? one || other || both : one && other;
        } else if (mine(t) == 1) {
          made |= reach[1] || reach[2] || reach[3] || reach[4];
        } else {
          for (int k1 = 1; k1 <= 2; ++k1)
            for (int k2 = k1; k1 + k2 <= 4; ++k2)
              made |= reach[k1] && reach[k2] && (k1 != k2 || mine(t + k1 * d1) >= 2);
        }
      }
      c.pointRolls += made;
    }
  return c;
}

// The counts are taken eight points to a word and all targets at once; on
// positions from random games (hits and checkers on the bar among them)
// they agree with the plain count.
TEST(ExpertNet, ContactCountsAgreeWithAPlainCount) {
  for (const FastBoard& b : randomBoards(3000, 23))
    for (int s = 0; s < 2; ++s) {
      const ContactCounts got = contactCounts(b, s), want = plainCounts(b, s);
      ASSERT_EQ(got.closedAgainst, want.closedAgainst) << s;
      ASSERT_EQ(got.pipsToPass, want.pipsToPass) << s;
      ASSERT_EQ(got.sparePips, want.sparePips) << s;
      ASSERT_EQ(got.pointRolls, want.pointRolls) << s;
    }
}

// The same board seen by the other side swaps the two halves of the
// inputs: a measure worked out for the wrong side shows up here.
TEST(ExpertNet, InputsOfEitherSideAreMirrored) {
  for (const FastBoard& b : randomBoards(400, 5)) {
    FastBoard o = b;
    swapSides(o);
    ExpertPass p, q;
    encodeExpertInputs(b, p);
    encodeExpertInputs(o, q);
    for (int i = 0; i < ExpertSideInputs; ++i) {
      ASSERT_EQ(p.inputs[i], q.inputs[i + ExpertSideInputs]) << i;
      ASSERT_EQ(p.inputs[i + ExpertSideInputs], q.inputs[i]) << i;
    }
    for (int k = 0; k < p.activeCount; ++k) ASSERT_NE(p.inputs[p.active[k]], 0.0f);
    int nonZero = 0;
    for (float x : p.inputs) {
      ASSERT_TRUE(std::isfinite(x));
      nonZero += x != 0.0f;
    }
    ASSERT_EQ(nonZero, p.activeCount);
  }
}

TEST(ExpertNet, ProbabilitiesAreConsistentAndImpossibleGammonsGone) {
  const auto net = randomExpert(7, 2.0f);
  int withOff = 0;
  for (const FastBoard& b : randomBoards(2000, 9)) {
    double out[NetOutputs];
    evaluateExpert(*net, b, out);
    for (double v : out) ASSERT_TRUE(v >= 0.0 && v <= 1.0);
    ASSERT_LE(out[WinGammon], out[Win]);
    ASSERT_LE(out[WinBackgammon], out[WinGammon]);
    ASSERT_LE(out[LoseGammon], 1.0 - out[Win] + 1e-15);
    ASSERT_LE(out[LoseBackgammon], out[LoseGammon]);
    if (borneOffOf(b, 1) > 0) {
      ++withOff;
      ASSERT_EQ(out[WinGammon], 0.0);
    }
    if (borneOffOf(b, 0) > 0) {
      ASSERT_EQ(out[LoseGammon], 0.0);
    }
  }
  EXPECT_GT(withOff, 0) << "the sample reaches no bear-off";
}

TEST(ExpertNet, WeightFileRoundTripsAndRefusesWhatItCannotTrust) {
  const std::string dir = makeTempFolder("/tmp/nuvra-expert-net-");
  const std::string path = dir + "/" + expertWeightsName();
  const auto net = randomExpert(11);
  ASSERT_TRUE(writeExpertNet(*net, path));
  auto back = std::make_unique<ExpertNet>();
  ASSERT_TRUE(readExpertNet(*back, path));
  EXPECT_EQ(std::memcmp(back.get(), net.get(), sizeof(ExpertNet)), 0);
  const std::string good = readWhole(path);
  ASSERT_EQ(good.size(), ExpertFileBytes);

  auto nanAt = [&](std::size_t at) {
    std::string s = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(s.data() + at, &nan, sizeof nan);
    return s;
  };
  std::string otherTag = good, otherShape = good;
  otherTag[0] = 'N';
  otherShape[12] = static_cast<char>(otherShape[12] + 1);  // hidden units
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"another tag", otherTag},
      {"another shape", otherShape},
      {"a NaN among the first weights", nanAt(16)},
      {"a NaN in the last bias", nanAt(good.size() - 4)},
  };
  for (const Case& c : cases) {
    auto kept = std::make_unique<ExpertNet>(*net);
    EXPECT_FALSE(readExpertNet(*kept, c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(std::memcmp(kept.get(), net.get(), sizeof(ExpertNet)), 0) << c.what;
  }
  auto diverged = std::make_unique<ExpertNet>(*net);
  diverged->outputBias[2] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(writeExpertNet(*diverged, path));
  EXPECT_EQ(readWhole(path), good) << "a refused write leaves the file as it was";
  removeTree(dir);
}

// loadWeights takes expert.wt when it is there, fails on a damaged one
// and, without it, leaves the Expert on the two nets.
TEST(ExpertNet, LoadedBesideTheOtherWeights) {
  const std::string dir = makeTempFolder("/tmp/nuvra-expert-load-");
  const std::string shipped = weightsFolder();
  for (const char* name : {"race.wt", "contact.wt"})
    writeWhole(dir + "/" + name, readWhole(shipped + "/" + name));
  auto ev = makeEvaluator();
  EXPECT_TRUE(loadWeights(*ev, dir));
  EXPECT_EQ(ev->expertNet, nullptr);

  const auto net = randomExpert(3);
  ASSERT_TRUE(writeExpertNet(*net, dir + "/" + expertWeightsName()));
  EXPECT_TRUE(loadWeights(*ev, dir));
  ASSERT_NE(ev->expertNet, nullptr);
  EXPECT_EQ(std::memcmp(ev->expertNet.get(), net.get(), sizeof(ExpertNet)), 0);

  const std::string whole = readWhole(dir + "/" + expertWeightsName());
  writeWhole(dir + "/" + expertWeightsName(), whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(loadWeights(*ev, dir));
  removeTree(dir);
}

// With the Expert's net the look-ahead judges contact by it and races as
// before; without it, everything as before.
TEST(ExpertNet, JudgesContactOnlyWhenGiven) {
  auto ev = makeEvaluator();
  ASSERT_TRUE(loadWeights(*ev, weightsFolder()));
  const auto net = randomExpert(13);
  int contact = 0, races = 0;
  for (const FastBoard& b : randomBoards(600, 17)) {
    double withNet[NetOutputs], plain[NetOutputs], direct[NetOutputs];
    estimateBoard(Judge(*ev, net.get()), b, false, withNet);
    estimateBoard(Judge(*ev), b, false, plain);
    if (fastHasContact(b)) {
      ++contact;
      evaluateExpert(*net, b, direct);
      for (int o = 0; o < NetOutputs; ++o) ASSERT_EQ(withNet[o], direct[o]);
    } else {
      ++races;
      for (int o = 0; o < NetOutputs; ++o) ASSERT_EQ(withNet[o], plain[o]);
    }
  }
  EXPECT_GT(contact, 0);
  EXPECT_GT(races, 0);
}

}  // namespace
