// The headless backend: a screen nobody looks at and a keyboard that plays
// a script. Tests install it, type keys into the script, run the code and
// read the image. Reading past the end of the script throws ScriptExhausted
// so that a scenario that waits for one key too many fails instead of hanging.
#pragma once

#include <deque>
#include <string_view>

#include "platform/terminal/screen.h"

namespace platform {

struct ScriptExhausted {};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int startMode = ColorMode) : startMode_(startMode) {}

  // Script building. PC keys, each with what a terminal sends for it
  // (EventForPcKey) for a started program:
  HeadlessBackend& type(std::string_view characters);  // ordinary keys
  HeadlessBackend& key(uint8_t character);
  HeadlessBackend& press(uint8_t extendedCode);        // function/cursor key
  // Mouse events at a cell (columns and rows from 1): a left click (a press
  // and its release; clicks 2 is the second click of a double click), the
  // wheel, or any event as the terminal backend delivers it.
  HeadlessBackend& click(int column, int row, int clicks = 1);
  HeadlessBackend& wheel(bool up, int column, int row);
  HeadlessBackend& mouse(Key event);
  // Marks where the keys of a started program end: the program gets the
  // keys before the mark, the keys after it are read once it has ended.
  HeadlessBackend& programEnds();
  // The terminal takes another size when the script reaches this point
  // (as a key is waited for or taken).
  HeadlessBackend& resize(int rows, int columns);

  // The terminal's size now (80x25 unless set); setting it is a resize
  // that has already happened, without TerminalResized.
  void setTerminalSize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
  }
  void terminalSize(int* rows, int* columns) override {
    *rows = rows_;
    *columns = columns_;
  }

  std::size_t keysLeft() const { return script_.size(); }
  int presentCount() const { return presents_; }
  int repaintCount() const { return repaints_; }
  bool isShutDown() const { return shutDown_; }

  int startMode() override { return startMode_; }
  void present() override { ++presents_; }
  bool waitKey(int timeoutMs) override;
  Key takeKey() override;
  bool peekKey(Key* key) override;
  void repaint() override { ++repaints_; }
  void shutdown() override { shutDown_ = true; }
  bool keysForProgram() override;
  void programEnded() override;

 private:
  struct Entry {
    Key key;
    bool endOfProgram = false;
    int resizeRows = 0, resizeColumns = 0;  // a resize, when set
  };
  void takeResizes();

  int startMode_;
  int rows_ = ScreenRows, columns_ = ScreenColumns;
  std::deque<Entry> script_;
  int presents_ = 0;
  int repaints_ = 0;
  long idlePolls_ = 0;
  bool shutDown_ = false;
};

// Installs a fresh headless backend and returns it.
HeadlessBackend& UseHeadless(int startMode = ColorMode);

}  // namespace platform
