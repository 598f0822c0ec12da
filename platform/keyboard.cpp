#include "platform/keyboard.h"

#include <chrono>

#include "platform/screen.h"

namespace platform {
namespace {

int pendingExtended = -1;

// A screen that polls the keyboard is shown at the bounded present rate
// rather than on every poll.
std::chrono::steady_clock::time_point lastPollPresent{};

}  // namespace

uint8_t ReadKey() {
  if (pendingExtended >= 0) {
    auto code = static_cast<uint8_t>(pendingExtended);
    pendingExtended = -1;
    return code;
  }
  Backend* b = CurrentBackend();
  if (!b) return keys::Esc;
  b->present();
  while (!b->waitKey(-1)) {
  }
  Key k = b->takeKey();
  if (k.extended) {
    pendingExtended = k.code;
    return 0;
  }
  return k.code;
}

bool KeyPressed() {
  if (pendingExtended >= 0) return true;
  Backend* b = CurrentBackend();
  if (!b) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - lastPollPresent >= std::chrono::milliseconds(PresentIntervalMs)) {
    b->present();
    lastPollPresent = now;
  }
  return b->waitKey(0);
}

bool WaitForKey(int timeoutMs) {
  if (pendingExtended >= 0) return true;
  Backend* b = CurrentBackend();
  if (!b) return true;  // as ReadKey: without a keyboard an Esc is there at once
  b->present();
  lastPollPresent = std::chrono::steady_clock::now();
  return b->waitKey(timeoutMs < 0 ? 0 : timeoutMs);
}

uint8_t OneKeyPress(uint8_t* extended) {
  uint8_t c = ReadKey();
  uint8_t e = 0;
  if (c == 0) e = ReadKey();
  if (extended) *extended = e;
  return c;
}

void DiscardPendingExtended() { pendingExtended = -1; }

}  // namespace platform
