// The evaluator: input encoding, forward pass, corrections, equity, noise
// and the weight files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/rules/random.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/position.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

using robot_test::makeEvaluator;

struct InputValue {
  int index;
  double value;
};

void expectInputs(const Evaluator& ev, const std::vector<InputValue>& expected) {
  std::vector<double> want(NetInputs, 0.0);
  for (const InputValue& iv : expected) want[iv.index] = iv.value;
  for (int j = 0; j < NetInputs; ++j)
    EXPECT_DOUBLE_EQ(ev.inputs[j], want[j]) << "input " << j;
}

TEST(EncodeInputs, StartingPositionSetsFourteenInputsFromEitherSide) {
  auto ev = makeEvaluator();
  Position pos;
  setStartPosition(pos, false);
  const std::vector<InputValue> expected = {
      {13, 0.75}, {6, 0.75},  {63, 0.75}, {70, 0.75}, {8, 0.5},
      {68, 0.5},  {109, 1.0}, {111, 1.0}, {116, 1.0}, {127, 1.0},
      {128, 1.0}, {139, 1.0}, {144, 1.0}, {146, 1.0}};
  for (int view : {0, 1}) {
    SCOPED_TRACE(view);
    encodeInputs(*ev, pos, view);
    expectInputs(*ev, expected);
  }
}

TEST(EncodeInputs, BarAndBorneOffCounts) {
  // Side 0 is the view side: its bar is index 25, the opponent's index 0.
  struct Case {
    const char* name;
    int ownBar, oppBar, ownOff, oppOff;
    std::vector<InputValue> expected;
  };
  const Case cases[] = {
      {"one own on the bar", 1, 0, 0, 0, {{100, 1.0}}},
      {"two own on the bar", 2, 0, 0, 0, {{25, 0.5}}},
      {"one opponent on the bar", 0, 1, 0, 0, {{101, 1.0}}},
      {"three opponent on the bar", 0, 3, 0, 0, {{0, 1.0 - 1.0 / 3}}},
      {"one own off", 0, 0, 1, 0, {{102, 1.0}}},
      {"all own off", 0, 0, 15, 0, {{26, 1.0 - 1.0 / 15}}},
      {"one opponent off", 0, 0, 0, 1, {{103, 1.0}}},
      {"all opponent off", 0, 0, 0, 15, {{27, 1.0 - 1.0 / 15}}},
  };
  auto ev = makeEvaluator();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Position pos = emptyPosition(0);
    pos.points[25] = static_cast<std::int16_t>(c.ownBar);
    pos.points[0] = static_cast<std::int16_t>(-c.oppBar);
    pos.borneOff[0] = static_cast<std::int16_t>(c.ownOff);
    pos.borneOff[1] = static_cast<std::int16_t>(c.oppOff);
    encodeInputs(*ev, pos, 0);
    expectInputs(*ev, c.expected);
    // The same position seen from side 1 swaps the roles of the two sides.
    Position mirrored = emptyPosition(1);
    mirrored.points[0] = static_cast<std::int16_t>(-c.ownBar);
    mirrored.points[25] = static_cast<std::int16_t>(c.oppBar);
    mirrored.borneOff[1] = static_cast<std::int16_t>(c.ownOff);
    mirrored.borneOff[0] = static_cast<std::int16_t>(c.oppOff);
    encodeInputs(*ev, mirrored, 1);
    expectInputs(*ev, c.expected);
  }
}

TEST(EncodeInputs, PointsAreNumberedFromTheViewSide) {
  auto ev = makeEvaluator();
  // Side 1 (negative counts) sees board index 25 - p as its own point p.
  Position pos = emptyPosition(1);
  pos.points[22] = -1;  // own point 3, a blot
  pos.points[5] = -4;   // own point 20
  pos.points[10] = 1;   // opponent blot on own point 15
  pos.points[24] = 3;   // opponent on own point 1
  encodeInputs(*ev, pos, 1);
  expectInputs(*ev, {{30, 1.0},
                     {20, 1.0 - 1.0 / 3},
                     {123, 1.0},
                     {90, 1.0},
                     {52, 0.5},
                     {128, 1.0}});
}

