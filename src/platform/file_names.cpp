// File names and folders of the desktop's file dialogs.
#include "platform/file_names.h"

#include <sys/stat.h>

namespace nuvra::platform {

namespace {

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Without the slashes at its end (but "/" stays "/").
std::string trimmed(const std::string& path) {
  std::string s = path;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string filterExtension(const std::string& filter) {
  const std::size_t bar = filter.find('|');
  if (bar == std::string::npos) return "";
  std::string pattern = filter.substr(bar + 1);
  const std::size_t end = pattern.find_first_of(";|");
  if (end != std::string::npos) pattern.resize(end);
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return "";
  const std::string extension = pattern.substr(1);
  if (extension.find_first_of("*?[/") != std::string::npos) return "";
  return extension;
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || extension.empty()) return path;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) return path;
  return path + extension;
}

std::string folderOf(const std::string& path) {
  const std::string s = trimmed(path);
  const std::size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return s.substr(0, slash);
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
  const std::string p = trimmed(path), f = trimmed(folder);
  if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
  return p.size() == f.size() || p[f.size()] == '/' || f == "/";
}

std::string dialogStartFolder(const std::string& lastFolder, const std::string& dataFolder,
                              const std::string& documentsFolder, const std::string& homeFolder) {
  for (const std::string& candidate : {lastFolder, documentsFolder}) {
    if (!isFolder(candidate)) continue;
    if (!dataFolder.empty() && isInsideFolder(candidate, dataFolder)) continue;
    return trimmed(candidate);
  }
  return homeFolder;
}

}  // namespace nuvra::platform
