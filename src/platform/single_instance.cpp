// The single-instance lock and socket in the user's runtime folder.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace nuvra::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char Answer[] = "front\n";

std::string systemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Creates `folder` and its missing parents, owner-only, and makes sure that
// nobody else can reach into it: it must be a real folder (not a link) of
// this user. One of ours that others may read is closed up.
bool preparePrivateFolder(const std::string& folder, std::string& problem) {
  for (std::size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    problem = systemError("cannot create the folder " + folder, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    problem = folder + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    problem = folder + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    problem = systemError("cannot make " + folder + " private", errno);
    return false;
  }
  return true;
}

// The name of the lock and the socket: one pair per data folder, so that
// copies with data folders of their own run side by side.
std::string keyOf(const std::string& dataFolder) {
  char resolved[PATH_MAX];
  const std::string path = ::realpath(dataFolder.c_str(), resolved) ? resolved : dataFolder;
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : path) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool fillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Asks the copy that holds the lock to come to the front; true once it has
// answered. Neither the connection nor the answer is waited for beyond
// `deadline`.
bool askFirstCopy(const std::string& path, Clock::time_point deadline) {
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool answered = false;
  // A first copy that does not accept fills its queue; a connection then
  // fails at once (EAGAIN) rather than waiting.
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (r == 0 || errno == EINPROGRESS) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
      int n = ::poll(&p, 1, millisecondsLeft(deadline));
      if (n < 0 && errno == EINTR) continue;
      if (n == 1) {
        char buffer[16];
        answered = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0;
      }
      break;
    }
  }
  ::close(fd);
  return answered;
}

void listenForLaterCopies(Instance& instance, const std::string& path) {
  sockaddr_un addr;
  // Without the socket this copy still runs; later copies then say that it
  // does not answer.
  if (!fillAddress(path, addr)) return;
  ::unlink(path.c_str());  // left behind by a copy that was killed
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  instance.listenFd = fd;
  instance.socketPath = path;
}

}  // namespace

std::string runtimeFolder() {
  // Relative paths in these variables are invalid and ignored.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/nuvra";
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/nuvra";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.cache/nuvra";
}

InstanceClaim claimInstance(const std::string& dataFolder, Instance& instance,
                            std::string& problem, int waitMs) {
  instance = Instance{};
  problem.clear();
  const std::string folder = runtimeFolder();
  if (!preparePrivateFolder(folder, problem)) return InstanceClaim::Failed;
  const std::string base = folder + "/" + keyOf(dataFolder);
  const std::string lockPath = base + ".lock";
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
      problem = systemError("cannot open the lock " + lockPath, errno);
      return InstanceClaim::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      problem = "the lock " + lockPath + " is not a file";
      return InstanceClaim::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // A copy that ends removes the lock's file while it still holds it.
      // If that happened between our open and our lock, we hold a file
      // nobody else will ever open: start again with the file now there.
      struct stat now;
      if (::lstat(lockPath.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        continue;
      }
      instance.lockFd = fd;
      instance.lockPath = lockPath;
      listenForLaterCopies(instance, base + ".sock");
      return InstanceClaim::First;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      problem = systemError("cannot take the lock " + lockPath, error);
      return InstanceClaim::Failed;
    }
    // The first copy may still be opening its socket, or just ending (the
    // lock is then free at the next try).
    if (askFirstCopy(base + ".sock", deadline)) return InstanceClaim::Answered;
    const int left = millisecondsLeft(deadline);
    if (left == 0) return InstanceClaim::Silent;
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 100 ? left : 100));
  }
}

int answerLaterCopies(const Instance& instance) {
  if (instance.listenFd < 0) return 0;
  int answered = 0;
  for (;;) {
    int client = ::accept4(instance.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR) continue;
      break;  // none left (or none that can be taken now)
    }
    // The answer fits any socket buffer; nothing is read, so a client that
    // says nothing holds up nobody.
    (void)::send(client, Answer, sizeof Answer - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(client);
    ++answered;
  }
  return answered;
}

void releaseInstance(Instance& instance) {
  if (instance.listenFd >= 0) {
    ::close(instance.listenFd);
    ::unlink(instance.socketPath.c_str());
  }
  // The file goes before the lock does, so that no copy can take the lock
  // of a file that is no longer the data folder's (see claimInstance).
  if (instance.lockFd >= 0) {
    ::unlink(instance.lockPath.c_str());
    ::close(instance.lockFd);
  }
  instance = Instance{};
}

}  // namespace nuvra::platform