// The inputs written straight from their definition, one point at a time.
std::vector<double> referenceInputs(const Position& pos, int view) {
  std::vector<double> in(NetInputs, 0.0);
  const int opp = 1 - view;
  auto count = [&](int side, int index) {
    int c = pos.points[index];
    return side == 0 ? std::max(c, 0) : std::max(-c, 0);
  };
  auto onPoint = [](int n) { return 1.0 - 1.0 / (n - 1); };
  auto offPoint = [](int n) { return 1.0 - 1.0 / n; };
  for (int p = 1; p <= 24; ++p) {
    const int index = view == 0 ? p : 25 - p;
    const int own = count(view, index), theirs = count(opp, index);
    if (own >= 2) in[p] = onPoint(own), in[103 + p] = 1.0;
    if (own == 1) in[27 + p] = 1.0;
    if (theirs >= 2) in[51 + p] = onPoint(theirs), in[127 + p] = 1.0;
    if (theirs == 1) in[75 + p] = 1.0;
  }
  const int ownBar = count(view, view == 0 ? 25 : 0);
  const int oppBar = count(opp, opp == 0 ? 25 : 0);
  const int ownOff = std::max<int>(pos.borneOff[view], 0);
  const int oppOff = std::max<int>(pos.borneOff[opp], 0);
  if (oppBar >= 2) in[0] = offPoint(oppBar);
  if (ownBar >= 2) in[25] = offPoint(ownBar);
  if (ownOff >= 2) in[26] = offPoint(ownOff);
  if (oppOff >= 2) in[27] = offPoint(oppOff);
  in[100] = ownBar == 1, in[101] = oppBar == 1, in[102] = ownOff == 1, in[103] = oppOff == 1;
  return in;
}

// Boards no game reaches: more checkers on a point than the usual tables
// hold (15, 16, 31, 32, 40, 300), on the first and last points of each
// group of eight, crowded bars, more borne off than there are checkers.
std::vector<Position> oddBoards() {
  std::vector<Position> boards;
  const int counts[] = {15, 16, 31, 32, 40, 300};
  const int points[] = {1, 8, 9, 16, 17, 24};
  for (int k = 0; k < 6; ++k) {
    Position pos = emptyPosition(k % 2);
    pos.points[points[k]] = static_cast<std::int16_t>(counts[k]);
    pos.points[points[5 - k]] = static_cast<std::int16_t>(-counts[5 - k]);
    pos.points[12] = -3;
    pos.points[13] = 1;
    pos.points[25] = static_cast<std::int16_t>(k);
    pos.borneOff[1] = static_cast<std::int16_t>(counts[k]);
    boards.push_back(pos);
  }
  for (int bar : {15, 16, 20}) {
    Position pos = emptyPosition(0);
    pos.points[25] = static_cast<std::int16_t>(bar);
    pos.points[0] = static_cast<std::int16_t>(-bar - 1);
    pos.points[7] = 2;
    pos.points[18] = -2;
    pos.borneOff[0] = static_cast<std::int16_t>(bar - 5);
    boards.push_back(pos);
  }
  return boards;
}

TEST(EncodeInputs, MatchesTheDefinitionForAnyCounts) {
  std::vector<Position> boards = oddBoards();
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) boards.push_back(robot_test::randomPosition(rng));
  auto ev = makeEvaluator();
  for (std::size_t b = 0; b < boards.size(); ++b) {
    for (int view : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "board " << b << " view " << view);
      // Leftovers of an earlier evaluation must not survive.
      std::fill(std::begin(ev->inputs), std::end(ev->inputs), 42.0);
      encodeInputs(*ev, boards[b], view);
      const std::vector<double> want = referenceInputs(boards[b], view);
      for (int j = 0; j < NetInputs; ++j) ASSERT_EQ(ev->inputs[j], want[j]) << "input " << j;
    }
  }
}

// A reference forward pass written straight from the definition.
void referenceForward(const NeuralNet& net, const double* inputs, double* outputs) {
  double hidden[NetHidden];
  for (int h = 0; h < NetHidden; ++h) {
    double s = net.hiddenBias[h];
    for (int j = 0; j < NetInputs; ++j)
      if (inputs[j] > 0) s = net.hiddenWeights[h][j] * inputs[j] + s;
    hidden[h] = 1.0 / (1.0 + std::exp(-(s * static_cast<double>(0.1f))));
  }
  for (int o = 0; o < NetOutputs; ++o) {
    double s = net.outputBias[o];
    for (int h = 0; h < NetHidden; ++h)
      if (hidden[h] > 0) s = net.outputWeights[o][h] * hidden[h] + s;
    outputs[o] = 1.0 / (1.0 + std::exp(-s));
  }
}

