// A bound on the programs a scenario starts: when the time is up, every
// child process of the test (and its process group) is killed, so that a
// started program that never ends fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support {

class ChildWatchdog {
 public:
  explicit ChildWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(10));
  ~ChildWatchdog();
  ChildWatchdog(const ChildWatchdog&) = delete;
  ChildWatchdog& operator=(const ChildWatchdog&) = delete;

  // True once the time ran out and children were killed.
  bool fired() const;

 private:
  void watch(std::chrono::steady_clock::time_point deadline);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// Kills (SIGKILL) the direct children of this process and their process
// groups; returns how many children there were.
int KillChildProcesses();

}  // namespace testing_support
