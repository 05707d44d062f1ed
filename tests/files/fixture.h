// Helpers shared by the file tests: a private data folder and whole-file
// reads.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/host.h"
#include "host/host_control.h"

// A fresh data folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/nuvra-files-XXXXXX";
    path_ = mkdtemp(pattern);
    host::overrideFolders("", path_);
    host::headless::reset();
  }
  ~TempFolder() {
    host::overrideFolders("", "");
    removeAll(path_);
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
  static void removeAll(const std::string& p) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      chmod(p.c_str(), 0755);
      if (DIR* d = opendir(p.c_str())) {
        while (dirent* e = readdir(d)) {
          std::string n = e->d_name;
          if (n != "." && n != "..") removeAll(p + "/" + n);
        }
        closedir(d);
      }
      rmdir(p.c_str());
    } else {
      unlink(p.c_str());
    }
  }
  std::string path_;
};

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> readBytesOf(const std::string& path) {
  std::string s = readWhole(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

inline void writeWhole(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::vector<host::headless::MessageRecord> errorMessages() {
  std::vector<host::headless::MessageRecord> out;
  for (auto& m : host::headless::messages())
    if (m.caption == u"Error" || m.caption == u"File not found") out.push_back(m);
  return out;
}
