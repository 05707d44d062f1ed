// The engine's commands as a driving script sees them, and the match
// harness with the shipped weights.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/rules/random.h"
#include "common/temp_folder.h"
#include "programs/nuvra-engine/engine.h"
#include "programs/nuvra-engine/play.h"
#include "training/match.h"
#include "programs/nuvra-engine/help.h"
#include "platform/platform.h"
#include "platform/control.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/flow.h"
#include "app/session/threads.h"
#include "common/layers.h"

namespace {

std::string run(const std::string& line) {
  std::istringstream in(line);
  EngineArgs args;
  for (std::string w; in >> w;) args.push_back(w);
  std::ostringstream out;
  EXPECT_NE(runPlayCommand(args, out), NotAPlayCommand) << line;
  return out.str();
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> v;
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

struct Answer {
  int code;
  std::string text;
};

Answer command(const std::string& line) {
  std::istringstream in(line);
  EngineArgs args;
  for (std::string w; in >> w;) args.push_back(w);
  std::ostringstream out;
  int code = runEngineCommand(args, out);
  return {code, out.str()};
}

TEST(EngineCommands, BadInputGetsOneErrorLineAndExitCodeTwo) {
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
      "set deeper 17",
      "set deep-margin -1",
      "match robot:9 nobody 10",
      "match robot:10 pubeval 10",
      "match pubeval random 0",
      "match pubeval random",
      "bearoff 0",
      "bearoff 10 far",
      "bearoff 10 close 2",
      "bench now",
      "frobnicate",
      "autoplay --games 0",
      "autoplay --games=5",  // autoplay's options take their value apart
      "snapshot /nonexistent/out.png 4HPwATDgc/ABMA --crawford=1",  // a flag takes none
      "snapshot",
      "train --games 10abc",
      // A finished game is not a position to play or estimate.
      "plays AAAAAAAAAAAAAA 3 1",
      "move AAAAAAAAAAAAAA 3 1",
      "eval AAAAAAAAAAAAAA",
      "plays 4HPwATAAAAAAAA 3 1",  // the side on roll has borne off all
      "eval AAAA/v8AAAAAAA",      // the other side has
      // The commands without arguments take none.
      "help x",
      "--help x",
      "--version x",
  };
  for (const char* line : bad) {
    Answer a = command(line);
    EXPECT_EQ(a.code, ExitBadInput) << line;
    EXPECT_EQ(a.text.rfind("error: ", 0), 0u) << line << " -> " << a.text;
    EXPECT_EQ(a.text.find('\n'), a.text.size() - 1) << line << " -> " << a.text;
  }
  std::ostringstream out;
  EXPECT_EQ(runPlayCommand({"frobnicate"}, out), NotAPlayCommand);
}

TEST(EngineCommands, AFailureExitsOneAndSuccessZero) {
  // Without weight files the robot's commands can't be carried out.
  const std::string empty = makeTempFolder("/tmp/nuvra-engine-");
  platform::overrideFolders(empty, "");
  for (const char* line : {"move 4HPwATDgc/ABMA 3 1", "eval 4HPwATDgc/ABMA", "bench", "match robot:5 pubeval 1"}) {
    Answer a = command(line);
    EXPECT_EQ(a.code, ExitFailed) << line;
    EXPECT_EQ(a.text.rfind("error: cannot read the network weights", 0), 0u) << a.text;
  }
  platform::overrideFolders("", "");
  removeTree(empty);
  for (const char* line : {"plays 4HPwATDgc/ABMA 3 1", "set skill 9", "set seed 4", "help", "--help",
                           "--version", "match pubeval random 2"}) {
    Answer a = command(line);
    EXPECT_EQ(a.code, ExitOk) << line << " -> " << a.text;
    EXPECT_EQ(a.text.find("error:"), std::string::npos) << line << " -> " << a.text;
  }
  EXPECT_EQ(command("--version").text, std::string("nuvra-engine ") + NUVRA_VERSION + "\n");
}

// The real program: a command given as arguments sets the exit code (bad
// input 2; an answer that can't be written, or a training run from a
// folder without weights, 1); line by line the session goes on after a bad
// line, or a finished game, and ends with 0.
TEST(EngineCommands, TheProgramsExitCodes) {
  const std::string engine = std::string(NUVRA_BINARY_DIR) + "/nuvra-engine";
  auto exitCode = [](const std::string& shell) {
    int status = std::system(shell.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const struct {
    const char* arguments;
    int code;
  } cases[] = {
      {"plays x 1 2 >/dev/null", 2},
      {"set skill 10 >/dev/null", 2},
      {"nothing >/dev/null", 2},
      {"set skill 3 >/dev/null", 0},
      {"--help >/dev/null", 0},
      {"--help >/dev/full 2>/dev/null", 1},
      {"--version >/dev/full 2>/dev/null", 1},
      {"plays 4HPwATDgc/ABMA 3 1 >/dev/full 2>/dev/null", 1},
      {"train --from /nonexistent >/dev/null", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(exitCode(engine + " " + c.arguments), c.code) << c.arguments;

  const struct {
    const char* lines;
    const char* answers;
  } sessions[] = {
      {"plays x 1 2\\nnothing\\nset skill 3\\n",
       "error: invalid position ID x\nerror: unknown command nothing (help lists the commands)\nok\n"},
      {"plays AAAAAAAAAAAAAA 3 1\\nset skill 3\\n",
       "error: the game is over in AAAAAAAAAAAAAA (a side has no checkers left)\nok\n"},
  };
  const std::string folder = makeTempFolder("/tmp/nuvra-engine-");
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.lines);
    EXPECT_EQ(exitCode(std::string("printf '") + session.lines + "' | " + engine + " >" + folder + "/out"), 0);
    EXPECT_EQ(readWhole(folder + "/out"), session.answers);
  }
  removeTree(folder);
}

// Every command of the help is in the user guide's table with the same
// arguments, and the table lists no other; each one is a command the
// engine knows.
TEST(EngineCommands, HelpListsEveryCommandAsTheUserGuideDoes) {
  std::ifstream guide(std::string(NUVRA_SOURCE_DIR) + "/docs/user-guide.md");
  ASSERT_TRUE(guide.good());
  std::set<std::string> inGuide;
  bool inEngineSection = false;
  for (std::string line; std::getline(guide, line);) {
    if (line.rfind("## ", 0) == 0) inEngineSection = line == "## nuvra-engine";
    if (!inEngineSection || line.rfind("| `", 0) != 0) continue;
    // The first cell: one or more usages in backticks.
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
      std::size_t end = cell.find('`', at + 1);
      inGuide.insert(cell.substr(at + 1, end - at - 1));
      at = end;
    }
  }
  std::set<std::string> inHelp;
  const std::string help = engineHelpText();
  for (const EngineCommandHelp& c : engineCommands()) {
    inHelp.insert(c.usage);
    EXPECT_NE(help.find(std::string("  ") + c.usage + "  "), std::string::npos) << c.usage;
    // Known to the engine: never "unknown command", whatever it makes of
    // the missing arguments.
    const std::string name = std::string(c.usage).substr(0, std::string(c.usage).find(' '));
    if (name == "bench" || name == "bearoff" || name == "autoplay" || name == "train") continue;
    EXPECT_EQ(command(name).text.find("unknown command"), std::string::npos) << name;
  }
  EXPECT_EQ(inGuide, inHelp);
}

TEST(EngineCommands, PlaysListsEveryDistinctResult) {
  std::vector<std::string> ids = words(run("plays 4HPwATDgc/ABMA 3 1"));
  EXPECT_EQ(ids.size(), 16u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_TRUE(std::set<std::string>(ids.begin(), ids.end()).count("4HPwATCwZ/ABMA"));
}

TEST(EngineCommands, MoveAnswersALegalPlayWithItsNotation) {
  ASSERT_EQ(run("set skill 9"), "ok\n");
  EXPECT_EQ(run("move 4HPwATDgc/ABMA 3 1"), "4HPwATCwZ/ABMA 8/5 6/5\n");
  // Whatever it plays, the result is one of the legal results.
  const char* cases[] = {"move 4HPwATDgc/ABMA 6 6", "move 4HPwATDgc/ABMA 2 5", "move 4HPwATDgc/ABMA 4 4"};
  for (const char* line : cases) {
    std::vector<std::string> answer = words(run(line));
    ASSERT_GE(answer.size(), 2u) << line;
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
  EXPECT_NEAR(std::stod(v[5]), 2 * p[0] - 1 + p[1] + p[2] - p[3] - p[4], 2e-6);
}

// The robot's play on bench's fixed positions at skill 9 and at the Expert
// level, as bench prints it. A different value means the robot plays
// differently (its search, its weights or the rules changed); when that is
// meant, record the new value of `nuvra-engine bench` (its "signature"
// line) here.
constexpr const char* RecordedSignature = "7064294727575297616";

TEST(EngineCommands, BenchSignatureIsTheRecordedPlay) {
  // Other settings of the Expert's look-ahead do not reach the signature:
  // it is the play of the robot the game ships.
  ASSERT_EQ(run("set candidates 3"), "ok\n");
  ASSERT_EQ(run("set margin 5"), "ok\n");
  ASSERT_EQ(run("set deeper 3"), "ok\n");
  ASSERT_EQ(run("set deep-margin 50"), "ok\n");
  const std::string text = run("bench");
  run("set candidates 8");
  run("set margin 32");
  run("set deeper " + std::to_string(ExpertDeeper));
  run("set deep-margin " + std::to_string(static_cast<int>(ExpertDeepMargin * 100 + 0.5)));
  const std::size_t at = text.find("\nsignature ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at + 11), std::string(RecordedSignature) + "\n");
}

struct MatchFixture : ::testing::Test {
  std::unique_ptr<Session> g = std::make_unique<Session>();
  void SetUp() override {
    initGame(*g);
    ASSERT_TRUE(loadWeights(g->robot.evaluator, platform::programFolder())) << platform::programFolder();
  }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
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
  resetRandom(1);
  MatchResult r = playMatch(g->robot, {MatchPlayerKind::Pubeval, 0}, {MatchPlayerKind::Random, 0}, 200);
  EXPECT_EQ(r.games, 200);
  EXPECT_GT(r.mean(), 1.0);
  EXPECT_GT(r.winsA, 180);
}

TEST_F(MatchFixture, SkillNineIsWellAheadOfPubeval) {
  const int games = 400 / SanitizerScale;
  resetRandom(2026);
  MatchResult r = playMatch(g->robot, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, games);
  EXPECT_GT(r.mean(), 0.15) << r.mean() << " +- " << r.standardError();
  std::printf("skill 9 against pubeval: %+.3f +- %.3f over %d games\n", r.mean(), r.standardError(), r.games);
  // The same seed replays the same games.
  resetRandom(2026);
  MatchResult first = playMatch(g->robot, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, 30);
  resetRandom(2026);
  MatchResult again = playMatch(g->robot, {MatchPlayerKind::Robot, 9}, {MatchPlayerKind::Pubeval, 0}, 30);
  EXPECT_EQ(again.pointsA, first.pointsA);
  EXPECT_EQ(again.winsA, first.winsA);
}

// A session reads the weights once: taking the files away after the first
// `move` does not stop the next. Another folder is read afresh, and weight
// files cut short are refused there as missing ones are.
TEST(EngineCommands, WeightsAreReadOncePerFolder) {
  const std::string folder = makeTempFolder("/tmp/nuvra-engine-");
  const std::string shipped = std::string(NUVRA_SOURCE_DIR) + "/data/";
  for (const char* name : {"race.wt", "contact.wt"})
    writeWhole(folder + "/" + name, readWhole(shipped + name));
  platform::overrideFolders(folder, "");
  const Answer first = command("move 4HPwATDgc/ABMA 3 1");
  EXPECT_EQ(first.code, ExitOk) << first.text;
  for (const char* name : {"race.wt", "contact.wt"}) std::remove((folder + "/" + name).c_str());
  const Answer again = command("move 4HPwATDgc/ABMA 3 1");
  EXPECT_EQ(again.code, ExitOk) << again.text;
  EXPECT_EQ(again.text, first.text);

  const std::string cut = makeTempFolder("/tmp/nuvra-engine-");
  writeWhole(cut + "/race.wt", readWhole(shipped + "race.wt"));
  writeWhole(cut + "/contact.wt", readWhole(shipped + "contact.wt").substr(0, 33735));
  platform::overrideFolders(cut, "");
  const Answer refused = command("eval 4HPwATDgc/ABMA");
  EXPECT_EQ(refused.code, ExitFailed);
  EXPECT_EQ(refused.text.rfind("error: cannot read the network weights", 0), 0u) << refused.text;
  platform::overrideFolders("", "");
  removeTree(folder);
  removeTree(cut);
}

// After `set skill expert` the exact bear-off table is built on a thread
// of its own; a bear-off decision asked for at once waits for it and plays
// one of the legal plays (the table's best: both checkers off).
TEST(EngineCommands, TheExpertsTableIsBuiltBesideTheSession) {
  const char* const race = "MwIAgGMAAAAAAA";  // five checkers against three
  EXPECT_EQ(command("set skill expert").text, "ok\n");
  const Answer move = command(std::string("move ") + race + " 6 2");
  EXPECT_EQ(move.code, ExitOk) << move.text;
  const std::vector<std::string> played = words(move.text);
  ASSERT_FALSE(played.empty());
  const std::vector<std::string> legal = words(command(std::string("plays ") + race + " 6 2").text);
  EXPECT_NE(std::find(legal.begin(), legal.end(), played[0]), legal.end()) << move.text;
  EXPECT_EQ(move.text, "MwIAgBEAAAAAAA 5/off 2/off\n");
  EXPECT_EQ(command("set skill 9").text, "ok\n");
}

}  // namespace