TEST(RunNet, MatchesTheDefinitionAndSkipsZeroInputs) {
  auto ev = makeEvaluator();
  fillRandomWeights(ev->contactNet, 7);
  // Inputs 152..155 are never set: a poisoned weight there must not leak.
  for (int h = 0; h < NetHidden; ++h) ev->contactNet.hiddenWeights[h][153] = NAN;
  Position pos;
  setStartPosition(pos, false);
  pos.points[6] = 4;
  pos.points[3] = 1;
  encodeInputs(*ev, pos, 0);
  double expected[NetOutputs];
  referenceForward(ev->contactNet, ev->inputs, expected);
  runNet(*ev, ev->contactNet);
  for (int o = 0; o < NetOutputs; ++o) {
    EXPECT_NEAR(ev->outputs[o], expected[o], 1e-14) << o;
    EXPECT_EQ(ev->outputs[o], sigmoid(ev->outputSum[o] * ev->outputScale)) << o;
  }
  for (int h = 0; h < NetHidden; ++h)
    EXPECT_EQ(ev->hidden[h], sigmoid(ev->hiddenSum[h] * ev->hiddenScale)) << h;
}

TEST(RunNet, HiddenScaleIsTheWidenedSinglePrecisionTenth) {
  auto ev = makeEvaluator();
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ev->hiddenScale), 0x3FB99999A0000000ull);
  EXPECT_EQ(ev->outputScale, 1.0);
  EXPECT_EQ(ev->noise, 0);
}

// Distance from the exact logistic in units in the last place of the
// exact value (long double is exact enough to judge a double by).
double ulpsFromLogistic(double x) {
  const long double exact = 1.0L / (1.0L + std::exp(-static_cast<long double>(x)));
  const double nearest = static_cast<double>(exact);
  const double ulp = std::nextafter(nearest, 2.0) - nearest;
  return static_cast<double>(std::fabs(sigmoid(x) - exact) / ulp);
}

TEST(Sigmoid, EndsAndMiddle) {
  EXPECT_EQ(sigmoid(0.0), 0.5);
  EXPECT_EQ(sigmoid(-800.0), 0.0);
  EXPECT_EQ(sigmoid(-1e300), 0.0);
  EXPECT_EQ(sigmoid(40.0), 1.0);
  EXPECT_EQ(sigmoid(1e300), 1.0);
  EXPECT_TRUE(std::isnan(sigmoid(NAN)));
  // Within 4 units in the last place everywhere the result is a normal
  // number: the hidden units live in the middle, the outputs anywhere.
  struct Range {
    double from, to;
  };
  const Range ranges[] = {{-700.0, 40.0}, {-40.0, 40.0}, {-2.0, 2.0}, {-38.0, -35.0}};
  std::mt19937_64 rng(9);
  for (const Range& r : ranges) {
    std::uniform_real_distribution<double> pick(r.from, r.to);
    double worst = 0.0, worstAt = 0.0;
    for (int i = 0; i < 20000; ++i) {
      const double x = pick(rng);
      const double e = ulpsFromLogistic(x);
      if (e > worst) worst = e, worstAt = x;
    }
    EXPECT_LE(worst, 4.0) << "at " << worstAt;
  }
}

// What evaluate should give, by the plain road: encodeInputs, runNet on the
// network hasContact picks, correctOutputs and the equity without noise.
struct Plain {
  double outputs[NetOutputs];
  double outputSum[NetOutputs];
  double equity;
};

Plain plainEvaluation(Evaluator& ev, const Position& pos, int view) {
  Position copy = pos;
  encodeInputs(ev, copy, view);
  runNet(ev, hasContact(copy) ? ev.contactNet : ev.raceNet);
  correctOutputs(ev, copy, view);
  Plain p;
  std::memcpy(p.outputs, ev.outputs, sizeof p.outputs);
  std::memcpy(p.outputSum, ev.outputSum, sizeof p.outputSum);
  const double* o = p.outputs;
  p.equity = (((o[Win] - 1.0) + o[Win]) + o[WinBackgammon]) + o[WinGammon] - o[LoseGammon] -
             o[LoseBackgammon];
  return p;
}

// Real-looking boards from both sides (about a third of them races), the
// odd boards, and the starting position.
std::vector<Position> manyBoards(int count, unsigned seed) {
  std::vector<Position> boards = oddBoards();
  Position start;
  setStartPosition(start, false);
  boards.push_back(start);
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) boards.push_back(robot_test::randomPosition(rng));
  return boards;
}

