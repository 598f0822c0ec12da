/*
 * Decodes mouse reports one character at a time and turns finished ones into key events. start()
 * arms the reader, feed() gathers three values, and finish() maps the button code to a button
 * number. MouseTracker takes those plain values together with a time and remembers the last left
 * press to recognise a double click.
 */
#include "platform/terminal/mouse_events.h"

#include <algorithm>

namespace platform {

void MouseReportReader::start(MouseFormat format) {
  active_ = true;
  format_ = format;
  count_ = 0;
  values_[0] = values_[1] = values_[2] = 0;
}

bool MouseReportReader::finish(int code, bool pressed, int column, int row,
                               MouseReport* report) {
  active_ = false;
  *report = MouseReport{};
  report->column = column;
  report->row = row;
  if (code & 32) return true;  // motion: nothing we follow
  int low = code & 3;
  if (code & 64) {
    report->button = low == 0 ? 4 : low == 1 ? 5 : 0;
    report->pressed = true;
    return true;
  }
  // Low bits 3 mean a release without naming the button, so the last press supplies it: code 2 and
  // then code 3 give a press and a release of button 3.
  if (format_ == MouseFormat::X10 && low == 3) {
    report->button = lastPressed_;
    report->pressed = false;
    return true;
  }
  report->button = low + 1;
  report->pressed = pressed;
  if (pressed) lastPressed_ = report->button;
  return true;
}

bool MouseReportReader::feed(int ch, MouseReport* report) {
  if (!active_) return false;
  if (format_ == MouseFormat::X10) {
    if (ch < 32 || ch > 255) {
      active_ = false;
      return false;
    }
    // Bytes 32, 42, 37 become code 0, column 10, row 5.
    values_[count_++] = ch - 32;
    if (count_ < 3) return false;
    return finish(values_[0], true, values_[1], values_[2], report);
  }
  if (ch >= '0' && ch <= '9') {
    int& v = values_[count_];
    // Further digits are dropped once the value has six, so it stays at or below 999999 and cannot
    // overflow.
    if (v < 100000) v = v * 10 + (ch - '0');
    return false;
  }
  if (ch == ';' && count_ < 2) {
    ++count_;
    return false;
  }
  if ((ch == 'M' || ch == 'm') && count_ == 2)
    return finish(values_[0], ch == 'M', values_[1], values_[2], report);
  active_ = false;
  return false;
}

Key MouseTracker::report(int button, bool pressed, int column, int row, long long nowMs) {
  Key k;
  // Key holds 16-bit cells from 1, while a report may carry 0 or a far larger number.
  k.column = static_cast<uint16_t>(std::clamp(column, 1, 0xFFFF));
  k.row = static_cast<uint16_t>(std::clamp(row, 1, 0xFFFF));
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
  // After a press at 1000 ms, one at 1400 on the same cell is a double click and one at 1401 is a
  // new first press.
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
