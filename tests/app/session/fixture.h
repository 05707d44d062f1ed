// Helpers shared by the file tests: a private data folder and whole-file
// reads.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/session/session.h"
#include "common/temp_folder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/control.h"
#include "common/layers.h"

// A fresh data folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    path_ = makeTempFolder("/tmp/nuvra-files-");
    platform::overrideFolders("", path_);
    platform::headless::reset();
  }
  ~TempFolder() {
    platform::overrideFolders("", "");
    removeTree(path_);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(path_.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
      }
      closedir(d);
    }
    return out;
  }

 private:
  std::string path_;
};

inline std::vector<std::uint8_t> readBytesOf(const std::string& path) {
  std::string s = readWhole(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

inline std::vector<platform::headless::MessageRecord> errorMessages() {
  std::vector<platform::headless::MessageRecord> out;
  for (auto& m : platform::headless::messages())
    if (m.caption == u"Error" || m.caption == u"File not found") out.push_back(m);
  return out;
}