// Checks evaluate against the plain road on every board from both views;
// returns how many of the evaluations were races.
int expectAgreement(Evaluator& ev, const std::vector<Position>& boards, double tolerance) {
  int races = 0;
  for (std::size_t b = 0; b < boards.size(); ++b) {
    for (int view : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "board " << b << " view " << view);
      const Plain want = plainEvaluation(ev, boards[b], view);
      const double e = evaluate(ev, boards[b], view);
      EXPECT_NEAR(e, want.equity, tolerance);
      for (int o = 0; o < NetOutputs; ++o) {
        EXPECT_NEAR(ev.outputs[o], want.outputs[o], tolerance) << "output " << o;
        EXPECT_NEAR(ev.outputSum[o], want.outputSum[o], tolerance * 100) << "sum " << o;
      }
      Position copy = boards[b];
      races += !hasContact(copy);
      if (testing::Test::HasFailure()) return races;
    }
  }
  return races;
}

TEST(Evaluate, AgreesWithThePlainForwardPass) {
  auto ev = makeEvaluator();
  // Random weights, with poisoned weights on the inputs that are never
  // set, and then the shipped weights.
  fillRandomWeights(ev->contactNet, 11);
  fillRandomWeights(ev->raceNet, 12, std::normal_distribution<double>(0.0, 0.5));
  for (int h = 0; h < NetHidden; ++h) {
    ev->contactNet.hiddenWeights[h][153] = NAN;
    ev->raceNet.hiddenWeights[h][155] = INFINITY;
  }
  prepareNets(*ev);
  const std::vector<Position> boards = manyBoards(2000, 5);
  const int races = expectAgreement(*ev, boards, 1e-12);
  EXPECT_GT(races, 500);

  auto shipped = makeEvaluator();
  ASSERT_TRUE(loadWeights(*shipped, weightsFolder()));
  expectAgreement(*shipped, boards, 1e-12);
}

TEST(Evaluate, SumsFarOutAndHiddenUnitsAtZero) {
  auto ev = makeEvaluator();
  fillRandomWeights(ev->contactNet, 21);
  fillRandomWeights(ev->raceNet, 22);
  for (NeuralNet* net : {&ev->contactNet, &ev->raceNet}) {
    // Unit 3 is always 0 and skipped, poisoned weights and all; unit 4 is
    // always 1; unit 7 swings far either way.
    net->hiddenBias[3] = -1e6;
    net->hiddenBias[4] = 1e6;
    for (int j = 0; j < NetInputs - 4; ++j) net->hiddenWeights[7][j] *= 20000.0;
    for (int o = 0; o < NetOutputs; ++o) net->outputWeights[o][3] = NAN;
  }
  prepareNets(*ev);
  expectAgreement(*ev, manyBoards(300, 6), 1e-12);
  Position start;
  setStartPosition(start, false);
  evaluate(*ev, start, 0);
  for (int o = 0; o < NetOutputs; ++o) EXPECT_FALSE(std::isnan(ev->outputs[o])) << o;
}

TEST(Evaluate, BothBuildsGiveTheSameDoubles) {
  auto ev = makeEvaluator();
  fillRandomWeights(ev->contactNet, 31);
  fillRandomWeights(ev->raceNet, 32);
  prepareNets(*ev);
  for (const Position& pos : manyBoards(500, 7)) {
    for (int view : {0, 1}) {
      double outputs[2][NetOutputs], sums[2][NetOutputs], equity[2];
      for (int narrow : {0, 1}) {
        forceTwoWideEvaluation(narrow != 0);
        equity[narrow] = evaluate(*ev, pos, view);
        std::memcpy(outputs[narrow], ev->outputs, sizeof outputs[narrow]);
        std::memcpy(sums[narrow], ev->outputSum, sizeof sums[narrow]);
      }
      forceTwoWideEvaluation(false);
      ASSERT_EQ(equity[0], equity[1]);
      for (int o = 0; o < NetOutputs; ++o) {
        ASSERT_EQ(outputs[0][o], outputs[1][o]) << o;
        ASSERT_EQ(sums[0][o], sums[1][o]) << o;
      }
    }
  }
}

TEST(Evaluate, ChoosesTheRaceNetworkForARace) {
  auto ev = makeEvaluator();
  ev->contactNet.outputBias[Win] = 3.0;
  ev->raceNet.outputBias[Win] = -3.0;
  prepareNets(*ev);
  Position start;
  setStartPosition(start, false);
  evaluate(*ev, start, 1);
  EXPECT_NEAR(ev->outputs[Win], 1.0 / (1.0 + std::exp(-3.0)), 1e-15);
  Position race = emptyPosition(0);
  race.points[3] = 15;
  race.points[20] = -15;
  evaluate(*ev, race, 0);
  EXPECT_NEAR(ev->outputs[Win], 1.0 / (1.0 + std::exp(3.0)), 1e-15);
}

