// The headless backend: a screen nobody looks at and a keyboard that plays
// a script. Tests install it, type keys into the script, run the code and
// read the image. Reading past the end of the script throws ScriptExhausted
// so that a scenario that waits for one key too many fails instead of hanging.
#pragma once

#include <deque>
#include <string_view>

#include "platform/screen.h"

namespace platform {

struct ScriptExhausted {};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int startMode = ColorMode) : startMode_(startMode) {}

  // Script building.
  HeadlessBackend& type(std::string_view characters);  // ordinary keys
  HeadlessBackend& key(uint8_t character);
  HeadlessBackend& press(uint8_t extendedCode);        // function/cursor key
  // Marks where the keys of a started program end: the program gets the
  // keys before the mark, the keys after it are read once it has ended.
  HeadlessBackend& programEnds();

  std::size_t keysLeft() const { return script_.size(); }
  int presentCount() const { return presents_; }
  bool isShutDown() const { return shutDown_; }

  int startMode() override { return startMode_; }
  void present() override { ++presents_; }
  bool waitKey(int timeoutMs) override;
  Key takeKey() override;
  void shutdown() override { shutDown_ = true; }
  bool keysForProgram() override;
  void programEnded() override;

 private:
  struct Entry {
    Key key;
    bool endOfProgram = false;
  };
  int startMode_;
  std::deque<Entry> script_;
  int presents_ = 0;
  long idlePolls_ = 0;
  bool shutDown_ = false;
};

// Installs a fresh headless backend and returns it.
HeadlessBackend& UseHeadless(int startMode = ColorMode);

}  // namespace platform
