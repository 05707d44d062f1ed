// POSIX file services shared by both hosts.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/platform.h"
#include "platform/control.h"

namespace nuvra::platform {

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

namespace {

// The prefix of an installed tree whose bin/ (or games/) is `exeFolder`.
std::string prefixAbove(const std::string& exeFolder) {
  const auto slash = exeFolder.rfind('/');
  return slash == std::string::npos ? exeFolder + "/.." : exeFolder.substr(0, slash);
}

}  // namespace

std::string programFolderBeside(const std::string& exeFolder) {
  // A build tree keeps data/ beside the executables; an installed tree,
  // wherever its prefix is, keeps it in share/nuvra/ next to bin/.
  if (pathExists(exeFolder + "/data")) return exeFolder + "/data";
  const std::string prefix = prefixAbove(exeFolder);
  if (pathExists(prefix + "/share/nuvra")) return prefix + "/share/nuvra";
  return exeFolder;
}

std::string userGuideBeside(const std::string& exeFolder) {
  for (const std::string& guide : {exeFolder + "/docs/user-guide.html",
                                   prefixAbove(exeFolder) + "/share/doc/nuvra/user-guide.html"})
    if (pathExists(guide)) return guide;
  return {};
}

std::string userGuidePath() { return userGuideBeside(executableFolder()); }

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

namespace {

// Opens a data file without ever waiting: a FIFO, a device or a folder in
// the place of a data file is refused as if it could not be opened, so that
// nothing at start-up or on Resume can hang on it.
File openRegular(const std::string& path, int flags) {
  const std::string native = nativePath(path);
  struct stat st;
  // A link is followed to its file, but a link that leads nowhere does not
  // make a file appear at the other end (as replaceableFile refuses it).
  if ((flags & O_CREAT) && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
      ::stat(native.c_str(), &st) != 0)
    return InvalidFile;
  int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return InvalidFile;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return InvalidFile;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

File openForRead(const std::string& path) { return openRegular(path, O_RDONLY); }

File createOrTruncate(const std::string& path) {
  // Truncated only once it is known to be a regular file.
  File f = openRegular(path, O_WRONLY | O_CREAT);
  if (f != InvalidFile && ::ftruncate(f, 0) != 0) {
    ::close(f);
    return InvalidFile;
  }
  return f;
}

File openOrCreate(const std::string& path) { return openRegular(path, O_RDWR | O_CREAT); }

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

bool closeFile(File f) { return f >= 0 && ::close(f) == 0; }

bool renameFile(const std::string& from, const std::string& to) {
  return std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
  File in = openForRead(from);
  if (in < 0) return false;
  // The copy is written under a temporary name and only then given its own,
  // so that a copy cut short (a kill, a full disk) is never left under the
  // kept name.
  const std::string target = nativePath(to);
  std::string tmp = target + ".tmp-XXXXXX";
  File out = ::mkstemp(tmp.data());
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
  ok = ok && ::fsync(out) == 0;
  ok = closeFile(out) && ok;
  if (ok) {
    ::chmod(tmp.c_str(), 0644);
    // A second name, which fails when `to` exists; where the file system
    // has no such names, a rename once `to` is known to be free.
    if (::link(tmp.c_str(), target.c_str()) != 0) {
      const bool noLinks = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS;
      ok = noLinks && !pathExists(to) && ::rename(tmp.c_str(), target.c_str()) == 0;
    }
  }
  ::unlink(tmp.c_str());
  return ok;
}

bool isTemporaryFileName(const std::string& name) {
  // replaceFileAtomically's names: the target's name, ".tmp-" and the six
  // characters mkstemp chooses.
  const std::string mark = ".tmp-";
  if (name.size() <= mark.size() + 6) return false;
  const std::size_t at = name.size() - 6 - mark.size();
  if (name.compare(at, mark.size(), mark) != 0) return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

int removeStaleTemporaryFiles(const std::string& folder) {
  const std::string native = nativePath(folder);
  DIR* d = ::opendir(native.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!isTemporaryFileName(name)) continue;
    const std::string path = native + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
      ++removed;
  }
  ::closedir(d);
  return removed;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::stat(nativePath(path).c_str(), &st) == 0;
}

bool isWritableFolder(const std::string& path) {
  const std::string native = nativePath(path);
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(native.c_str(), W_OK | X_OK) == 0;
}

bool createFolder(const std::string& path) {
  return ::mkdir(nativePath(path).c_str(), 0755) == 0 || errno == EEXIST;
}

bool replaceableFile(const std::string& path, std::string* target) {
  std::string where = nativePath(path);
  struct stat st;
  if (::lstat(where.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    if (target) *target = where;
    return true;  // a new file
  }
  if (S_ISLNK(st.st_mode)) {
    // Followed to the file it leads to; a link that leads nowhere is refused.
    char* real = ::realpath(where.c_str(), nullptr);
    if (!real) return false;
    where = real;
    std::free(real);
    if (::stat(where.c_str(), &st) != 0) return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  if (target) *target = where;
  return true;
}

bool replaceFileAtomically(const std::string& path, const void* data,
                           std::size_t size) {
  std::string target;
  if (!replaceableFile(path, &target)) return false;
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

}  // namespace nuvra::platform
