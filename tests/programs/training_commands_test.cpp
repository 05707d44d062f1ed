// The engine's train command: a run is a pure function of its seed and of
// its options, and options out of range are refused before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/core_fixtures.h"
#include "common/temp_folder.h"
#include "programs/nuvra-engine/train.h"
#include "common/layers.h"

namespace {

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string train(const std::filesystem::path& dir, const std::string& seed, const std::string& games = "24",
                  const std::string& rank = "0", const EngineArgs& more = {}) {
  std::ostringstream out;
  EngineArgs args = {"train", "--games", games, "--threads", "2", "--seed", seed, "--out", dir.string(),
                     "--bench-games", "0", "--round-moves", "40", "--rank", rank};
  args.insert(args.end(), more.begin(), more.end());
  EXPECT_EQ(runTrain(args, out), 0) << out.str();
  return fileBytes(dir / "contact.wt") + fileBytes(dir / "race.wt");
}

TEST(Training, RunIsAPureFunctionOfItsSeed) {
  const std::filesystem::path base = makeTempFolder("/tmp/nuvra-engine-train-");
  std::string a = train(base / "a", "7");
  std::string b = train(base / "b", "7");
  std::string c = train(base / "c", "8");
  EXPECT_EQ(a.size(), 2u * 33736u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The ranking updates look ahead on several threads; still repeatable,
  // and they change what is learnt.
  std::string ranked = train(base / "d", "7", "2", "0.3");
  EXPECT_EQ(ranked, train(base / "e", "7", "2", "0.3"));
  EXPECT_NE(ranked, train(base / "f", "7", "2", "0"));
  // So do the other ways of steering self-play: each is repeatable and
  // changes the nets.
  const EngineArgs steering[] = {
      {"--rank-pairs", "all", "--rank-keep", "6", "--rank-window", "0.3"},
      {"--explore", "0.2"},
      {"--choices-per-round", "50", "--choice-step", "0.3", "--choice-tolerance", "0.001"},
  };
  int k = 0;
  for (const EngineArgs& more : steering) {
    const std::string rank = more[0] == "--rank-pairs" ? "0.3" : "0";
    const std::string n = std::to_string(k);
    const std::string first = train(base / ("g" + n), "7", "2", rank, more);
    EXPECT_EQ(first, train(base / ("h" + n), "7", "2", rank, more)) << more[0];
    EXPECT_NE(first, train(base / ("i" + n), "7", "2", rank)) << more[0];
    ++k;
  }
  std::filesystem::remove_all(base);
}

TEST(Training, BadOptionsAreRefused) {
  const EngineArgs bad[] = {
      {"train", "--games"},
      {"train", "--games", "many"},
      {"train", "--threads", "0"},
      {"train", "--alpha", "-1"},
      {"train", "--colour", "blue"},
      {"train", "--bench-only", "yes"},
      {"train", "--bench-player", "three-ply"},
      {"train", "--rank", "-0.5"},
      {"train", "--rank", "nan"},
      {"train", "--bearoff-choices", "-5"},
      {"train", "--choice-margin", "nan"},
      {"train", "--choice-tolerance", "2"},
      {"train", "--choice-values", "-1"},
      {"train", "--choices-per-round", "-1"},
      {"train", "--choice-step", "-0.1"},
      {"train", "--explore", "1.5"},
      {"train", "--rank-keep", "1"},
      {"train", "--rank-keep", "17"},
      {"train", "--rank-pairs", "some"},
      // Numbers are read whole, finite and in range.
      {"train", "--games", "10abc"},
      {"train", "--games", "1e3"},
      {"train", "--threads", "4x"},
      {"train", "--seed", "-1"},
      {"train", "--seed", "12 "},
      {"train", "--alpha", "nan"},
      {"train", "--alpha", "inf"},
      {"train", "--alpha-end", "1e999"},
      {"train", "--alpha-end", "-nan"},
      {"train", "--explore", ""},
      // Rates beyond 1 make the weights run off to infinity.
      {"train", "--alpha", "1e308", "--alpha-end", "1e308", "--games", "20"},
      {"train", "--alpha", "2"},
      {"train", "--alpha-end", "1.5"},
      // The Expert's net: its own checkpoints and stops only.
      {"train", "--net", "both"},
      {"train", "--resume", "run/expert-checkpoint"},
      {"train", "--stop-at", "1000"},
      {"train", "--net", "expert", "--stop-at", "-1"},
      {"train", "--targets", "all-rolls"},
      {"train", "--net", "expert", "--targets", "every"},
  };
  for (const EngineArgs& args : bad) {
    std::ostringstream out;
    EXPECT_NE(runTrain(args, out), 0) << args.back();
    EXPECT_EQ(out.str().rfind("error: ", 0), 0u) << out.str();
  }
}

// The Expert's run takes the ranking options: each reaches the run and
// changes what it learns, and a ranked run is repeatable.
TEST(Training, ExpertRunTakesTheRankingOptions) {
  const std::filesystem::path base = makeTempFolder("/tmp/nuvra-engine-train-expert-");
  auto expert = [&](const std::string& name, const EngineArgs& more) {
    std::ostringstream out;
    EngineArgs args = {"train", "--net", "expert", "--from", weightsFolder(), "--games", "2", "--threads", "2",
                       "--seed", "3", "--out", (base / name).string(), "--bench-games", "0", "--round-moves", "40"};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(runTrain(args, out), 0) << out.str();
    return fileBytes(base / name / "expert.wt");
  };
  const std::string plain = expert("plain", {});
  const std::string ranked = expert("ranked", {"--rank", "0.3"});
  const std::string wide = expert("wide", {"--rank", "0.3", "--rank-pairs", "all", "--rank-keep", "6",
                                           "--rank-window", "0.3"});
  EXPECT_FALSE(plain.empty());
  EXPECT_NE(ranked, plain);
  EXPECT_NE(wide, ranked);
  EXPECT_EQ(wide, expert("wide-again", {"--rank", "0.3", "--rank-pairs", "all", "--rank-keep", "6",
                                        "--rank-window", "0.3"}));
  std::filesystem::remove_all(base);
}

}  // namespace
