// The engine's commands as a driving script sees them, and the match
// harness with the shipped weights.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "training/match.h"
#include "host/host.h"
#include "robot/evaluator.h"
#include "rules/game.h"

namespace {

// Splits the line at white space and runs it in this process. The command must be recognised,
// which holds for bad arguments too: those return true and print an error line.
std::string run(const std::string& line) {
  std::istringstream in(line);
  EngineArgs args;
  for (std::string w; in >> w;) args.push_back(w);
  std::ostringstream out;
  EXPECT_TRUE(runPlayCommand(args, out)) << line;
  return out.str();
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> v;
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// Every row starts with a known command, so the fault lies in its arguments. The answer has to be
// a single line, or a script reading one line per command would lose step.
TEST(EngineCommands, BadInputGetsOneErrorLine) {
  const char* bad[] = {
      "plays 4HPwATDgc/ABM 3 1",   // short ID
      "plays 4HPwATDgc/ABMA 0 1",  // die below 1
      "plays 4HPwATDgc/ABMA 3 7",  // die above 6
      "plays 4HPwATDgc/ABMA 3 x",
      "plays 4HPwATDgc/ABMA 3",
      "move wefgA6DA5+ADYA 3 1",   // sixteen checkers
      "move 4HPwATDgc/ABMA 3 1 2",
      "eval",
      "eval !!!!!!!!!!!!!!",
      "set skill 10",
      "set skill -1",
      "set seed x",
      "set colour 3",
      "match robot:9 nobody 10",
      "match robot:10 pubeval 10",
      "match pubeval random 0",
      "match pubeval random",
      "bearoff 0",
      "bearoff 10 far",
      "bearoff 10 close 2",
  };
  for (const char* line : bad) {
    std::string out = run(line);
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << line << " -> " << out;
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << line << " -> " << out;
  }
  std::ostringstream out;
  // An unknown command returns false instead of printing an error, so it cannot go through run,
  // which expects true.
  EXPECT_FALSE(runPlayCommand({"frobnicate"}, out));
}

// The list and the set made from it have the same size only if no result appears twice, even when
// different orders of the dice reach it.
TEST(EngineCommands, PlaysListsEveryDistinctResult) {
  std::vector<std::string> ids = words(run("plays 4HPwATDgc/ABMA 3 1"));
  EXPECT_EQ(ids.size(), 16u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_TRUE(std::set<std::string>(ids.begin(), ids.end()).count("4HPwATCwZ/ABMA"));
}

TEST(EngineCommands, MoveAnswersALegalPlayWithItsNotation) {
  // The skill is set in one call and has to hold for the moves asked for in later calls.
  ASSERT_EQ(run("set skill 9"), "ok\n");
  EXPECT_EQ(run("move 4HPwATDgc/ABMA 3 1"), "4HPwATCwZ/ABMA 8/5 6/5\n");
  // Whatever it plays, the result is one of the legal results.
  const char* cases[] = {"move 4HPwATDgc/ABMA 6 6", "move 4HPwATDgc/ABMA 2 5", "move 4HPwATDgc/ABMA 4 4"};
  for (const char* line : cases) {
    std::vector<std::string> answer = words(run(line));
    ASSERT_GE(answer.size(), 2u) << line;
    // Skipping the four letters of "move" keeps the space after it, so "move X 6 6" becomes "plays
    // X 6 6" for the same position and dice.
    std::string plays = run(std::string("plays") + (line + 4));
    EXPECT_NE(plays.find(answer[0]), std::string::npos) << line;
  }
}

TEST(EngineCommands, EvalGivesFiveProbabilitiesAndTheirEquity) {
  std::vector<std::string> v = words(run("eval 4HPwATDgc/ABMA"));
  ASSERT_EQ(v.size(), 6u);
  double p[5];
  for (int i = 0; i < 5; ++i) {
    p[i] = std::stod(v[i]);
    EXPECT_GE(p[i], 0.0);
    EXPECT_LE(p[i], 1.0);
  }
  // Wins minus losses is p0 - (1 - p0) = 2 * p0 - 1; gammons and backgammons won add a point each
  // and those lost take one away. For 0.6, 0.2, 0.01, 0.1 and 0 that is 0.2 + 0.21 - 0.1 = 0.31.
  // The tolerance leaves room for rounding in the printed text.
  EXPECT_NEAR(std::stod(v[5]), 2 * p[0] - 1 + p[1] + p[2] - p[3] - p[4], 2e-6);
}

// Gives each test its own game with the weights loaded; if loading fails, the assertion in SetUp
// keeps the test body from running.
struct MatchFixture : ::testing::Test {
  std::unique_ptr<Game> g = std::make_unique<Game>();
  void SetUp() override {
    initGame(*g);
    ASSERT_TRUE(loadWeights(g->evaluator, host::programFolder())) << host::programFolder();
  }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Divides the number of games in the long match, because sanitized builds run much slower: 400
// games become 200.
constexpr int SanitizerScale = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int SanitizerScale = 2;
#else
constexpr int SanitizerScale = 1;
#endif
#else
constexpr int SanitizerScale = 1;
#endif

TEST_F(MatchFixture, PubevalCrushesRandomPlay) {
  host::resetRandom(1);
  MatchResult r = playMatch(*g, {MatchPlayerKind::Pubeval, 0}, {MatchPlayerKind::Random, 0}, 200);
  EXPECT_EQ(r.games, 200);
  // A mean above 1 point a game cannot come from single games alone, so gammons must be won as
  // well.
  EXPECT_GT(r.mean(), 1.0);
  EXPECT_GT(r.winsA, 180);
}

TEST_F(MatchFixture, SkillNineIsWellAheadOfPubeval) {
  const int games = 400 / SanitizerScale;
  host::resetRandom(2026);
  MatchResult r = playMatch(*g, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, games);
  EXPECT_GT(r.mean(), 0.15) << r.mean() << " +- " << r.standardError();
  std::printf("skill 9 against pubeval: %+.3f +- %.3f over %d games\n", r.mean(), r.standardError(), r.games);
  // The same seed replays the same games.
  host::resetRandom(2026);
  MatchResult first = playMatch(*g, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, 30);
  host::resetRandom(2026);
  MatchResult again = playMatch(*g, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, 30);
  EXPECT_EQ(again.pointsA, first.pointsA);
  EXPECT_EQ(again.winsA, first.winsA);
}

}  // namespace
