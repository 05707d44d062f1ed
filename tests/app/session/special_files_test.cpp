// Data files that are not regular files: a FIFO, a folder or a device in
// their place is refused at once, as a missing file is, and never waited on.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <sstream>

#include "app/session/session.h"
#include "common/fifo_rescue.h"
#include "app/session/storage.h"
#include "core/formats/game_file.h"
#include "app/session/match_record.h"
#include "fixture.h"
#include "core/rules/flow.h"
#include "app/session/threads.h"
#include "common/layers.h"

namespace {

TEST(SpecialFiles, OpeningsRefuseAnythingButARegularFile) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo");
  const std::string sub = folder.file("folder");
  ASSERT_TRUE(makeFifo(fifo));
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  struct Opening {
    const char* what;
    platform::File (*open)(const std::string&);
  };
  const Opening openings[] = {
      {"read", platform::openForRead},
      {"create or truncate", platform::createOrTruncate},
      {"open or create", platform::openOrCreate},
  };
  for (const Opening& o : openings) {
    for (const std::string& path : {fifo, sub, std::string("/dev/null")}) {
      SCOPED_TRACE(std::string(o.what) + " " + path);
      FifoRescue rescue(fifo);
      platform::File f = o.open(path);
      EXPECT_EQ(f, platform::InvalidFile);
      platform::closeFile(f);
      EXPECT_FALSE(rescue.rescued());
    }
  }
  EXPECT_TRUE(isFifo(fifo));
  // A regular file still opens, and a new one is created.
  platform::File f = platform::openOrCreate(folder.file("plain"));
  EXPECT_NE(f, platform::InvalidFile);
  EXPECT_TRUE(platform::closeFile(f));
}

TEST(SpecialFiles, GameFilesAndTheLogTakeAFifoAsMissing) {
  TempFolder folder;
  const std::unique_ptr<Session> owned = std::make_unique<Session>();
  Session& game = *owned;
  initGame(game);
  game.logFile = platform::InvalidFile;
  const std::string saved = folder.file("game.nvr");
  ASSERT_TRUE(makeFifo(saved));
  ASSERT_TRUE(makeFifo(folder.file("Nuvra.mat")));
  {
    FifoRescue gameRescue(saved), logRescue(folder.file("Nuvra.mat"));
    // Load Game and Resume say nothing, as for a missing file.
    EXPECT_FALSE(loadGameFile(game, saved));
    std::string keptAs;
    EXPECT_EQ(resumeGameFile(game, saved, keptAs), ResumeResult::Missing);
    EXPECT_TRUE(platform::headless::messages().empty());
    // The log says it can't be opened, as for a folder it can't write to.
    game.storeMatches = 1;
    openMatchLog(game);
    EXPECT_EQ(game.logFile, platform::InvalidFile);
    EXPECT_EQ(game.storeMatches, 0);
    ASSERT_EQ(errorMessages().size(), 1u);
    EXPECT_EQ(errorMessages()[0].text, u"Failed to open match file.");
    EXPECT_FALSE(gameRescue.rescued());
    EXPECT_FALSE(logRescue.rescued());
  }
  EXPECT_TRUE(isFifo(saved));
}

// One rule for every file written whole: a regular file is replaced; a
// link is followed and the file it leads to is replaced beside it, the
// link staying; anything else (a FIFO, a folder, a device, a link to one
// or a link that leads nowhere) is refused and left as it was.
TEST(SpecialFiles, ReplacementsFollowLinksAndRefuseEverythingElse) {
  TempFolder folder;
  TempFolder elsewhere;
  const std::string fifo = folder.file("fifo");
  ASSERT_TRUE(makeFifo(fifo));
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/null", folder.file("to-null").c_str()), 0);
  ASSERT_EQ(symlink(fifo.c_str(), folder.file("to-fifo").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.file("missing").c_str(), folder.file("to-nothing").c_str()), 0);
  for (const char* name : {"fifo", "folder", "to-null", "to-fifo", "to-nothing"}) {
    SCOPED_TRACE(name);
    FifoRescue rescue(fifo);
    EXPECT_FALSE(platform::replaceableFile(folder.file(name)));
    EXPECT_FALSE(platform::replaceFileAtomically(folder.file(name), "new", 3));
    EXPECT_FALSE(rescue.rescued());
  }
  EXPECT_TRUE(isFifo(fifo));
  struct stat st;
  EXPECT_EQ(lstat(folder.file("to-null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A link that leads nowhere makes no file appear at its end, for an
  // append as for a replacement.
  EXPECT_EQ(platform::openOrCreate(folder.file("to-nothing")), platform::InvalidFile);
  EXPECT_FALSE(platform::pathExists(elsewhere.file("missing")));

  // A link to a regular file elsewhere: written there, the link stays, and
  // no temporary file is left on either side.
  writeWhole(elsewhere.file("current.nv"), "old");
  ASSERT_EQ(symlink(elsewhere.file("current.nv").c_str(), folder.file("current.nv").c_str()), 0);
  EXPECT_TRUE(platform::replaceFileAtomically(folder.file("current.nv"), "new", 3));
  EXPECT_EQ(readWhole(elsewhere.file("current.nv")), "new");
  EXPECT_EQ(lstat(folder.file("current.nv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.path()), 0);
  EXPECT_EQ(platform::removeStaleTemporaryFiles(elsewhere.path()), 0);
}

// A kept copy of the match log appears under its dated name only once it
// is whole: a copy killed halfway (here by the signal of a file grown past
// its limit) leaves at most a temporary file, which the next start removes.
TEST(SpecialFiles, AKeptCopyKilledHalfwayLeavesNoKeptFile) {
  TempFolder folder;
  writeWhole(folder.file("Nuvra.mat"), std::string(200000, 'x'));
  const std::string kept = folder.file("Nuvra_20250101_120000.mat");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);  // killed in the middle of the copy
    platform::copyFileNoOverwrite(folder.file("Nuvra.mat"), kept);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(platform::pathExists(kept));
  EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.path()), 1);
  // A whole copy, and none over a file that is there.
  EXPECT_TRUE(platform::copyFileNoOverwrite(folder.file("Nuvra.mat"), kept));
  EXPECT_EQ(readWhole(kept).size(), 200000u);
  writeWhole(folder.file("other.mat"), "other");
  EXPECT_FALSE(platform::copyFileNoOverwrite(folder.file("other.mat"), kept));
  EXPECT_EQ(readWhole(kept).size(), 200000u);
  EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.path()), 0);
}

}  // namespace