TEST(Evaluate, SyncPicksUpWeightsChangedInPlace) {
  auto ev = makeEvaluator();
  Position start;
  setStartPosition(start, false);
  EXPECT_EQ(evaluate(*ev, start, 1), 0.0);
  ev->contactNet.outputBias[Win] = 2.0;
  syncPreparedNets(*ev);
  EXPECT_GT(evaluate(*ev, start, 1), 0.0);
  // A weight of the own 13-point's inputs (five checkers there) and one of
  // the opponent's bar, changed in place as training does.
  fillRandomWeights(ev->contactNet, 41);
  fillRandomWeights(ev->raceNet, 42);
  syncPreparedNets(*ev);
  const double before = evaluate(*ev, start, 0);
  ev->contactNet.hiddenWeights[2][13] += 3.0;
  ev->contactNet.hiddenWeights[5][101] -= 3.0;
  syncPreparedNets(*ev);
  const double after = evaluate(*ev, start, 0);
  EXPECT_NE(after, before);
  EXPECT_NEAR(after, plainEvaluation(*ev, start, 0).equity, 1e-12);
  Position hit = start;
  hit.points[0] = -1;
  hit.points[1] = -1;
  EXPECT_NEAR(evaluate(*ev, hit, 0), plainEvaluation(*ev, hit, 0).equity, 1e-12);
  // The fast copies carry the hidden scale; another scale is picked up by
  // the next evaluation, with or without a sync.
  ev->hiddenScale = 0.25;
  const double rescaled = evaluate(*ev, hit, 0);
  EXPECT_NEAR(rescaled, plainEvaluation(*ev, hit, 0).equity, 1e-12);
  ev->hiddenScale = 0.5;
  syncPreparedNets(*ev);
  EXPECT_NEAR(evaluate(*ev, hit, 0), plainEvaluation(*ev, hit, 0).equity, 1e-12);
  EXPECT_NE(evaluate(*ev, hit, 0), rescaled);
}

TEST(Evaluate, MissingNetworksGiveOneHalfAndEquityZero) {
  auto ev = makeEvaluator();
  Position start;
  setStartPosition(start, false);
  EXPECT_EQ(evaluate(*ev, start, 0), 0.0);
  // Raw outputs 0.5 each, then the gammon corrections leave them alone.
  for (int o = 0; o < NetOutputs; ++o) EXPECT_EQ(ev->outputs[o], 0.5) << o;
  // Every position: exactly what the plain road gives, and equity 0 where
  // no correction applies (contact, nothing borne off).
  int uncorrected = 0;
  for (const Position& pos : manyBoards(500, 8)) {
    for (int view : {0, 1}) {
      const Plain want = plainEvaluation(*ev, pos, view);
      const double e = evaluate(*ev, pos, view);
      ASSERT_EQ(e, want.equity);
      for (int o = 0; o < NetOutputs; ++o) ASSERT_EQ(ev->outputs[o], want.outputs[o]);
      Position kept = pos;
      kept.borneOff[0] = kept.borneOff[1] = 0;
      Position copy = kept;
      if (hasContact(copy)) {
        ++uncorrected;
        ASSERT_EQ(evaluate(*ev, kept, view), 0.0);
      }
    }
  }
  EXPECT_GT(uncorrected, 50);
}

