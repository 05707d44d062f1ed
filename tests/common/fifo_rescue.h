// A FIFO in the place of a file, and a rescuer for code that would wait on
// it: after a grace period the rescuer opens the FIFO now and then, which
// lets a blocked open or read go on, so that a fault shows as a failed
// check instead of a test that hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FifoRescue {
 public:
  explicit FifoRescue(std::string path, int graceMs = 3000)
      : path_(std::move(path)), thread_([this, graceMs] { run(graceMs); }) {}
  ~FifoRescue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Whether something waited on the FIFO long enough to need letting go.
  bool rescued() const { return rescued_; }

 private:
  void run(int graceMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return stop_; })) return;
    while (!stop_) {
      lock.unlock();
      int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) {
        rescued_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(fd);  // a reader that got through its open now reads the end
      }
      lock.lock();
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; });
    }
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> rescued_{false};
  std::thread thread_;
};

// Makes a FIFO at `path`; false when the system refuses.
inline bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

inline bool isFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
