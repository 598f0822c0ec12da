// Turns the mouse reports of the terminal into the mouse events of Key:
// presses and releases of buttons 1-3, the wheel (buttons 4 and 5), and a
// second press of the left button on the same cell soon after the first
// marked as a double click.
//
// The terminal sends a report as an escape sequence: xterm's SGR form
// (ESC [ < b ; x ; y, then M for a press, m for a release) once asked for
// mode 1006, else the X10 form (ESC [ M and three bytes b, x, y from 32).
// The key decoder recognises a report and hands its bytes after the
// prefix to MouseReportReader.
// Neither does input itself, so both are tested by feeding them.
#pragma once

#include "platform/terminal/screen.h"

namespace platform {

// Two presses at most this far apart make a double click.
inline constexpr int DoubleClickMs = 400;

// One report as the terminal sent it.
struct MouseReport {
  int button = 0;  // 1-3, 4 and 5 the wheel; 0 for motion or an unknown one
  bool pressed = false;
  int column = 0, row = 0;  // from 1
};

enum class MouseFormat : uint8_t { Sgr, X10 };

class MouseReportReader {
 public:
  // The prefix of a report was read.
  void start(MouseFormat format);
  bool active() const { return active_; }
  // The next character after the prefix: true when it completes a report
  // (in *report). A character no report has ends the report unread.
  bool feed(int ch, MouseReport* report);
  void reset() { active_ = false; }

 private:
  bool finish(int code, bool pressed, int column, int row, MouseReport* report);

  bool active_ = false;
  MouseFormat format_ = MouseFormat::Sgr;
  int values_[3] = {};
  int count_ = 0;         // values (SGR) or bytes (X10) read
  int lastPressed_ = 1;   // X10 releases do not say which button
};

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
