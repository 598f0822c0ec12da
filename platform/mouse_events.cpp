/*
 * Classifies each report by button and direction, keeping between calls only the last left press
 * not yet paired into a double click.
 */
#include "platform/mouse_events.h"

#include <algorithm>

namespace platform {

Key MouseTracker::report(int button, bool pressed, int column, int row, long long nowMs) {
  Key k;
  // Column 300 is reported as 255, but the double-click test below compares the unclamped cells.
  k.column = static_cast<uint8_t>(std::clamp(column, 1, 255));
  k.row = static_cast<uint8_t>(std::clamp(row, 1, 255));
  if (button == 4 || button == 5) {
    if (pressed) k.mouse = button == 4 ? MouseAction::WheelUp : MouseAction::WheelDown;
    return k;
  }
  if (button < 1 || button > 3) return k;
  k.button = static_cast<uint8_t>(button);
  if (!pressed) {
    k.mouse = MouseAction::Release;
    return k;
  }
  k.mouse = MouseAction::Press;
  k.clicks = 1;
  if (button != 1) return k;
  // Presses at 1000 and 1400 pair up, one at 1401 is too late; -1 means no press is waiting.
  bool again = lastPressMs_ >= 0 && nowMs - lastPressMs_ <= DoubleClickMs &&
               column == lastColumn_ && row == lastRow_;
  if (again) {
    k.clicks = 2;
    lastPressMs_ = -1;  // a third press starts over
  } else {
    lastPressMs_ = nowMs;
    lastColumn_ = column;
    lastRow_ = row;
  }
  return k;
}

}  // namespace platform
