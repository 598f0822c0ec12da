// Turns the mouse reports of the terminal into the mouse events of Key:
// presses and releases of buttons 1-3, the wheel (buttons 4 and 5), and a
// second press of the left button on the same cell soon after the first
// marked as a double click. It does no input itself, so it is tested by
// feeding it reports.
#pragma once

#include "platform/screen.h"

namespace platform {

// Two presses at most this far apart make a double click.
inline constexpr int DoubleClickMs = 400;

class MouseTracker {
 public:
  // One report: button 1-5 pressed (or released), at a cell from 1, at a
  // time in milliseconds. A Key with no mouse action when the report means
  // nothing (a wheel "release", an unknown button).
  Key report(int button, bool pressed, int column, int row, long long nowMs);

 private:
  long long lastPressMs_ = -1;
  int lastColumn_ = 0, lastRow_ = 0;
};

}  // namespace platform
