#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sstream>
#include <thread>

#include "app/session/session.h"
#include "programs/nuvra-engine/autoplay.h"
#include "app/session/storage.h"
#include "core/formats/game_file.h"
#include "common/file_size_limit.h"
#include "app/session/fixture.h"
#include "common/fifo_rescue.h"
#include "common/layers.h"

namespace {

struct Outcome {
  int code;
  std::string text;
};

Outcome autoplay(std::vector<std::string> args) {
  args.insert(args.begin(), "autoplay");
  std::ostringstream out;
  int code = runAutoplay(args, out);
  return {code, out.str()};
}

// The result line without its time, which varies.
std::string withoutSeconds(const std::string& line) { return line.substr(0, line.find(" seconds")); }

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
  EXPECT_EQ(withoutSeconds(first.text), withoutSeconds(second.text));
}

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

TEST(Autoplay, AWriteThatFailsIsAFailedRun) {
  TempFolder folder;
  // A log of an earlier run, as in a folder in use: the counts of games in
  // the logs can then not be checked, only the writes themselves.
  writeWhole(folder.file("Nuvra_20250101_120000.mat"), " 5 point match\n");
  {
    FileSizeLimit fullAt(4096);
    Outcome r = autoplay({"--games", "40", "--seed", "3", "--folder", folder.path(), "--log"});
    EXPECT_EQ(r.code, ExitFailed) << r.text;
    EXPECT_NE(r.text.find("error: the match log " + folder.file("Nuvra.mat") +
                          " could not be written whole"),
              std::string::npos)
        << r.text;
  }
  EXPECT_EQ(readWhole(folder.file("Nuvra.mat")).size(), 4096u);

  // A saved game from before, which a failed save leaves as it was: it
  // reads back well, but the save did not happen.
  Outcome first = autoplay({"--games", "1", "--seed", "3", "--folder", folder.path(), "--save", "end.nvr"});
  ASSERT_EQ(first.code, 0) << first.text;
  const std::string before = readWhole(folder.file("end.nvr"));
  {
    FileSizeLimit fullAt(GameFileSize - 1);
    Outcome r = autoplay({"--games", "2", "--seed", "4", "--folder", folder.path(), "--save", "end.nvr"});
    EXPECT_EQ(r.code, ExitFailed) << r.text;
    EXPECT_NE(r.text.find("error: cannot write the saved game " + folder.file("end.nvr")),
              std::string::npos)
        << r.text;
  }
  EXPECT_EQ(readWhole(folder.file("end.nvr")), before);
}

TEST(Autoplay, StaleTemporaryFilesAreRemovedBeforeTheRun) {
  TempFolder folder;
  writeWhole(folder.file("current.nv.tmp-Ab12Cd"), "a save that was killed");
  Outcome r = autoplay({"--games", "1", "--seed", "6", "--folder", folder.path(), "--log"});
  EXPECT_EQ(r.code, 0) << r.text;
  EXPECT_FALSE(platform::pathExists(folder.file("current.nv.tmp-Ab12Cd")));
}

// With a skill of its own for each side the run hands the turn over before
// every move; what the host records of each turn must not pile up over the
// run (it did: every message box and timer start of every game was kept).
TEST(Autoplay, ALongRunWithASkillPerSideKeepsNoRecordPerTurn) {
  std::atomic<bool> running{true};
  std::atomic<std::size_t> mostHeld{0};
  std::thread watcher([&] {
    while (running) {
      const std::size_t held =
          platform::headless::messages().size() + platform::headless::timerStarts().size();
      mostHeld = std::max<std::size_t>(mostHeld, held);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Outcome r = autoplay({"--games", "12", "--skill0", "2", "--skill1", "7", "--seed", "8"});
  running = false;
  watcher.join();
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_LE(mostHeld, 3u);
}

// autoplay --save refuses a target that is not a regular file before it
// plays, and says so; the target is left as it was.
TEST(Autoplay, RefusesToSaveOverSpecialFiles) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo.nvr");
  ASSERT_TRUE(makeFifo(fifo));
  ASSERT_EQ(symlink("/dev/null", folder.file("null.nvr").c_str()), 0);
  for (const std::string& target : {fifo, folder.file("null.nvr"), std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    FifoRescue rescue(fifo);
    std::ostringstream out;
    EXPECT_EQ(runAutoplay({"autoplay", "--games", "1", "--folder", folder.path(), "--save", target}, out),
              ExitFailed);
    EXPECT_EQ(out.str(), "error: " + target + " is not a regular file; it is not replaced\n");
    EXPECT_FALSE(rescue.rescued());
  }
  EXPECT_TRUE(isFifo(fifo));
}

}  // namespace
