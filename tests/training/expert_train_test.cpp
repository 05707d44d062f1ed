// Training the Expert's contact net: its steps learn, its checkpoint holds
// a run, and a run resumed from one is the run that never stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/core_fixtures.h"
#include "common/temp_folder.h"
#include "core/robot/fast_board.h"
#include "core/robot/robot.h"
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

// Self-play's targets: with one roll, the value of the play the game went
// on with; with all rolls, the position's value before its roll as the
// look-ahead works it out, the game still following the dice.
TEST(ExpertTraining, SelfPlayTargetsAreTheChosenPlayOrTheAverageOverAllRolls) {
  auto nets = std::make_unique<NetPair>();
  ASSERT_TRUE(readNet(nets->contact, weightsFolder() + "/contact.wt"));
  ASSERT_TRUE(readNet(nets->race, weightsFolder() + "/race.wt"));
  auto net = std::make_unique<ExpertNet>();
  randomExpertNet(*net, 21);
  const Judge judge(evaluatorFor(*nets), net.get());
  std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
  FastBoard start;
  fastStartBoard(start);
  for (const ExpertTargets targets : {ExpertTargets::Roll, ExpertTargets::AllRolls}) {
    const bool allRolls = targets == ExpertTargets::AllRolls;
    SplitMix rng{77};
    std::vector<ExpertSample> samples;
    ASSERT_GE(expertSelfPlay(judge, rng, 40, targets, plays, scratch.data(), 0.0, RankOptions{}, samples), 1);
    ASSERT_GE(samples.size(), 40u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const FastBoard& b = samples[i].board;
      ASSERT_TRUE(fastHasContact(b)) << i;
      double want[NetOutputs];
      if (allRolls) {
        estimateBeforeRoll(judge, b, true, scratch.data(), want);
      } else {
        // The next sample (in the same game) is the chosen play turned round.
        if (i + 1 == samples.size() || std::memcmp(&samples[i + 1].board, &start, sizeof start) == 0) continue;
        FastBoard chosen = samples[i + 1].board;
        swapSides(chosen);
        estimateAfterPlay(judge, chosen, true, want);
      }
      for (int o = 0; o < NetOutputs; ++o) EXPECT_NEAR(samples[i].target[o], want[o], 1e-12) << i << " " << o;
    }
  }
}

// With look-ahead targets the game goes on with the Expert's own choice
// for the dice's roll, each position learns that play's value a roll
// further ahead, and the same look-ahead's disagreements with the net give
// the ranking updates. The dice are drawn again here in the same order, so
// every choice, target and ranking update is checked, across the games'
// ends.
TEST(ExpertTraining, LookAheadTargetsFollowTheExpertsChoice) {
  auto nets = std::make_unique<NetPair>();
  ASSERT_TRUE(readNet(nets->contact, weightsFolder() + "/contact.wt"));
  ASSERT_TRUE(readNet(nets->race, weightsFolder() + "/race.wt"));
  // The shipped net: a random one can hold contact for thousands of moves.
  auto net = std::make_unique<ExpertNet>();
  ASSERT_TRUE(readExpertNet(*net, weightsFolder() + "/" + expertWeightsName()));
  const Judge judge(evaluatorFor(*nets), net.get());
  std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
  SplitMix rng{91};
  std::vector<ExpertSample> samples;
  const long long games =
      expertSelfPlay(judge, rng, 100, ExpertTargets::LookAhead, plays, scratch.data(), 0.3, RankOptions{}, samples);
  ASSERT_GE(samples.size(), 100u);

  SplitMix dice{91};
  FastBoard board;
  long long ended = 0, ranked = 0;
  bool opening = true;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(samples[i].rankSign, 0) << i;
    int d1, d2;
    if (opening) {
      fastStartBoard(board);
      dice.openingRoll(d1, d2);
    } else {
      d1 = dice.die();
      d2 = dice.die();
    }
    ASSERT_EQ(std::memcmp(&samples[i].board, &board, sizeof board), 0) << i;
    const int n = generatePlays(board, d1, d2, plays.data());
    const LookAheadChoice c = lookAhead(judge, plays.data(), n, true, scratch.data(), ExpertCandidates, ExpertMargin);
    const FastBoard chosen = plays[c.twoPly];
    double want[NetOutputs];
    estimateTwoPly(judge, chosen, true, scratch.data(), want);
    for (int o = 0; o < NetOutputs; ++o) EXPECT_NEAR(samples[i].target[o], want[o], 1e-12) << i << " " << o;
    forEachRankPair(c, RankOptions{}, [&](int better, int worse) {
      if (!fastHasContact(plays[better]) || !fastHasContact(plays[worse])) return;
      for (const auto& [play, sign] : {std::pair{better, -1}, std::pair{worse, 1}}) {
        ASSERT_LT(i + 1, samples.size());
        const ExpertSample& r = samples[++i];
        FastBoard seen = plays[play];
        swapSides(seen);
        EXPECT_EQ(r.rankSign, sign) << i;
        EXPECT_EQ(std::memcmp(&r.board, &seen, sizeof seen), 0) << i;
        ++ranked;
      }
    });
    opening = borneOffOf(chosen, 0) == 15 || !fastHasContact(chosen);
    if (opening) ++ended;
    board = chosen;
    swapSides(board);
  }
  EXPECT_EQ(ended, games);
  EXPECT_GT(ranked, 0);  // the look-ahead changes some of the net's choices
}

