// The single-instance lock and socket: where they live, who answers, and
// that no wait on them is without end.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "common/layers.h"

namespace {

// A private runtime folder and data folder for each test.
class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    root = makeTempFolder("/tmp/nuvra-instance-");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime = old != nullptr;
    if (old) oldRuntime = old;
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    mkdir((root + "/run").c_str(), 0700);
    data = root + "/data";
    mkdir(data.c_str(), 0755);
    held.reserve(32);
  }
  void TearDown() override {
    for (platform::Instance& i : held) platform::releaseInstance(i);
    if (hadRuntime)
      setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    removeTree(root);
  }
  platform::InstanceClaim claim(const std::string& folder, int waitMs = 400) {
    held.emplace_back();
    return platform::claimInstance(folder, held.back(), problem, waitMs);
  }
  std::vector<std::string> runtimeNames() const {
    std::vector<std::string> out;
    const std::string folder = root + "/run/nuvra";
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }

  std::string root, data, problem, oldRuntime;
  bool hadRuntime = false;
  std::vector<platform::Instance> held;
};

TEST_F(SingleInstance, LockAndSocketLiveInAPrivateRuntimeFolder) {
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  EXPECT_EQ(platform::runtimeFolder(), root + "/run/nuvra");
  struct stat st;
  ASSERT_EQ(lstat((root + "/run/nuvra").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // One lock and one socket there, none among the player's files.
  EXPECT_EQ(runtimeNames().size(), 2u);
  DIR* d = opendir(data.c_str());
  int entries = 0;
  while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(entries, 0);
  ASSERT_GE(held[0].listenFd, 0);
  ASSERT_EQ(lstat(held[0].socketPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  // Releasing removes the socket; the next copy is the first again.
  const std::string socketPath = held[0].socketPath;
  platform::releaseInstance(held[0]);
  EXPECT_NE(lstat(socketPath.c_str(), &st), 0);
  EXPECT_EQ(claim(data), platform::InstanceClaim::First) << problem;
}

TEST_F(SingleInstance, WithoutARuntimeFolderTheCacheFolderServes) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  const std::string folder = platform::runtimeFolder();
  EXPECT_EQ(folder, root + "/cache/nuvra");
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  unsetenv("XDG_CACHE_HOME");
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SingleInstance, ALaterCopyIsAnsweredAndEachDataFolderHasItsOwn) {
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  const platform::Instance first = held[0];
  // The first copy's main loop, answering as later copies arrive.
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::thread loop([&] {
    pollfd p{first.listenFd, POLLIN, 0};
    while (!stop)
      if (poll(&p, 1, 20) == 1) answered += platform::answerLaterCopies(first);
  });
  EXPECT_EQ(claim(data, 5000), platform::InstanceClaim::Answered);
  // The same folder by another path is the same folder.
  EXPECT_EQ(claim(data + "/../data/", 5000), platform::InstanceClaim::Answered);
  EXPECT_EQ(claim(root), platform::InstanceClaim::First) << problem;
  stop = true;
  loop.join();
  EXPECT_EQ(answered, 2);
}

TEST_F(SingleInstance, AStoppedFirstCopyCostsLaterCopiesABoundedWait) {
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  // Nobody answers: the first copy is stopped. Its queue of connections
  // fills after a few; every later copy still gives up.
  for (int copy = 2; copy <= 14; ++copy) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(claim(data, 200), platform::InstanceClaim::Silent);
  }
}

TEST_F(SingleInstance, ASilentClientHoldsUpNobody) {
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  // Clients that connect and neither send nor read.
  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, held[0].socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    clients.push_back(fd);
  }
  EXPECT_EQ(platform::answerLaterCopies(held[0]), 3);
  // Nothing more waiting: returns at once.
  EXPECT_EQ(platform::answerLaterCopies(held[0]), 0);
  for (int fd : clients) {
    char buffer[16];
    EXPECT_GT(read(fd, buffer, sizeof buffer), 0);
    close(fd);
  }
}

TEST_F(SingleInstance, AFailedLockIsReportedNotTakenForARunningCopy) {
  const std::string folder = root + "/run/nuvra";
  // The runtime folder can't be made: its name is taken by a file.
  writeWhole(folder, "x");
  EXPECT_EQ(claim(data), platform::InstanceClaim::Failed);
  EXPECT_NE(problem.find("not a folder"), std::string::npos) << problem;
  unlink(folder.c_str());

  // The lock's name is taken by a folder.
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  std::string lock;
  for (const std::string& n : runtimeNames())
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0) lock = folder + "/" + n;
  ASSERT_FALSE(lock.empty());
  platform::releaseInstance(held[0]);
  unlink(lock.c_str());
  mkdir(lock.c_str(), 0700);
  EXPECT_EQ(claim(data), platform::InstanceClaim::Failed);
  EXPECT_NE(problem.find(lock), std::string::npos) << problem;
  rmdir(lock.c_str());

  // A runtime folder that others may enter is closed up; one of another
  // user is refused.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (geteuid() == 0) {
    for (platform::Instance& i : held) platform::releaseInstance(i);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(claim(data), platform::InstanceClaim::Failed);
    EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
  }
}

TEST_F(SingleInstance, AReleasedCopyLeavesNothingBehind) {
  ASSERT_EQ(claim(data), platform::InstanceClaim::First) << problem;
  platform::releaseInstance(held[0]);
  EXPECT_TRUE(runtimeNames().empty());
  EXPECT_EQ(claim(data), platform::InstanceClaim::First) << problem;
}

// Copies that start and end at the same moment: the lock's file goes when
// its copy ends, and a copy that opened it just before must not take the
// removed file's lock for the data folder's.
TEST_F(SingleInstance, CopiesStartingAndEndingTogetherAreNeverTwoFirsts) {
  std::atomic<int> running{0}, firsts{0}, overlaps{0};
  std::vector<std::thread> copies;
  for (int t = 0; t < 4; ++t)
    copies.emplace_back([&] {
      for (int round = 0; round < 2000; ++round) {
        platform::Instance instance;
        std::string why;
        if (platform::claimInstance(data, instance, why, 0) != platform::InstanceClaim::First) continue;
        ++firsts;
        if (++running != 1) ++overlaps;
        std::this_thread::yield();
        --running;
        platform::releaseInstance(instance);
      }
    });
  for (std::thread& t : copies) t.join();
  EXPECT_GT(firsts, 0);
  EXPECT_EQ(overlaps, 0);
  EXPECT_TRUE(runtimeNames().empty());
}

}  // namespace