// Outputs set by hand, then corrected.
TEST(CorrectOutputs, Table) {
  struct Case {
    const char* name;
    double in[5];  // Win, WinGammon, WinBackgammon, LoseGammon, LoseBackgammon
    void (*setup)(Position&);
    double want[5];
  };
  auto contact = [](Position& p) {
    p.points[6] = 14;
    p.points[20] = 1;
    p.points[12] = -15;
  };
  const Case cases[] = {
      {"gammons capped by the win chance", {0.3, 0.5, 0.6, 0.2, 0.1}, contact,
       {0.3, 0.3, 0.3, 0.2, 0.1}},
      {"losses capped by the lose chance", {0.9, 0.1, 0.05, 0.4, 0.5}, contact,
       {0.9, 0.1, 0.05, 1.0 - 0.9, 1.0 - 0.9}},
      {"opponent has borne off one", {0.6, 0.3, 0.2, 0.1, 0.05},
       [](Position& p) {
         p.points[6] = 14;
         p.points[20] = 1;
         p.points[12] = -14;
         p.borneOff[1] = 1;
       },
       {0.6, 0.0, 0.0, 0.1, 0.05}},
      {"view side has borne off one", {0.6, 0.3, 0.2, 0.1, 0.05},
       [](Position& p) {
         p.points[6] = 13;
         p.points[20] = 1;
         p.points[12] = -15;
         p.borneOff[0] = 1;
       },
       {0.6, 0.3, 0.2, 0.0, 0.0}},
      {"race, opponent still on own point 5 keeps the backgammon",
       {0.6, 0.3, 0.2, 0.1, 0.05},
       [](Position& p) {
         p.points[3] = 15;
         p.points[5] = -1;
         p.points[20] = -14;
       },
       {0.6, 0.3, 0.2, 0.1, 0.0}},
      {"race, nobody left behind", {0.6, 0.3, 0.2, 0.1, 0.05},
       [](Position& p) {
         p.points[3] = 15;
         p.points[20] = -15;
       },
       {0.6, 0.3, 0.0, 0.1, 0.0}},
      {"race, own checker still on own point 19 keeps losing one",
       {0.6, 0.3, 0.2, 0.1, 0.05},
       [](Position& p) {
         // Side 0's checker on 19 has passed every side-1 checker (on 21+).
         p.points[19] = 1;
         p.points[3] = 14;
         p.points[21] = -15;
       },
       {0.6, 0.3, 0.0, 0.1, 0.05}},
      {"contact keeps both backgammons", {0.6, 0.3, 0.2, 0.1, 0.05}, contact,
       {0.6, 0.3, 0.2, 0.1, 0.05}},
  };
  auto ev = makeEvaluator();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Position pos = emptyPosition(0);
    c.setup(pos);
    std::memcpy(ev->outputs, c.in, sizeof c.in);
    correctOutputs(*ev, pos, 0);
    for (int o = 0; o < NetOutputs; ++o) EXPECT_DOUBLE_EQ(ev->outputs[o], c.want[o]) << o;
  }
}

// Output biases chosen so that the corrected outputs give a known equity.
double equityFromBiases(Evaluator& ev, const double probs[5], int noise) {
  for (int o = 0; o < NetOutputs; ++o) {
    double p = probs[o];
    ev.raceNet.outputBias[o] = p >= 1.0 ? 40.0 : p <= 0.0 ? -800.0 : std::log(p / (1.0 - p));
  }
  prepareNets(ev);
  ev.noise = noise;
  // A race in which side 1 still has a checker in side 0's home board, so
  // that no correction touches the chosen outputs.
  Position race = emptyPosition(0);
  race.points[3] = 15;
  race.points[5] = -1;
  race.points[20] = -14;
  return evaluate(ev, race, 0);
}

TEST(Evaluate, NoiseShiftsTheEquityWithoutClamping) {
  // Equities beyond 0..1 keep their distance from each other under noise:
  // a play well behind must still look worse than one a little behind.
  auto ev = makeEvaluator();
  const double high[5] = {1.0, 1.0, 0.4, 0.0, 0.0};  // 2.4 before noise
  const double low[5] = {0.05, 0.0, 0.0, 0.0, 0.0};  // -0.9 before noise
  EXPECT_NEAR(equityFromBiases(*ev, high, 0), 2.4, 1e-12);
  EXPECT_NEAR(equityFromBiases(*ev, low, 0), -0.9, 1e-12);
  for (int i = 0; i < 20; ++i) {
    const double h = equityFromBiases(*ev, high, 45), l = equityFromBiases(*ev, low, 45);
    EXPECT_GE(h, 2.4 - 0.225 - 1e-12);
    EXPECT_LE(h, 2.4 + 0.215 + 1e-12);
    EXPECT_GE(l, -0.9 - 0.225 - 1e-12);
    EXPECT_LE(l, -0.9 + 0.215 + 1e-12);
  }
}

TEST(Evaluate, NoiseShiftFollowsTheRandomNumber) {
  auto ev = makeEvaluator();
  const double mid[5] = {0.75, 0.0, 0.0, 0.0, 0.0};
  const double clean = equityFromBiases(*ev, mid, 0);
  for (int noise : {5, 45}) {
    std::vector<double> shifts;
    for (int i = 0; i < 200; ++i) {
      resetRandom(1000 + i);
      int r = nextRandom();
      const double want = clean + ((r % noise) - noise * 0.5) * 0.01;
      resetRandom(1000 + i);
      double got = equityFromBiases(*ev, mid, noise);
      ASSERT_DOUBLE_EQ(got, want) << noise;
      shifts.push_back(std::round((got - clean) * 1000));
    }
    if (noise == 5) {
      // Skill 8: exactly the five shifts -0.025 .. 0.015 occur.
      std::sort(shifts.begin(), shifts.end());
      shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
      EXPECT_EQ(shifts, (std::vector<double>{-25, -15, -5, 5, 15}));
    }
  }
}

class WeightFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nuvra_weights_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `count` doubles first + k * step as a weight file.
  void writeFile(const char* name, int count, double first, double step,
                 int extraBytes = 0) {
    std::vector<unsigned char> bytes;
    for (int k = 0; k < count; ++k) {
      double v = first + k * step;
      unsigned char b[8];
      std::memcpy(b, &v, 8);  // the test machine is little-endian
      bytes.insert(bytes.end(), b, b + 8);
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(extraBytes), 0x7F);
    std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  std::filesystem::path dir_;
};

constexpr int ValuesPerFile = 4217;
static_assert(sizeof(NeuralNet) == 33736);

TEST_F(WeightFiles, BothFilesReadInTheirLayout) {
  writeFile("race.wt", ValuesPerFile, 1.0, 1.0);
  writeFile("contact.wt", ValuesPerFile, -1.0, -1.0, 64);  // extra bytes ignored
  auto ev = makeEvaluator();
  EXPECT_TRUE(loadWeights(*ev, dir_.string()));
  const NeuralNet& r = ev->raceNet;
  EXPECT_EQ(r.hiddenWeights[0][0], 1.0);
  EXPECT_EQ(r.hiddenWeights[0][155], 156.0);
  EXPECT_EQ(r.hiddenWeights[1][0], 157.0);
  EXPECT_EQ(r.hiddenWeights[25][155], 4056.0);
  EXPECT_EQ(r.hiddenBias[0], 4057.0);
  EXPECT_EQ(r.outputWeights[0][1], 4084.0);
  EXPECT_EQ(r.outputWeights[1][0], 4109.0);
  EXPECT_EQ(r.outputBias[4], 4217.0);
  EXPECT_EQ(ev->contactNet.outputBias[4], -4217.0);
  // The fast copies follow the weights just read.
  Position start;
  setStartPosition(start, false);
  evaluate(*ev, start, 0);
  double fast = ev->outputs[Win];
  encodeInputs(*ev, start, 0);
  runNet(*ev, ev->contactNet);
  EXPECT_NEAR(fast, ev->outputs[Win], 1e-12);
}

TEST_F(WeightFiles, ShortOrEmptyFilesAreRefusedAsAMissingFile) {
  struct Case {
    const char* what;
    int values;  // how many whole values contact.wt holds
    int extraBytes;
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"the output biases missing", 4060, 0},
      {"one byte short", ValuesPerFile - 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("race.wt", ValuesPerFile, 1.0, 0.0);
    writeFile("contact.wt", c.values, 2.0, 0.0, c.extraBytes);
    auto ev = makeEvaluator();
    EXPECT_FALSE(loadWeights(*ev, dir_.string()));
    // The race network was whole and is read; nothing of the short one is.
    EXPECT_EQ(ev->raceNet.outputBias[4], 1.0);
    EXPECT_EQ(ev->contactNet.hiddenWeights[0][0], 0.0);
  }
}

TEST_F(WeightFiles, MissingFiles) {
  auto ev = makeEvaluator();
  writeFile("contact.wt", ValuesPerFile, 1.0, 0.0);
  // No race.wt: nothing is read.
  EXPECT_FALSE(loadWeights(*ev, dir_.string()));
  EXPECT_EQ(ev->contactNet.hiddenBias[0], 0.0);
  EXPECT_EQ(ev->raceNet.hiddenBias[0], 0.0);
  // race.wt present, contact.wt missing: the race network is read.
  std::filesystem::remove(dir_ / "contact.wt");
  writeFile("race.wt", ValuesPerFile, 3.0, 0.0);
  EXPECT_FALSE(loadWeights(*ev, dir_.string()));
  EXPECT_EQ(ev->raceNet.outputBias[4], 3.0);
  EXPECT_EQ(ev->contactNet.outputBias[4], 0.0);
}

