// A started program without a window: private program and data folders,
// the headless host, and the start-up sequence run as the window would.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/session/animation.h"
#include "common/temp_folder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/control.h"
#include "platform/settings.h"
#include "core/rules/flow.h"
#include "core/rules/text.h"
#include "app/session/threads.h"
#include "app/shell/window_events.h"
#include "common/layers.h"

namespace shelltest {

using platform::headless::FormStep;

inline FormStep press(int id) { return {FormStep::Press, id, false, u""}; }
inline FormStep tick(int id, bool on) { return {FormStep::Check, id, on, u""}; }
inline FormStep type(int id, std::u16string text) {
  return {FormStep::Type, id, false, std::move(text)};
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = makeTempFolder("/tmp/nuvra-shell-");
    programFolder_ = root_ + "/program";
    dataFolder_ = root_ + "/data";
    mkdir(programFolder_.c_str(), 0755);
    mkdir(dataFolder_.c_str(), 0755);
    platform::overrideFolders(programFolder_, dataFolder_);
    // The desktop settings too go to a folder of the test's own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? config : "";
    hadConfig_ = config != nullptr;
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    platform::reloadDesktopSettings();
    platform::headless::reset();
    skipAnimations = true;
  }

  void TearDown() override {
    waitForWorkers(game);
    if (gameIsSetUp()) onDestroy(game);
    platform::overrideFolders("", "");
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    platform::reloadDesktopSettings();
    removeTree(root_);
  }

  // Runs the start-up sequence with the steps of the forms it opens.
  int start(const std::vector<std::vector<FormStep>>& forms, int width = 480,
            int height = 588) {
    platform::headless::scriptForms(forms);
    int r = onCreate(game, width, height);
    waitForWorkers(game);
    return r;
  }

  // Both players human, so that nothing moves by itself.
  void humansOnly() {
    GameLock lock(game);
    game.match.options.robot[0] = game.match.options.robot[1] = 0;
    game.match.options.savedRobot[0] = game.match.options.savedRobot[1] = 0;
  }

  std::vector<platform::headless::MessageRecord> messages() {
    return platform::headless::messages();
  }

  bool shown(const std::u16string& text) {
    for (const auto& m : messages())
      if (m.text == text) return true;
    return false;
  }

  std::string data(const std::string& name) const { return dataFolder_ + "/" + name; }

  // The session the started program plays, as its main would own it.
  std::unique_ptr<Session> owned_ = std::make_unique<Session>();
  Session& game = *owned_;

  std::string root_, programFolder_, dataFolder_;
  std::string savedConfig_;
  bool hadConfig_ = false;
};

}  // namespace shelltest
