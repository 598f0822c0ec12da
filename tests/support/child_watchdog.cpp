#include "child_watchdog.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

int KillChildProcesses() {
  const pid_t self = getpid();
  int killed = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold blanks and parentheses.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    if (!(rest >> state >> ppid) || ppid != self) continue;
    // A started program leads its own session; its group holds what it
    // started in turn.
    if (getpgid(static_cast<pid_t>(pid)) == pid) kill(static_cast<pid_t>(-pid), SIGKILL);
    kill(static_cast<pid_t>(pid), SIGKILL);
    ++killed;
  }
  closedir(proc);
  return killed;
}

ChildWatchdog::ChildWatchdog(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  thread_ = std::thread([this, deadline] { watch(deadline); });
  // The thread sets waiting_ under the mutex and gives the mutex up only by
  // going to sleep in wait_until: once we hold it with waiting_ set, the
  // thread's start-up is over.
  std::unique_lock<std::mutex> lock(mutex_);
  started_.wait(lock, [this] { return waiting_; });
}

ChildWatchdog::~ChildWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool ChildWatchdog::fired() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fired_;
}

void ChildWatchdog::watch(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  started_.notify_one();
  if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
  // Past the deadline: keep killing whatever the scenario starts until it
  // gives up and the watchdog is stopped.
  while (!stop_) {
    lock.unlock();
    int killed = KillChildProcesses();
    lock.lock();
    if (killed > 0) fired_ = true;
    wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; });
  }
}

}  // namespace testing_support
