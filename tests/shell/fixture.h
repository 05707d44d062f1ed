// A started program without a window: private program and data folders,
// the headless host, and the start-up sequence run as the window would.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/animation.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "host/host_control.h"
#include "rules/game.h"
#include "rules/text.h"
#include "rules/threads.h"
#include "shell/window.h"

namespace shelltest {

using host::headless::FormStep;

inline FormStep press(int id) { return {FormStep::Press, id, false, u""}; }
inline FormStep tick(int id, bool on) { return {FormStep::Check, id, on, u""}; }
inline FormStep type(int id, std::u16string text) {
  return {FormStep::Type, id, false, std::move(text)};
}

// Removes a file or a whole tree, children before their folder because rmdir takes only an empty
// one. lstat does not follow links, so a symlink is unlinked and its target stays. A path that
// does not exist is passed over.
inline void removeAll(const std::string& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A folder left without read or write permission could not be listed or emptied.
    chmod(p.c_str(), 0755);
    if (DIR* d = opendir(p.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // Following these two entries would recurse without end or climb out of the tree.
        if (n != "." && n != "..") removeAll(p + "/" + n);
      }
      closedir(d);
    }
    rmdir(p.c_str());
  } else {
    unlink(p.c_str());
  }
}

inline std::string makeTemp() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
  // to a literal.
  char pattern[] = "/tmp/nuvra-shell-XXXXXX";
  return mkdtemp(pattern);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // caller goes on to read the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = makeTemp();
    programFolder_ = root_ + "/program";
    dataFolder_ = root_ + "/data";
    mkdir(programFolder_.c_str(), 0755);
    mkdir(dataFolder_.c_str(), 0755);
    host::overrideFolders(programFolder_, dataFolder_);
    host::headless::reset();
    skipAnimations = true;
  }

  void TearDown() override {
    // Workers finish first, as they may still be using the game that onDestroy takes down.
    waitForWorkers(game);
    if (gameIsSetUp()) onDestroy();
    host::overrideFolders("", "");
    removeAll(root_);
  }

  // Runs the start-up sequence with the steps of the forms it opens.
  int start(const std::vector<std::vector<FormStep>>& forms, int width = 480,
            int height = 588) {
    host::headless::scriptForms(forms);
    // The script must be in place before onCreate, which opens the forms as it runs.
    int r = onCreate(width, height);
    waitForWorkers(game);
    return r;
  }

  // Both players human, so that nothing moves by itself.
  void humansOnly() {
    GameLock lock(game);
    game.options.robot[0] = game.options.robot[1] = 0;
    game.options.savedRobot[0] = game.options.savedRobot[1] = 0;
  }

  std::vector<host::headless::MessageRecord> messages() {
    return host::headless::messages();
  }

  bool shown(const std::u16string& text) {
    for (const auto& m : messages())
      if (m.text == text) return true;
    return false;
  }

  std::string data(const std::string& name) const { return dataFolder_ + "/" + name; }

  std::string root_, programFolder_, dataFolder_;
};

}  // namespace shelltest
