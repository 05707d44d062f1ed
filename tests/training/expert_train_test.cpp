// Training the Expert's contact net: its steps learn, its checkpoint holds
// a run, and a run resumed from one is the run that never stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "common/core_fixtures.h"
#include "common/temp_folder.h"
#include "core/robot/fast_board.h"
#include "core/robot/net/expert_net.h"
#include "training/expert_train.h"
#include "training/train_run.h"
#include "common/layers.h"

namespace {

double crossEntropy(const ExpertNet& net, const FastBoard& b, const double target[NetOutputs]) {
  ExpertPass pass;
  encodeExpertInputs(b, pass);
  runExpertNet(net, pass);
  double e = 0.0;
  for (int o = 0; o < NetOutputs; ++o)
    e -= target[o] * std::log(pass.outputs[o]) + (1.0 - target[o]) * std::log(1.0 - pass.outputs[o]);
  return e;
}

// A small step lowers the error of the position stepped on, and repeated
// steps bring the outputs to the target (a gradient with a wrong sign or
// a wrong layer does neither).
TEST(ExpertTraining, StepsMoveTheOutputsToTheTarget) {
  auto net = std::make_unique<ExpertNet>();
  randomExpertNet(*net, 4);
  FastBoard b;
  fastStartBoard(b);
  const double target[NetOutputs] = {0.7, 0.3, 0.05, 0.1, 0.01};
  const double before = crossEntropy(*net, b, target);
  expertStep(*net, b, target, 0.001f);
  EXPECT_LT(crossEntropy(*net, b, target), before);
  for (int k = 0; k < 2000; ++k) expertStep(*net, b, target, 0.01f);
  ExpertPass pass;
  encodeExpertInputs(b, pass);
  runExpertNet(*net, pass);
  for (int o = 0; o < NetOutputs; ++o) EXPECT_NEAR(pass.outputs[o], target[o], 0.01) << o;
}

// After the opening 6-4 played 24/18 13/9, the other side to roll: contact,
// with blots on both sides of the play.
FastBoard afterOpeningPlay() {
  FastBoard b;
  fastStartBoard(b);
  --b.c[0][23];
  ++b.c[0][17];
  --b.c[0][12];
  ++b.c[0][8];
  swapSides(b);
  return b;
}

double netEquity(const ExpertNet& net, const FastBoard& b) {
  double v[NetOutputs];
  evaluateExpert(net, b, v);
  return equityOf(v);
}

// A ranking step raises (+1) or lowers (-1) the equity the net gives the
// position, and keeps doing so step after step. With the output weights at
// 0 the hidden layer takes no part in the first step, so each outcome
// must move the way it counts in the equity: a step that raised the
// equity through the wins while getting a gammon's sign wrong fails there.
TEST(ExpertTraining, RankStepsMoveTheEquityTheWayTheyAreTold) {
  const FastBoard b = afterOpeningPlay();
  auto start = std::make_unique<ExpertNet>();
  randomExpertNet(*start, 4);
  auto blank = std::make_unique<ExpertNet>(*start);
  for (auto& row : blank->outputWeights)
    for (float& w : row) w = 0.0f;
  for (float& w : blank->outputBias) w = 0.0f;
  for (const int sign : {1, -1}) {
    auto net = std::make_unique<ExpertNet>(*start);
    double e = netEquity(*net, b);
    for (int k = 0; k < 20; ++k) {
      expertRankStep(*net, b, sign, 0.3f, 0.05f);
      const double next = netEquity(*net, b);
      EXPECT_GT(sign * (next - e), 0.0) << "sign " << sign << ", step " << k;
      e = next;
    }
    EXPECT_GT(sign * (e - netEquity(*start, b)), 0.05) << sign;

    // The net's own outputs, before the corrections clamp the gammons.
    net = std::make_unique<ExpertNet>(*blank);
    ExpertPass before, after;
    encodeExpertInputs(b, before);
    runExpertNet(*net, before);
    expertRankStep(*net, b, sign, 0.3f, 0.05f);
    encodeExpertInputs(b, after);
    runExpertNet(*net, after);
    const int counts[NetOutputs] = {1, 1, 1, -1, -1};  // wins and own gammons for, the other's against
    for (int o = 0; o < NetOutputs; ++o)
      EXPECT_GT(sign * counts[o] * (after.outputs[o] - before.outputs[o]), 0.0) << "sign " << sign << ", output " << o;
  }
}

TEST(ExpertTraining, CheckpointRoundTripsAndRefusesDamage) {
  const std::string dir = makeTempFolder("/tmp/nuvra-expert-ck-");
  auto c = std::make_unique<ExpertCheckpoint>();
  randomExpertNet(c->net, 9);
  c->games = 123456789012LL;
  c->rounds = 4567;
  c->seed = 0xFEDCBA9876543210ull;
  c->threads = 3;
  const std::string path = dir + "/ck";
  ASSERT_TRUE(writeExpertCheckpoint(*c, path));
  auto back = std::make_unique<ExpertCheckpoint>();
  ASSERT_TRUE(readExpertCheckpoint(*back, path));
  EXPECT_EQ(back->games, c->games);
  EXPECT_EQ(back->rounds, c->rounds);
  EXPECT_EQ(back->seed, c->seed);
  EXPECT_EQ(back->threads, c->threads);
  EXPECT_EQ(std::memcmp(&back->net, &c->net, sizeof(ExpertNet)), 0);

  const std::string good = readWhole(path);
  std::string badTag = good, badNet = good;
  badTag[0] = 'x';
  badNet[good.size() - 1] = static_cast<char>(0xFF);  // the last bias: a NaN
  badNet[good.size() - 2] = static_cast<char>(0xFF);
  for (const std::string& bytes : {good.substr(0, good.size() - 1), badTag, badNet}) {
    writeWhole(path, bytes);
    auto kept = std::make_unique<ExpertCheckpoint>();
    kept->games = 5;
    EXPECT_FALSE(readExpertCheckpoint(*kept, path));
    EXPECT_EQ(kept->games, 5);
  }
  writeWhole(path, good);
  c->net.hiddenBias[7] = std::nanf("");
  EXPECT_FALSE(writeExpertCheckpoint(*c, path)) << "a diverged run keeps its last good checkpoint";
  EXPECT_EQ(readWhole(path), good);
  removeTree(dir);
}

// A run stopped at a checkpoint and resumed ends with the same weights,
// byte for byte, as the same run made at one go, with and without the
// ranking updates (whose look-ahead runs on the workers and whose steps
// are taken in order with the others).
TEST(ExpertTraining, ResumedRunIsTheRunThatNeverStopped) {
  struct Case {
    const char* name;
    double rank;
    bool allPairs;
    long long games, every, stopAt;
  };
  // A checkpoint every `every` games; rounds between learn a round late.
  const Case cases[] = {
      {"td", 0.0, false, 40, 10, 12},
      {"ranked", 0.3, false, 6, 2, 3},
      {"ranked, all pairs", 0.3, true, 6, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = makeTempFolder("/tmp/nuvra-expert-resume-");
    TrainOptions o;
    o.expert = true;
    o.from = weightsFolder();
    o.threads = 2;
    o.seed = 5;
    o.roundMoves = 60;
    o.alpha = 0.05;
    o.alphaEnd = 0.01;
    o.games = c.games;
    o.progressEvery = c.every;
    o.benchEvery = 0;
    o.benchGames = 0;
    o.rank = c.rank;
    o.ranking.allPairs = c.allPairs;
    o.ranking.keep = c.allPairs ? 6 : 4;
    std::ostringstream log;

    o.out = dir + "/whole";
    ASSERT_EQ(trainExpertNet(o, log), 0) << log.str();

    o.out = dir + "/part";
    o.stopAt = c.stopAt;
    ASSERT_EQ(trainExpertNet(o, log), 0) << log.str();
    const std::string stopped = readWhole(dir + "/part/" + expertWeightsName());
    o.stopAt = 0;
    o.resume = dir + "/part/expert-checkpoint";
    ASSERT_EQ(trainExpertNet(o, log), 0) << log.str();

    const std::string whole = readWhole(dir + "/whole/" + expertWeightsName());
    ASSERT_EQ(whole.size(), ExpertFileBytes);
    EXPECT_NE(stopped, whole) << "the run did not stop early";
    EXPECT_EQ(readWhole(dir + "/part/" + expertWeightsName()), whole);

    // The ranking updates were taught: the same run without them learns
    // something else.
    if (c.rank > 0.0) {
      o.rank = 0.0;
      o.resume.clear();
      o.out = dir + "/unranked";
      ASSERT_EQ(trainExpertNet(o, log), 0) << log.str();
      EXPECT_NE(readWhole(dir + "/unranked/" + expertWeightsName()), whole);
      o.rank = c.rank;
      o.resume = dir + "/part/expert-checkpoint";
    }

    // A checkpoint resumed with another seed or thread count would not be
    // that run: refused.
    o.seed = 6;
    EXPECT_EQ(trainExpertNet(o, log), 2);
    removeTree(dir);
  }
}

}  // namespace
