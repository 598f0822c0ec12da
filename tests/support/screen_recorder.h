// The recording backend: the headless backend (scripted keys, no terminal)
// that also keeps every screen it presents, that is the screen before
// every key read, so that a test can tell what a message box showed while
// it waited for its key, or what a started program left on the screen.
//
// How to use it:
//
//   testing_support::RecordingBackend& keys = testing_support::UseRecording();
//   keys.type("y").key(platform::keys::Esc);       // the headless script
//   ... run the code under test ...
//   EXPECT_TRUE(keys.wasShown("File not found"));  // in any presented screen
//   int at = keys.find("Press any key");           // index into keys.shots, -1
//   keys.shots[at].row(3)                          // 80 characters of row 3
//                                                  // (a tool screen's: its width)
//   keys.shots[at].attr(1, 3)                      // its attribute byte
//   keys.shots.clear();                            // forget what was shown
//
// Keys for a started program (headless programEnds() etc.) can be held back:
//   keys.prompt = "PROMPT> ";   // a line at a time, each once the program
//                               // shows that prompt afresh, as a user types
//   keys.releaseKeysWhen = [] { return testing_support::OnScreen("READY"); };
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "screen_text.h"

namespace testing_support {

// One presented screen.
struct Shot {
  // 25 rows of 80 characters (a tool screen: its rows of its width), each
  // followed by "\n", and their attribute bytes.
  std::string text;
  std::string attrs;
  int columns = platform::ScreenColumns, rows = platform::ScreenRows;
  int cursorColumn = 1, cursorRow = 1;
  platform::CursorShape cursorShape = platform::CursorShape::Underline;

  std::string row(int r, int from = 1, int to = 0) const {
    if (to == 0) to = columns;
    return text.substr(static_cast<std::size_t>((r - 1) * (columns + 1) + from - 1),
                       static_cast<std::size_t>(to - from + 1));
  }
  uint8_t attr(int column, int r) const {
    return static_cast<uint8_t>(attrs[static_cast<std::size_t>((r - 1) * columns + column - 1)]);
  }
  bool has(std::string_view s) const { return text.find(s) != std::string::npos; }
};

class RecordingBackend : public platform::HeadlessBackend {
 public:
  void present() override {
    HeadlessBackend::present();
    Shot shot;
    shot.columns = platform::ScreenWidth();
    shot.rows = platform::ScreenHeight();
    for (int r = 1; r <= shot.rows; ++r) {
      shot.text += RowText(r);
      shot.text += '\n';
      for (int c = 1; c <= shot.columns; ++c)
        shot.attrs += static_cast<char>(platform::CellAttr(c, r));
    }
    shot.cursorColumn = platform::WhereX();
    shot.cursorRow = platform::WhereY();
    shot.cursorShape = platform::Cursor();
    shots.push_back(std::move(shot));
  }

  bool keysForProgram() override {
    if (!HeadlessBackend::keysForProgram()) return false;
    if (releaseKeysWhen && !releaseKeysWhen()) return false;
    if (prompt.empty() || midLine_) return true;
    const int row = platform::WhereY();
    const std::string text = RowText(row);
    const bool atPrompt = platform::WhereX() == static_cast<int>(prompt.size()) + 1 &&
                          text.starts_with(prompt) && Trimmed(text) == Trimmed(prompt);
    if (!atPrompt || row == releasedRow_) return false;
    midLine_ = true;
    releasedRow_ = row;
    return true;
  }

  platform::Key takeKey() override {
    platform::Key k = HeadlessBackend::takeKey();
    if (!k.extended && k.code == platform::keys::Enter) midLine_ = false;
    return k;
  }

  // True when some presented screen held the text.
  bool wasShown(std::string_view text) const { return find(text) >= 0; }

  // Index of the first shot from `from` on that shows the text, or -1.
  int find(std::string_view text, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < shots.size(); ++i)
      if (shots[i].has(text)) return static_cast<int>(i);
    return -1;
  }

  std::vector<Shot> shots;
  std::string prompt;                     // see the top of the file
  std::function<bool()> releaseKeysWhen;  // empty: keys flow at once

 private:
  bool midLine_ = false;
  int releasedRow_ = 0;
};

inline RecordingBackend& UseRecording() {
  auto backend = std::make_unique<RecordingBackend>();
  RecordingBackend& ref = *backend;
  platform::InstallBackend(std::move(backend));
  return ref;
}

}  // namespace testing_support
