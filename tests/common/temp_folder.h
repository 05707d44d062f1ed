// Private folders under /tmp and whole-file reads and writes.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// A new empty folder named from `prefix`, e.g. "/tmp/nuvra-files-".
inline std::string makeTempFolder(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  return mkdtemp(pattern.data());
}

// Removes `p` and everything under it; read-only folders a test made are
// opened up first so that they go too.
inline void removeTree(const std::string& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(p.c_str(), 0755);
    if (DIR* d = opendir(p.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") removeTree(p + "/" + n);
      }
      closedir(d);
    }
    rmdir(p.c_str());
  } else {
    unlink(p.c_str());
  }
}

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeWhole(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}
