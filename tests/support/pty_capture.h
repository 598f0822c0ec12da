// A pseudo-terminal whose terminal side is the test: what a program (or a
// backend inside the test process) writes to the slave is read by a thread
// and kept, and queries it sends can be answered as a terminal would.
//
//   testing_support::PtyCapture pty;
//   pty.answers = {{"\x1b[c", "\x1b[?1;2c"}};   // a reply to each query, once
//   ASSERT_TRUE(pty.open(80, 25));
//   ... write to pty.slave() ...
//   std::string bytes = pty.take();             // all written up to now
//
// take() writes a marker to the slave and reads up to it: what was written
// before it has then all arrived, however slowly it came through.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class PtyCapture {
 public:
  PtyCapture() = default;
  PtyCapture(const PtyCapture&) = delete;
  PtyCapture& operator=(const PtyCapture&) = delete;
  ~PtyCapture() { close(); }

  // A pseudo-terminal of that size in UTF-8 (IUTF8); false when none.
  bool open(int columns, int rows);
  void close();
  int master() const { return master_; }
  int slave() const { return slave_; }
  // The slave's modes when it was opened.
  const struct termios& modesAtOpen() const { return modes_; }
  std::string take();
  // Bytes to the slave, as a terminal's keyboard sends them.
  bool send(const std::string& bytes);
  // The terminal takes another size (the caller raises SIGWINCH when the
  // program in it is the test process itself).
  void resize(int columns, int rows);

  // Each query seen in the output is answered once, in the order given.
  std::vector<std::pair<std::string, std::string>> answers;

 private:
  void readLoop();

  int master_ = -1, slave_ = -1;
  struct termios modes_ {};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_;
  std::string seen_;  // everything read, for the queries
  std::size_t answered_ = 0;
};

}  // namespace testing_support
