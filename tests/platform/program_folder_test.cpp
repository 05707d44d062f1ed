// Where the programs look for their weights, sounds and pictures: the build
// tree's data/ and an installed tree's share/nuvra/, under any prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/temp_folder.h"
#include "platform/control.h"
#include "common/layers.h"

namespace {

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override { root = makeTempFolder("/tmp/nuvra-program-"); }
  void TearDown() override { removeTree(root); }
  void makeFolders(std::initializer_list<const char*> relative) {
    for (const char* r : relative) {
      std::string path = root;
      for (std::string rest = r; !rest.empty();) {
        const auto slash = rest.find('/');
        path += '/';
        path += rest.substr(0, slash);
        mkdir(path.c_str(), 0755);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
      }
    }
  }
  std::string root;
};

TEST_F(ProgramFolder, BuildTreeInstalledTreeOrTheExecutablesOwn) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> folders;
    const char* exe;
    const char* expected;
  };
  const Case cases[] = {
      {"build tree", {"build/data"}, "build", "build/data"},
      {"installed", {"usr/bin", "usr/share/nuvra"}, "usr/bin", "usr/share/nuvra"},
      // A data/ beside the executable wins over an installed tree around it.
      {"both", {"p/bin/data", "p/share/nuvra"}, "p/bin", "p/bin/data"},
      {"another program's share", {"q/bin", "q/share/other"}, "q/bin", "q/bin"},
      {"nothing", {"r/bin"}, "r/bin", "r/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeFolders(c.folders);
    EXPECT_EQ(platform::programFolderBeside(root + "/" + c.exe), root + "/" + c.expected);
  }
}

TEST_F(ProgramFolder, TheUserGuideOfABuildTreeOrAnInstalledTree) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> files;
    const char* exe;
    const char* expected;  // "" when there is none
  };
  const Case cases[] = {
      {"build tree", {"build/docs/user-guide.html"}, "build", "build/docs/user-guide.html"},
      {"installed in games", {"usr/games/nuvra", "usr/share/doc/nuvra/user-guide.html"},
       "usr/games", "usr/share/doc/nuvra/user-guide.html"},
      {"installed in bin", {"opt/bin/nuvra", "opt/share/doc/nuvra/user-guide.html"}, "opt/bin",
       "opt/share/doc/nuvra/user-guide.html"},
      // The Markdown alone is no page for the browser.
      {"source only", {"src/docs/user-guide.md"}, "src", ""},
      {"none", {"r/bin/nuvra"}, "r/bin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : c.files) {
      std::string f = file;
      makeFolders({f.substr(0, f.rfind('/')).c_str()});
      writeWhole(root + "/" + f, "x");
    }
    const std::string expected = *c.expected ? root + "/" + c.expected : "";
    EXPECT_EQ(platform::userGuideBeside(root + "/" + c.exe), expected);
  }
}

}  // namespace