// The little-endian bytes of an Expert weight file with the first
// `hidden` units of `net` and the first `side` inputs of each side's block,
// as a net of an earlier, smaller shape was written; its header may claim
// `claimed` inputs instead of the two blocks' count.
std::vector<unsigned char> smallerNetFile(const ExpertNet& net, std::uint32_t side, std::uint32_t hidden,
                                          std::uint32_t claimed = 0) {
  std::vector<float> v;
  for (int i = 0; i < ExpertInputs; ++i)
    if (static_cast<std::uint32_t>(i % ExpertSideInputs) < side)
      v.insert(v.end(), net.hiddenWeights[i], net.hiddenWeights[i] + hidden);
  v.insert(v.end(), net.hiddenBias, net.hiddenBias + hidden);
  for (int o = 0; o < NetOutputs; ++o) v.insert(v.end(), net.outputWeights[o], net.outputWeights[o] + hidden);
  v.insert(v.end(), net.outputBias, net.outputBias + NetOutputs);
  // Room for every weight the header claims, so that only the shape is wrong.
  if (claimed > 2 * side) v.resize(v.size() + (claimed - 2 * side) * hidden);
  std::vector<unsigned char> bytes = {'n', 'u', 'v', 'r', 'a', 'X', 'P', '1'};
  auto put = [&](std::uint32_t x) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(x >> (8 * k)));
  };
  put(claimed != 0 ? claimed : 2 * side);
  put(hidden);
  for (float f : v) {
    std::uint32_t x;
    std::memcpy(&x, &f, sizeof x);
    put(x);
  }
  return bytes;
}

