#include "platform/terminal/keyboard.h"

#include <algorithm>
#include <chrono>

#include "platform/terminal/screen.h"

namespace platform {
namespace {

int pendingExtended = -1;

// A screen that polls the keyboard is shown at the bounded present rate
// rather than on every poll.
std::chrono::steady_clock::time_point lastPollPresent{};

bool isRepaint(const Key& k) { return k.isPcKey() && !k.extended && k.code == RepaintKey; }
bool isHelp(const Key& k) { return helpKeyHandler && k.isPcKey() && k.extended && k.code == keys::F1; }
// A terminal key the PC keyboard has no key for: only a program gets it.
bool noPcKey(const Key& k) { return !k.isMouse() && !k.pc; }

// Takes what the backend has ready, drawing the screen again for Ctrl+L and
// running the help handler for F1, and passing over what has no PC key.
// False when nothing but those was there.
bool takeInput(Backend* b, Key* out) {
  Key k = b->takeKey();
  if (noPcKey(k)) return false;
  if (isRepaint(k)) {
    b->repaint();
    return false;
  }
  if (isHelp(k)) {
    helpKeyHandler();
    b->present();
    return false;
  }
  *out = k;
  return true;
}

// The next key or mouse event, blocking; presents first.
Key nextInput() {
  if (pendingExtended >= 0) {
    Key k{true, static_cast<uint8_t>(pendingExtended)};
    pendingExtended = -1;
    return k;
  }
  Backend* b = CurrentBackend();
  if (!b) return Key{false, keys::Esc};
  Key resize;
  resize.resized = true;
  resize.pc = false;
  if (TakeResizeNotice()) return resize;
  b->present();
  for (;;) {
    while (!b->waitKey(-1)) {
    }
    if (TakeResizeNotice()) return resize;
    Key k;
    if (takeInput(b, &k)) return k;
  }
}

// Whether what the backend has ready (waitKey said so) starts with a key
// or, when clicks count, a left click: what waits in front of it and is
// none goes, a repaint request or F1 carried out, a mouse event dropped.
bool keyInFront(Backend* b, bool clicksCount) {
  do {
    Key k;
    if (!b->peekKey(&k)) return true;
    bool handledHere = isRepaint(k) || isHelp(k) || noPcKey(k);
    if (!handledHere && (!k.isMouse() || (clicksCount && k.isClick()))) return true;
    takeInput(b, &k);
  } while (b->waitKey(0));
  return false;
}

// The next key or, when clicks count, left click, other mouse events passed
// over. A resize met on the way is for the screen under whoever reads here:
// it is posted again.
Key nextKey(bool clicksCount) {
  Key k = nextInput();
  bool resized = false;
  while ((k.isMouse() && !(clicksCount && k.isClick())) || k.resized) {
    resized |= k.resized;
    k = nextInput();
  }
  if (resized) PostResizeNotice();
  return k;
}

}  // namespace

Key ReadInput() { return nextInput(); }

uint8_t ReadKey() {
  if (pendingExtended >= 0) {
    auto code = static_cast<uint8_t>(pendingExtended);
    pendingExtended = -1;
    return code;
  }
  Key k = nextKey(false);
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
  return b->waitKey(0) && keyInFront(b, false);
}

bool WaitForKey(int timeoutMs) {
  if (pendingExtended >= 0) return true;
  Backend* b = CurrentBackend();
  if (!b) return true;  // as ReadKey: without a keyboard an Esc is there at once
  b->present();
  auto start = std::chrono::steady_clock::now();
  lastPollPresent = start;
  // OneKeyPress follows: a click ends the wait, other mouse events and
  // Ctrl+L do not.
  auto deadline = start + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!b->waitKey(static_cast<int>(std::max<long long>(0, left.count())))) return false;
    if (keyInFront(b, true)) return true;
    if (left.count() <= 0) return false;
  }
}

uint8_t OneKeyPress(uint8_t* extended) {
  Key k = nextKey(true);
  if (extended) *extended = k.extended ? k.code : 0;
  return k.extended || k.isMouse() ? 0 : k.code;
}

void DiscardPendingExtended() { pendingExtended = -1; }

}  // namespace platform
