/*
 * Runs the autoplay command inside the test process and checks its exit code, its printed text and
 * the files it leaves. Each test passes an option list to one helper, which adds the command name
 * and gathers code and text into one value. Tests that write files give a temporary folder and
 * read the results back from there. Runs are seeded, so that games can be repeated.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/commands.h"
#include "files/game_file.h"
#include "fixture.h"

namespace {

// The code is 0 for a finished run and 2 for refused arguments; the text holds the result line or
// the error.
struct Outcome {
  int code;
  std::string text;
};

// Takes the list by value because it puts the command name in front, so a caller can use the same
// arguments again.
Outcome autoplay(std::vector<std::string> args) {
  args.insert(args.begin(), "autoplay");
  std::ostringstream out;
  int code = runAutoplay(args, out);
  return {code, out.str()};
}

// The result line without its time, which varies.
std::string withoutSeconds(const std::string& line) { return line.substr(0, line.find(" seconds")); }

// Three games are asked for, yet the log must already have the heading of game 4: the next game
// has begun, and that is what the saved file can resume.
TEST(Autoplay, MoneyGamesLeaveLogAndResumableGame) {
  TempFolder folder;
  Outcome r = autoplay({"--games", "3", "--seed", "5", "--cube", "--jacoby", "--folder",
                        folder.path(), "--log", "--save", "end.nvr"});
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(r.text.rfind("games 3 scores P2 ", 0), 0u) << r.text;
  std::string log = readWhole(folder.file("Nuvra.mat"));
  EXPECT_EQ(log.rfind(" 0 point match\n\n Game 1 \n", 0), 0u) << log.substr(0, 80);
  EXPECT_NE(log.find("\n Game 4 \n"), std::string::npos);
  EXPECT_EQ(readWhole(folder.file("end.nvr")).size(), GameFileSize);
  EXPECT_EQ(readWhole(folder.file("Nuvra.set")).size(), 55u);
}

TEST(Autoplay, MatchesWithCubeAndCrawfordKeepOneLogPerMatch) {
  TempFolder folder;
  Outcome r = autoplay({"--matches", "2", "--length", "3", "--cube", "--crawford", "--seed", "2",
                        "--folder", folder.path(), "--log"});
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(r.text.rfind("matches 2 games ", 0), 0u) << r.text;
  // Counts logs kept under a name of their own, which start with "Nuvra_"; two matches must leave
  // two.
  int kept = 0;
  for (const std::string& n : folder.names())
    if (n != "Nuvra.mat" && n.rfind("Nuvra_", 0) == 0) ++kept;
  EXPECT_EQ(kept, 2);
}

TEST(Autoplay, EachSideItsOwnSkillAndTheSameSeedPlaysTheSameGames) {
  std::vector<std::string> args = {"--games", "2", "--skill0", "0", "--skill1", "9",
                                   "--seed", "11", "--nackgammon", "--resigns"};
  Outcome first = autoplay(args);
  ASSERT_EQ(first.code, 0) << first.text;
  Outcome second = autoplay(args);
  ASSERT_EQ(second.code, 0) << second.text;
  // The time taken differs between runs even when the games are the same, so it is cut off before
  // comparing.
  EXPECT_EQ(withoutSeconds(first.text), withoutSeconds(second.text));
}

// Covers values out of range, missing values, an unknown option, and options that do not go
// together, such as --games with --matches.
TEST(Autoplay, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--games", "0"},          {"--games"},
      {"--length", "100"},       {"--skill", "10"},
      {"--seed", "x"},           {"--frobnicate"},
      {"--log"},                 {"--games", "2", "--matches", "1"},
  };
  for (const auto& args : bad) {
    Outcome r = autoplay(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_EQ(r.text.rfind("error: ", 0), 0u) << r.text;
  }
}

}  // namespace
