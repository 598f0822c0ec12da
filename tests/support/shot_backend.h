// A headless backend that keeps every screen it presents, text and
// attributes, so that a test can look at what a started program, a message
// box or a pause showed while it waited. With the prompt gate on, a started
// program gets its keys a line at a time, each line once it shows a fresh
// prompt, as a user would type them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "screen_text.h"

namespace testing_support {

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The screen as it was shown.
struct Shot {
  std::string text;  // 25 rows of 80 characters, each followed by "\n"
  std::string attrs;
  int cursorColumn, cursorRow;
  std::string row(int r) const { return text.substr(static_cast<std::size_t>((r - 1) * 81), 80); }
  uint8_t attr(int column, int row) const {
    return static_cast<uint8_t>(attrs[static_cast<std::size_t>((row - 1) * 80 + column - 1)]);
  }
  bool has(std::string_view s) const { return text.find(s) != std::string::npos; }
};

class ShotBackend : public platform::HeadlessBackend {
 public:
  void present() override {
    HeadlessBackend::present();
    Shot shot;
    for (int r = 1; r <= platform::ScreenRows; ++r) {
      shot.text += RowText(r);
      shot.text += '\n';
      for (int c = 1; c <= platform::ScreenColumns; ++c)
        shot.attrs += static_cast<char>(platform::CellAttr(c, r));
    }
    shot.cursorColumn = platform::WhereX();
    shot.cursorRow = platform::WhereY();
    shots.push_back(std::move(shot));
  }
  bool keysForProgram() override {
    if (!HeadlessBackend::keysForProgram()) return false;
    if (prompt.empty() || midLine_) return true;
    const int row = platform::WhereY();
    const std::string text = RowText(row);
    bool atPrompt = platform::WhereX() == static_cast<int>(prompt.size()) + 1 &&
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

  // Index of the first shot from `from` on that shows the text, or -1.
  int find(std::string_view text, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < shots.size(); ++i)
      if (shots[i].has(text)) return static_cast<int>(i);
    return -1;
  }

  std::vector<Shot> shots;
  std::string prompt;  // empty: no gate

 private:
  bool midLine_ = false;
  int releasedRow_ = 0;
};

}  // namespace testing_support
