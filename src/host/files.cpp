// POSIX file services shared by both hosts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "host/host.h"
#include "host/host_control.h"

namespace host {

namespace {
std::mutex folderMutex;
std::string programOverride;
std::string dataOverride;

std::string executableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string s(buf);
  auto slash = s.rfind('/');
  return slash == std::string::npos ? "." : s.substr(0, slash);
}
}  // namespace

std::string nativePath(const std::string& path) {
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  // "folder" + "\name" must not become "folder//name".
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out.push_back(c);
  return out;
}

void overrideFolders(const std::string& program, const std::string& data) {
  std::lock_guard<std::mutex> lock(folderMutex);
  programOverride = program;
  dataOverride = data;
}

std::string programFolder() {
  {
    std::lock_guard<std::mutex> lock(folderMutex);
    if (!programOverride.empty()) return programOverride;
  }
  if (const char* env = std::getenv("NUVRA_PROGRAM_FOLDER"); env && *env)
    return env;
  return programFolderBeside(executableFolder());
}

std::string programFolderBeside(const std::string& exeFolder) {
  // A build tree keeps data/ beside the executables; an installed tree,
  // wherever its prefix is, keeps it in share/nuvra/ next to bin/.
  if (pathExists(exeFolder + "/data")) return exeFolder + "/data";
  const auto slash = exeFolder.rfind('/');
  const std::string prefix =
      slash == std::string::npos ? exeFolder + "/.." : exeFolder.substr(0, slash);
  if (pathExists(prefix + "/share/nuvra")) return prefix + "/share/nuvra";
  return exeFolder;
}

std::string dataFolder() {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(folderMutex);
    folder = dataOverride;
  }
  if (folder.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) {
      folder = std::string(xdg) + "/Nuvra";
    } else {
      const char* home = std::getenv("HOME");
      folder = std::string(home && *home ? home : ".") + "/.local/share/Nuvra";
    }
  }
  if (!pathExists(folder)) {
    // Create every missing parent too.
    for (std::size_t i = 1; i <= folder.size(); ++i)
      if (i == folder.size() || folder[i] == '/')
        mkdir(folder.substr(0, i).c_str(), 0755);
  }
  return folder;
}

File openForRead(const std::string& path) {
  return ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
}

File createOrTruncate(const std::string& path) {
  return ::open(nativePath(path).c_str(),
                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

File openOrCreate(const std::string& path) {
  return ::open(nativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

long readBytes(File f, void* buffer, std::size_t n) {
  if (f < 0) return -1;
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::read(f, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return done ? static_cast<long>(done) : -1;
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

long writeBytes(File f, const void* buffer, std::size_t n) {
  if (f < 0) return -1;
  std::size_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < n) {
    ssize_t r = ::write(f, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return done ? static_cast<long>(done) : -1;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

bool seekToEnd(File f) { return f >= 0 && ::lseek(f, 0, SEEK_END) >= 0; }

bool flushFile(File f) { return f >= 0 && ::fsync(f) == 0; }

void closeFile(File f) {
  if (f >= 0) ::close(f);
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
  File in = openForRead(from);
  if (in < 0) return false;
  File out = ::open(nativePath(to).c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    closeFile(in);
    return false;
  }
  char buf[8192];
  bool ok = true;
  for (;;) {
    long n = readBytes(in, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (writeBytes(out, buf, static_cast<std::size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  closeFile(in);
  closeFile(out);
  return ok;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::stat(nativePath(path).c_str(), &st) == 0;
}

bool createFolder(const std::string& path) {
  return ::mkdir(nativePath(path).c_str(), 0755) == 0 || errno == EEXIST;
}

bool replaceFileAtomically(const std::string& path, const void* data,
                           std::size_t size) {
  std::string target = nativePath(path);
  std::string tmp = target + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = writeBytes(fd, data, size) == static_cast<long>(size) &&
            ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    ::chmod(tmp.c_str(), 0644);
    ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace host
