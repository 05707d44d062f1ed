// Data files that are not regular files: a FIFO, a folder or a device in
// their place is refused at once, as a missing file is, and never waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/fifo_rescue.h"
#include "files/game_file.h"
#include "files/match_log.h"
#include "fixture.h"
#include "rules/game.h"
#include "rules/threads.h"

namespace {

TEST(SpecialFiles, OpeningsRefuseAnythingButARegularFile) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo");
  const std::string sub = folder.file("folder");
  ASSERT_TRUE(makeFifo(fifo));
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  struct Opening {
    const char* what;
    host::File (*open)(const std::string&);
  };
  const Opening openings[] = {
      {"read", host::openForRead},
      {"create or truncate", host::createOrTruncate},
      {"open or create", host::openOrCreate},
  };
  for (const Opening& o : openings) {
    for (const std::string& path : {fifo, sub, std::string("/dev/null")}) {
      SCOPED_TRACE(std::string(o.what) + " " + path);
      FifoRescue rescue(fifo);
      host::File f = o.open(path);
      EXPECT_EQ(f, host::InvalidFile);
      host::closeFile(f);
      EXPECT_FALSE(rescue.rescued());
    }
  }
  EXPECT_TRUE(isFifo(fifo));
  // A regular file still opens, and a new one is created.
  host::File f = host::openOrCreate(folder.file("plain"));
  EXPECT_NE(f, host::InvalidFile);
  EXPECT_TRUE(host::closeFile(f));
}

TEST(SpecialFiles, GameFilesAndTheLogTakeAFifoAsMissing) {
  TempFolder folder;
  initGame(game);
  game.logFile = host::InvalidFile;
  const std::string saved = folder.file("game.nvr");
  ASSERT_TRUE(makeFifo(saved));
  ASSERT_TRUE(makeFifo(folder.file("Nuvra.mat")));
  {
    FifoRescue gameRescue(saved), logRescue(folder.file("Nuvra.mat"));
    // Load Game and Resume say nothing, as for a missing file.
    EXPECT_FALSE(loadGameFile(game, saved));
    std::string keptAs;
    EXPECT_EQ(resumeGameFile(game, saved, keptAs), ResumeResult::Missing);
    EXPECT_TRUE(host::headless::messages().empty());
    // The log says it can't be opened, as for a folder it can't write to.
    game.storeMatches = 1;
    openMatchLog(game);
    EXPECT_EQ(game.logFile, host::InvalidFile);
    EXPECT_EQ(game.storeMatches, 0);
    ASSERT_EQ(errorMessages().size(), 1u);
    EXPECT_EQ(errorMessages()[0].text, u"Failed to open match file.");
    EXPECT_FALSE(gameRescue.rescued());
    EXPECT_FALSE(logRescue.rescued());
  }
  EXPECT_TRUE(isFifo(saved));
}

}  // namespace
