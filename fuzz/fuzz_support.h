// Shared set-up of the fuzz targets: a private data folder and a game of
// two humans, so that loading never starts a robot worker.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/view/layout.h"
#include "core/formats/options.h"
#include "platform/headless/headless.h"
#include "platform/control.h"
#include "app/session/session.h"

// Stops the run with a crash that libFuzzer reports, naming the broken rule.
#define FUZZ_CHECK(cond)                                        \
  do {                                                          \
    if (!(cond)) {                                              \
      std::fprintf(stderr, "check failed: %s\n", #cond);        \
      __builtin_trap();                                         \
    }                                                           \
  } while (0)

inline const std::string& fuzzFolder();

inline void removeFuzzFolder() {
  const std::string& folder = fuzzFolder();
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") unlink((folder + "/" + n).c_str());
    }
    closedir(d);
  }
  rmdir(folder.c_str());
}

// The data folder of the run: a fresh folder under /tmp, removed at exit.
inline const std::string& fuzzFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/nuvra-fuzz-XXXXXX";
    std::string f = mkdtemp(pattern);
    host::overrideFolders("", f);
    return f;
  }();
  static const bool cleanup = [] { return std::atexit(removeFuzzFolder) == 0; }();
  (void)cleanup;
  return folder;
}

inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

inline void setUpHumanGame() {
  initGame(game);
  setDefaultOptions(game, viewOptions);
  game.match.options.robot[0] = game.match.options.robot[1] = 0;
}