// A smaller net grown into this shape judges every position exactly as it
// did, whether it had fewer units, fewer measures at the end of each side's
// inputs, or both: its units are the grown net's first, its inputs keep
// their places, and what is new starts with no say in the outputs. Anything
// that is not such a net is refused.
TEST(ExpertTraining, GrowingASmallerNetKeepsItsJudgement) {
  // Fewer measures: the 228 inputs the file had before the last four
  // measures a side were added.
  constexpr std::uint32_t Small = 8, FewerMeasures = 228 / 2;
  static_assert(FewerMeasures < ExpertSideInputs);
  const struct {
    const char* what;
    std::uint32_t side, hidden;
  } shapes[] = {
      {"fewer units", ExpertSideInputs, Small},
      {"fewer measures", FewerMeasures, ExpertHidden},
      {"both", FewerMeasures, Small},
  };
  auto grow = [](ExpertNet& net, const std::vector<unsigned char>& bytes) {
    ExpertFile read;
    return readExpertFile(read, bytes.data(), bytes.size()) && growExpertNet(net, read, 3);
  };
  for (const auto& shape : shapes) {
    auto small = std::make_unique<ExpertNet>();
    randomExpertNet(*small, 12);
    for (int i = 0; i < ExpertInputs; ++i)
      for (int h = 0; h < ExpertHidden; ++h) {
        small->hiddenWeights[i][h] *= 5.0f;  // unit outputs well apart
        // What the smaller net lacks: inputs it never saw.
        if (static_cast<std::uint32_t>(i % ExpertSideInputs) >= shape.side) small->hiddenWeights[i][h] = 0.0f;
      }
    for (auto& row : small->outputWeights)
      for (int h = shape.hidden; h < ExpertHidden; ++h) row[h] = 0.0f;  // and units
    const std::vector<unsigned char> file = smallerNetFile(*small, shape.side, shape.hidden);

    auto grown = std::make_unique<ExpertNet>();
    ASSERT_TRUE(grow(*grown, file)) << shape.what;
    FastBoard b;
    fastStartBoard(b);
    std::vector<FastBoard> plays(MaxPlays);
    for (int move = 0; move < 30; ++move) {
      double want[NetOutputs], got[NetOutputs];
      evaluateExpert(*small, b, want);
      evaluateExpert(*grown, b, got);
      for (int o = 0; o < NetOutputs; ++o)
        EXPECT_EQ(got[o], want[o]) << shape.what << ": move " << move << " output " << o;
      const int n = generatePlays(b, 1 + move % 6, 1 + (move * 5 + 2) % 6, plays.data());
      b = plays[n / 2];
      swapSides(b);
    }
    // What is new learns: one step gives it a say.
    const double target[NetOutputs] = {1.0, 0.0, 0.0, 0.0, 0.0};
    expertStep(*grown, b, target, 0.1f);
    if (shape.hidden < ExpertHidden) {
      EXPECT_NE(grown->outputWeights[Win][ExpertHidden - 1], 0.0f) << shape.what;
    }
    if (shape.side < ExpertSideInputs) {
      // The new measures of a position with contact are mostly not 0.
      bool learnt = false;
      for (int i = FewerMeasures; i < ExpertSideInputs; ++i) learnt |= grown->hiddenWeights[i][0] != 0.0f;
      EXPECT_TRUE(learnt) << shape.what;
    }
  }

  auto small = std::make_unique<ExpertNet>();
  randomExpertNet(*small, 12);
  const std::vector<unsigned char> file = smallerNetFile(*small, ExpertSideInputs, Small);
  auto grown = std::make_unique<ExpertNet>();
  ASSERT_TRUE(grow(*grown, file));
  std::vector<unsigned char> nan = file;
  for (int k = 0; k < 4; ++k) nan[nan.size() - 1 - k] = 0xFF;
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } refused[] = {
      {"an odd count of inputs", smallerNetFile(*small, ExpertSideInputs, Small, ExpertInputs - 1)},
      {"more inputs", smallerNetFile(*small, ExpertSideInputs, Small, ExpertInputs + 2)},
      {"too few inputs for the points", smallerNetFile(*small, ExpertPointInputs, Small)},
      {"no units", smallerNetFile(*small, ExpertSideInputs, 0)},
      {"the same shape", smallerNetFile(*small, ExpertSideInputs, ExpertHidden)},
      {"cut short", std::vector<unsigned char>(file.begin(), file.end() - 1)},
      {"a value that is not a number", nan},
      {"no tag", std::vector<unsigned char>(file.begin() + 8, file.end())},
  };
  for (const auto& c : refused) {
    auto kept = std::make_unique<ExpertNet>(*grown);
    EXPECT_FALSE(grow(*kept, c.bytes)) << c.what;
    EXPECT_EQ(std::memcmp(kept.get(), grown.get(), sizeof(ExpertNet)), 0) << c.what;
  }
}

}  // namespace
