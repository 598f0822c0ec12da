/*
 * Collects what is written to a pseudo-terminal's slave on a reader thread. readLoop() moves bytes
 * from the master into output_ under mutex_, sends back any replies due and wakes take(), which
 * cuts output_ at its own marker. open() starts the thread and close() joins it; since the thread
 * reads answers, that list has to be filled before open().
 */
#include "pty_capture.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace testing_support {

bool PtyCapture::open(int columns, int rows) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return false;
  struct termios t {};
  tcgetattr(slave_, &t);
  t.c_iflag |= IUTF8;
  tcsetattr(slave_, TCSANOW, &t);
  tcgetattr(slave_, &modes_);
  stop_ = false;
  reader_ = std::thread([this] { readLoop(); });
  return true;
}

void PtyCapture::close() {
  stop_ = true;
  // The thread is joined before the descriptors it uses are closed. Its poll lasts at most 10 ms,
  // so stop_ is soon noticed.
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
  output_.clear();
  seen_.clear();
  answered_ = 0;
}

void PtyCapture::readLoop() {
  char buffer[16384];
  while (!stop_) {
    struct pollfd p {master_, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    std::string reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
      if (answered_ < answers.size()) {
        // seen_ keeps the stream across reads, so a query split between two reads is still found.
        seen_.append(buffer, static_cast<std::size_t>(n));
        while (answered_ < answers.size() && seen_.find(answers[answered_].first) != std::string::npos)
          reply += answers[answered_++].second;
      }
    }
    if (!reply.empty()) send(reply);
    arrived_.notify_all();
  }
}

std::string PtyCapture::take() {
  static constexpr std::string_view Marker = "<end-of-output>";
  if (write(slave_, Marker.data(), Marker.size()) != static_cast<ssize_t>(Marker.size())) return "";
  std::unique_lock<std::mutex> lock(mutex_);
  std::size_t at = std::string::npos;
  const bool arrived = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
    at = output_.find(Marker);
    return at != std::string::npos;
  });
  std::string out = arrived ? output_.substr(0, at) : output_ + "<the output did not end>";
  // On success the marker goes too, and what follows it stays for the next take(); on a timeout
  // everything is dropped.
  output_.erase(0, arrived ? at + Marker.size() : std::string::npos);
  return out;
}

bool PtyCapture::send(const std::string& bytes) {
  return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void PtyCapture::resize(int columns, int rows) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

}  // namespace testing_support
