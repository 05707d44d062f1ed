// Names and folders of the desktop's file dialogs.
#include "platform/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_folder.h"
#include "common/layers.h"

namespace {

TEST(FileNames, ExtensionFromTheFilter) {
  struct Case {
    const char* filter;
    const char* extension;
  };
  const Case cases[] = {
      {"Nuvra games (*.nvr)|*.nvr", ".nvr"},
      {"Position (*.pos)|*.pos", ".pos"},
      {"Logs|*.mat;*.txt", ".mat"},
      {"Anything|*", ""},
      {"Anything|*.*", ""},
      {"no pattern", ""},
      {"Odd|file.nvr", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(platform::filterExtension(c.filter), c.extension);
  }
}

TEST(FileNames, ExtensionAddedOnlyToANameWithoutOne) {
  struct Case {
    const char* typed;
    const char* saved;
  };
  const Case cases[] = {
      {"/home/ann/mygame", "/home/ann/mygame.nvr"},
      {"/home/ann/mygame.nvr", "/home/ann/mygame.nvr"},
      {"/home/ann/my.game", "/home/ann/my.game"},
      {"/home/ann/.nvr", "/home/ann/.nvr.nvr"},
      // A dot in a folder's name is not the file's extension.
      {"/home/ann/games.old/mygame", "/home/ann/games.old/mygame.nvr"},
      {"mygame", "mygame.nvr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(platform::withDefaultExtension(c.typed, ".nvr"), c.saved);
  }
  EXPECT_EQ(platform::withDefaultExtension("/home/ann/mygame", ""), "/home/ann/mygame");
}

TEST(FileNames, FoldersOfPaths) {
  EXPECT_EQ(platform::folderOf("/home/ann/mygame.nvr"), "/home/ann");
  EXPECT_EQ(platform::folderOf("/mygame.nvr"), "/");
  EXPECT_EQ(platform::folderOf("/home/ann/games/"), "/home/ann");
  EXPECT_TRUE(platform::isInsideFolder("/home/ann/.local/share/Nuvra", "/home/ann/.local/share/Nuvra"));
  EXPECT_TRUE(platform::isInsideFolder("/home/ann/.local/share/Nuvra/old/", "/home/ann/.local/share/Nuvra/"));
  EXPECT_FALSE(platform::isInsideFolder("/home/ann/.local/share/Nuvra2", "/home/ann/.local/share/Nuvra"));
  EXPECT_FALSE(platform::isInsideFolder("/home/ann", "/home/ann/.local/share/Nuvra"));
  EXPECT_FALSE(platform::isInsideFolder("/home/ann", ""));
}

class StartFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = makeTempFolder("/tmp/nuvra-folders-");
    for (const char* f : {"/home", "/home/Documents", "/home/games", "/home/data",
                          "/home/data/saved"})
      mkdir((root + f).c_str(), 0700);
  }
  void TearDown() override { removeTree(root); }
  std::string at(const char* f) const { return root + f; }
  std::string root;
};

TEST_F(StartFolder, LastUsedThenDocumentsThenHomeButNeverTheDataFolder) {
  struct Case {
    const char* what;
    const char* last;
    const char* documents;
    const char* expected;
  };
  const Case cases[] = {
      {"the folder used last", "/home/games", "/home/Documents", "/home/games"},
      {"nothing used yet", "", "/home/Documents", "/home/Documents"},
      {"the folder used last is gone", "/home/gone", "/home/Documents", "/home/Documents"},
      {"the data folder", "/home/data", "/home/Documents", "/home/Documents"},
      {"inside the data folder", "/home/data/saved", "/home/Documents", "/home/Documents"},
      {"no documents folder", "", "", "/home"},
      {"the documents folder is missing", "", "/home/Documents-gone", "/home"},
      {"documents set to the data folder", "", "/home/data", "/home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string last = *c.last ? at(c.last) : "";
    const std::string documents = *c.documents ? at(c.documents) : "";
    EXPECT_EQ(platform::dialogStartFolder(last, at("/home/data"), documents, at("/home")),
              at(c.expected));
  }
}

}  // namespace
