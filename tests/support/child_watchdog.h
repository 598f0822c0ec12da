// A bound on the programs a scenario starts: when the time is up, every
// child process of the test (and its process group) is killed, so that a
// started program that never ends fails the test instead of hanging it.
//
// The watchdog is a thread, and a test may fork after making one (a
// scenario run as another user, see unprivileged_child.h). A forked child
// keeps only the forking thread, with every lock as the other threads held
// it at that instant; the sanitizer runtime's allocator does not guard its
// locks across fork, and a thread's start-up in that runtime allocates (it
// asks for the thread's stack bounds). A child forked during that start-up
// could wait for ever on an allocator lock no thread of its own would free.
// So the constructor returns only once its thread sleeps on its condition
// variable, holding nothing; it wakes only to be stopped or at the deadline.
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
  std::condition_variable started_;
  bool stop_ = false;
  bool fired_ = false;
  bool waiting_ = false;  // the thread has begun its wait
  std::thread thread_;
};

// Kills (SIGKILL) the direct children of this process and their process
// groups; returns how many children there were.
int KillChildProcesses();

}  // namespace testing_support