TEST_F(WeightFiles, ValuesThatAreNotFiniteAreRefusedAsAMissingFile) {
  struct Case {
    const char* what;
    double bad;
    int at;  // which value of the file
  };
  const Case cases[] = {
      {"NaN first", std::nan(""), 0},
      {"infinity in an output bias", HUGE_VAL, ValuesPerFile - 1},
      {"minus infinity in a hidden bias", -HUGE_VAL, 4060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("race.wt", ValuesPerFile, 1.0, 0.0);
    writeFile("contact.wt", ValuesPerFile, 2.0, 0.0);
    // Spoil one value of race.wt in place.
    std::FILE* f = std::fopen((dir_ / "race.wt").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 8L * c.at, SEEK_SET);
    std::fwrite(&c.bad, 8, 1, f);
    std::fclose(f);
    auto ev = makeEvaluator();
    EXPECT_FALSE(loadWeights(*ev, dir_.string()));
    // Nothing of it was taken: the networks are as they were, and every
    // evaluation stays a number.
    EXPECT_EQ(ev->raceNet.hiddenWeights[0][0], 0.0);
    EXPECT_EQ(ev->raceNet.outputBias[4], 0.0);
    Position race;
    std::memset(&race, 0, sizeof race);
    race.points[3] = 15;
    race.points[22] = -15;
    setSideToMove(race, 0);
    resetPositionCaches(race);
    EXPECT_TRUE(std::isfinite(evaluate(*ev, race, 0)));
  }
}

// A network whose values are all different and finite.
std::unique_ptr<NeuralNet> countingNet() {
  auto net = std::make_unique<NeuralNet>();
  double* v = &net->hiddenWeights[0][0];
  for (int k = 0; k < ValuesPerFile; ++k) v[k] = 0.5 * k;
  return net;
}

// Whatever stands at the path written, a replacement either writes the
// whole file (through a link to the file it leads to) or writes nothing,
// and never leaves a temporary file behind; a FIFO is neither waited on
// nor written.
TEST_F(WeightFiles, ReplacementFollowsLinksAndRefusesWhatIsNoFile) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*place)(const fs::path& dir);  // what stands at race.wt before
    bool written;
    const char* holder;  // the file that then holds the weights
  };
  static const auto oldFile = [](const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("old", f);
    std::fclose(f);
  };
  const Case cases[] = {
      {"nothing: a new file", [](const fs::path&) {}, true, "race.wt"},
      {"an older file", [](const fs::path& d) { oldFile(d / "race.wt"); }, true, "race.wt"},
      {"a link to a file",
       [](const fs::path& d) {
         oldFile(d / "kept.wt");
         fs::create_symlink("kept.wt", d / "race.wt");
       },
       true, "kept.wt"},
      {"a link that leads nowhere",
       [](const fs::path& d) { fs::create_symlink("gone.wt", d / "race.wt"); }, false, nullptr},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "race.wt"); }, false,
       nullptr},
      {"a FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "race.wt").c_str(), 0644), 0); }, false,
       nullptr},
  };
  const auto net = countingNet();
  const mode_t umaskWas = ::umask(077);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.place(dir_);
    const std::string path = (dir_ / "race.wt").string();
    EXPECT_EQ(writeNet(*net, path), c.written);
    auto back = std::make_unique<NeuralNet>();
    if (c.written) {
      const fs::path holder = dir_ / c.holder;
      EXPECT_FALSE(fs::is_symlink(holder));
      EXPECT_EQ(fs::file_size(holder), sizeof(NeuralNet));
      // Readable by all, whatever the writer's umask, as a shipped file is.
      EXPECT_EQ(fs::status(holder).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read);
      ASSERT_TRUE(readNet(*back, path));
      EXPECT_EQ(std::memcmp(back.get(), net.get(), sizeof(NeuralNet)), 0);
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "gone.wt"));
      EXPECT_FALSE(readNet(*back, path)) << "nothing to read, and no wait for a writer";
    }
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
          << entry.path();
  }
  ::umask(umaskWas);
}

// Weights handed in as bytes (a file read elsewhere) are taken as a file's.
TEST(WeightBytes, ReadAsAFileIsRead) {
  const auto net = countingNet();
  std::vector<unsigned char> bytes(sizeof(NeuralNet) + 3, 0x7F);  // extra bytes ignored
  std::memcpy(bytes.data(), net.get(), sizeof(NeuralNet));
  auto read = std::make_unique<NeuralNet>();
  ASSERT_TRUE(readNet(*read, bytes.data(), bytes.size()));
  EXPECT_EQ(std::memcmp(read.get(), net.get(), sizeof(NeuralNet)), 0);
  // One byte short: refused whole, the network stays as it was.
  auto kept = std::make_unique<NeuralNet>();
  EXPECT_FALSE(readNet(*kept, bytes.data(), sizeof(NeuralNet) - 1));
  EXPECT_EQ(kept->outputBias[4], 0.0);
  // A value that is not finite: refused too.
  const double bad = std::nan("");
  std::memcpy(bytes.data() + 8 * 100, &bad, sizeof bad);
  EXPECT_FALSE(readNet(*kept, bytes.data(), bytes.size()));
  EXPECT_EQ(kept->hiddenWeights[0][1], 0.0);
}

}  // namespace
