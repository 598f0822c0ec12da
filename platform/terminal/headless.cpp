/*
 * Plays a scripted keyboard to code that reads keys through the backend interface. The builder
 * methods append to one queue of keys, mouse events, resizes and marks for the end of a started
 * program. Waiting, taking and peeking work from its front and first apply the resizes that have
 * come up there; taking a key when none is left throws ScriptExhausted.
 */
#include "platform/terminal/headless.h"

#include "platform/terminal/keyboard.h"

namespace platform {

// Goes byte by byte, so a UTF-8 character of two bytes becomes two keys.
HeadlessBackend& HeadlessBackend::type(std::string_view characters) {
  for (unsigned char c : characters) key(c);
  return *this;
}

namespace {

// A PC key with the terminal event it stands for, as the terminal backend
// gives it.
Key pcKey(bool extended, uint8_t code) {
  Key k{extended, code};
  k.event = EventForPcKey(extended, code);
  return k;
}

}  // namespace

HeadlessBackend& HeadlessBackend::key(uint8_t character) {
  script_.push_back({pcKey(false, character), false});
  return *this;
}

HeadlessBackend& HeadlessBackend::press(uint8_t extendedCode) {
  script_.push_back({pcKey(true, extendedCode), false});
  return *this;
}

HeadlessBackend& HeadlessBackend::mouse(Key event) {
  script_.push_back({event, false});
  return *this;
}

HeadlessBackend& HeadlessBackend::click(int column, int row, int clicks) {
  Key k;
  k.mouse = MouseAction::Press;
  k.column = static_cast<uint16_t>(column);
  k.row = static_cast<uint16_t>(row);
  k.button = 1;
  k.clicks = static_cast<uint8_t>(clicks);
  mouse(k);
  // The release keeps the cell and button of the press and is a second entry in the script.
  k.mouse = MouseAction::Release;
  k.clicks = 0;
  return mouse(k);
}

HeadlessBackend& HeadlessBackend::wheel(bool up, int column, int row) {
  Key k;
  k.mouse = up ? MouseAction::WheelUp : MouseAction::WheelDown;
  k.column = static_cast<uint16_t>(column);
  k.row = static_cast<uint16_t>(row);
  return mouse(k);
}

HeadlessBackend& HeadlessBackend::programEnds() {
  script_.push_back({Key{}, true});
  return *this;
}

HeadlessBackend& HeadlessBackend::resize(int rows, int columns) {
  Entry e;
  e.resizeRows = rows;
  e.resizeColumns = columns;
  script_.push_back(e);
  return *this;
}

void HeadlessBackend::takeResizes() {
  // A row count above 0 is what tells a resize from a key; several in a row are applied in one
  // call.
  while (!script_.empty() && script_.front().resizeRows > 0) {
    setTerminalSize(script_.front().resizeRows, script_.front().resizeColumns);
    script_.pop_front();
    TerminalResized();
  }
}

bool HeadlessBackend::waitKey(int timeoutMs) {
  takeResizes();
  // As on a terminal, a blocking wait ends for a resize: the reader lays
  // its screen out again first.
  if (timeoutMs < 0 && ResizeNoticePending()) return true;
  // The end mark of a started program counts as no key, so a reader does not run on into the keys
  // after it.
  bool ready = !script_.empty() && !script_.front().endOfProgram;
  if (ready) {
    // Only empty polls in a row count towards the limit below: the 1,000,001st throws.
    idlePolls_ = 0;
    return true;
  }
  // A blocking read with nothing left, or a poll loop that never gets a key,
  // ends the scenario.
  if (timeoutMs < 0 || ++idlePolls_ > 1000000) throw ScriptExhausted{};
  return false;
}

Key HeadlessBackend::takeKey() {
  takeResizes();
  if (script_.empty() || script_.front().endOfProgram) throw ScriptExhausted{};
  Key k = script_.front().key;
  script_.pop_front();
  return k;
}

bool HeadlessBackend::peekKey(Key* key) {
  takeResizes();
  if (script_.empty() || script_.front().endOfProgram) return false;
  *key = script_.front().key;
  return true;
}

bool HeadlessBackend::keysForProgram() {
  return !script_.empty() && !script_.front().endOfProgram;
}

void HeadlessBackend::programEnded() {
  // If the program left keys unread, they are still in front of the mark, and both stay.
  if (!script_.empty() && script_.front().endOfProgram) script_.pop_front();
}

HeadlessBackend& UseHeadless(int startMode) {
  auto backend = std::make_unique<HeadlessBackend>(startMode);
  // Taken before the move empties the pointer; it stays good until another backend is installed.
  HeadlessBackend& ref = *backend;
  InstallBackend(std::move(backend));
  return ref;
}

}  // namespace platform
