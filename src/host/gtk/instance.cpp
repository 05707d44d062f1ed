// One copy of the game at a time: the first copy holds a lock file in the
// data folder and listens on a local socket beside it; a later copy finds
// the lock taken, asks the first copy through the socket to come to the
// front, and ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib-unix.h>

#include <cstring>
#include <functional>

#include "host/gtk/gtk_host.h"

namespace host::gtk {

namespace {

constexpr int Attempts = 5;
constexpr int RetryMs = 500;

int lockFd = -1;
int listenFd = -1;
std::string socketPath;

// The socket's address: its path in the data folder, or, when that is too
// long for a socket address, an abstract name made from the folder.
socklen_t socketAddress(const std::string& folder, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string path = folder + "/Nuvra.sock";
  if (path.size() < sizeof addr.sun_path) {
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  }
  std::string name = "nuvra-" + std::to_string(std::hash<std::string>()(folder));
  std::memcpy(addr.sun_path + 1, name.c_str(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

gboolean onConnection(gint fd, GIOCondition, gpointer) {
  int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client >= 0) {
    char buffer[16];
    // The message says nothing more than "come to the front".
    [[maybe_unused]] ssize_t n = read(client, buffer, sizeof buffer);
    close(client);
    if (GtkWindow* w = frontWindow()) {
      if (gtk_widget_get_visible(GTK_WIDGET(w))) gtk_window_present(w);
    }
  }
  return G_SOURCE_CONTINUE;
}

bool listenForLaterCopies(const std::string& folder) {
  sockaddr_un addr;
  socklen_t len = socketAddress(folder, addr);
  if (addr.sun_path[0]) {
    socketPath = addr.sun_path;
    unlink(socketPath.c_str());  // left behind by a copy that crashed
  }
  listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return false;
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd, 4) != 0) {
    close(listenFd);
    listenFd = -1;
    return false;
  }
  g_unix_fd_add(listenFd, G_IO_IN, onConnection, nullptr);
  return true;
}

bool askFirstCopy(const std::string& folder) {
  sockaddr_un addr;
  socklen_t len = socketAddress(folder, addr);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            write(fd, "front\n", 6) == 6;
  close(fd);
  return ok;
}

}  // namespace

int claimSingleInstance(const std::string& folder) {
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    int fd = open((folder + "/Nuvra.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lockFd = fd;
      // Without the socket a later copy can't reach us, but this copy can
      // still run.
      listenForLaterCopies(folder);
      return 1;
    }
    close(fd);
    // The first copy may still be opening its window and socket.
    if (askFirstCopy(folder)) return 0;
    g_usleep(RetryMs * 1000);
    if (askFirstCopy(folder)) return 0;
  }
  return -1;
}

void releaseSingleInstance() {
  if (listenFd >= 0) {
    close(listenFd);
    listenFd = -1;
    if (!socketPath.empty()) unlink(socketPath.c_str());
  }
  if (lockFd >= 0) {
    close(lockFd);
    lockFd = -1;
  }
}

}  // namespace host::gtk
