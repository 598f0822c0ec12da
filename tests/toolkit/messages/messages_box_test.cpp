#include "toolkit/messages/messages_box.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "support/screen_recorder.h"
#include "support/screen_text.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::RowText;

// The box is 76 columns wide, centred (columns 3 to 78), from row 3; its
// text starts at column 4, one blank in.
constexpr int Left = 3, Top = 3, TextColumn = 5;

Diagnostic entry(std::string name, int line, DiagnosticKind kind, std::string word, std::string text) {
  Diagnostic d;
  d.name = name;
  d.file = "C:\\p\\" + name;
  d.line = line;
  d.kind = kind;
  d.kindWord = word;
  d.text = text;
  return d;
}

std::vector<Diagnostic> numbered(int n) {
  std::vector<Diagnostic> list;
  for (int i = 1; i <= n; ++i)
    list.push_back(entry("e" + std::to_string(i) + ".c", i, DiagnosticKind::Error, "error", "x"));
  return list;
}

class MessagesBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &platform::UseHeadless();
    InitToolkit();
    StartScreen();
    messagesIndex = 0;
  }
  // The inner row of the box that carries the select bar, from 1; 0 when none.
  int barRow(int visible) const {
    for (int r = 1; r <= visible; ++r)
      if (platform::CellAttr(Left + 60, Top + r) == MakeAttr(colors.selectBarForeground, colors.selectBarBackground))
        return r;
    return 0;
  }
  platform::HeadlessBackend* keys_ = nullptr;
};

TEST_F(MessagesBoxTest, RowsCountsAndTheKindWordInTheHighlight) {
  std::vector<Diagnostic> list = {
      entry("hello.c", 4, DiagnosticKind::Error, "error", "'y' undeclared"),
      entry("hello.c", 3, DiagnosticKind::Warning, "warning", "unused variable"),
      entry("sub/b.c", 1, DiagnosticKind::Error, "", "undefined: y"),
  };
  Diagnostic noFile;
  noFile.text = "cannot find -lfoo";
  list.push_back(noFile);
  keys_->key(keys::Esc);
  MessagesBox(list, 0);
  EXPECT_TRUE(escapePressed);
  EXPECT_NE(RowText(Top).find(" 3 errors, 1 warning "), std::string::npos) << RowText(Top);
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 1, TextColumn, 77)), "hello.c:4: error: 'y' undeclared");
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 2, TextColumn, 77)), "hello.c:3: warning: unused variable");
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 3, TextColumn, 77)), "sub/b.c:1: undefined: y");
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 4, TextColumn, 77)), "cannot find -lfoo");
  // Under the four rows a parting line, the whole text of the entry under
  // the bar, and the bottom frame with the keys.
  // The parting line joins the frame: a tee on each side, in the frame's
  // colours, of the frame's style (double lines join as double).
  EXPECT_EQ(platform::CellChar(TextColumn, Top + 5), BorderChar(horizontal));
  EXPECT_EQ(platform::CellChar(Left, Top + 5), 0xC3);
  EXPECT_EQ(platform::CellChar(Left + 75, Top + 5), 0xB4);
  EXPECT_EQ(platform::CellAttr(Left, Top + 5), platform::CellAttr(Left, Top + 4));
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 6, TextColumn, 77)), "hello.c:4: error: 'y' undeclared");
  EXPECT_EQ(platform::CellChar(Left, Top + 7), BorderChar(bottomLeft));
  EXPECT_NE(RowText(Top + 7).find(MessagesKeysText), std::string::npos) << RowText(Top + 7);
  // "error" of row 2 in the highlight on the bar, of row 2 ("warning") on
  // the menu colours; the name and the text in the plain colours.
  EXPECT_EQ(platform::CellAttr(TextColumn + 11, Top + 1), MakeAttr(colors.selectBarHighlight, colors.selectBarBackground));
  EXPECT_EQ(platform::CellAttr(TextColumn, Top + 1), MakeAttr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(platform::CellAttr(TextColumn + 11, Top + 2), MakeAttr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(platform::CellAttr(TextColumn + 19, Top + 2), MakeAttr(colors.menuForeground, colors.menuBackground));

  colors.borderType = 1;
  keys_->key(keys::Esc);
  MessagesBox(list, 0);
  EXPECT_EQ(platform::CellChar(Left, Top + 5), 0xCC);
  EXPECT_EQ(platform::CellChar(Left + 75, Top + 5), 0xB9);
  colors.borderType = 0;
}

TEST_F(MessagesBoxTest, LongNamesKeepTheirEndAndLongTextsAreCut) {
  std::size_t kindStart = 0, kindLength = 0;
  Diagnostic d = entry(std::string(60, 'd') + "/main.c", 12, DiagnosticKind::Error, "error", std::string(80, 't'));
  std::string row = MessageRow(d, 72, kindStart, kindLength);
  EXPECT_EQ(row.size(), 72u);
  EXPECT_EQ(row.substr(0, 3), "...");
  EXPECT_NE(row.find("d/main.c:12: error: ttt"), std::string::npos) << row;
  EXPECT_EQ(row.substr(69), "...");
  EXPECT_EQ(row.substr(kindStart, kindLength), "error");
  // A UTF-8 name shows its code page 437 letters.
  d = entry("caf\xC3\xA9.c", 2, DiagnosticKind::Note, "note", "n");
  EXPECT_EQ(MessageRow(d, 72, kindStart, kindLength), "caf\x82.c:2: note: n");
  // gcc's curly quotes, which code page 437 lacks, as plain ones.
  d.text = "\xE2\x80\x98y\xE2\x80\x99 undeclared, \xE2\x80\x9Cs\xE2\x80\x9D";
  EXPECT_EQ(MessageRow(d, 72, kindStart, kindLength), "caf\x82.c:2: note: 'y' undeclared, \"s\"");
}

TEST_F(MessagesBoxTest, KeysAndMouseMoveTheBar) {
  // 30 entries: 17 rows shown, above the parting line and one row of text.
  auto list = numbered(30);
  struct Case {
    std::function<void(platform::HeadlessBackend&)> keys;
    int index;
    int bar;
  } cases[] = {
      {[](auto& k) { k.press(keys::Down).press(keys::Down).press(keys::Up); }, 1, 2},
      {[](auto& k) { k.press(keys::Up); }, 0, 1},
      {[](auto& k) { k.press(keys::End); }, 29, 17},
      {[](auto& k) { k.press(keys::End).press(keys::Down).press(keys::Home); }, 0, 1},
      {[](auto& k) { k.press(keys::PgDn); }, 17, 5},
      {[](auto& k) { k.press(keys::PgDn).press(keys::PgDn).press(keys::PgUp); }, 12, 13},
      {[](auto& k) { k.wheel(false, 20, 10).wheel(false, 20, 10); }, 6, 7},
      {[](auto& k) { k.click(20, Top + 5); }, 4, 5},
      {[](auto& k) { k.click(20, Top + 5).click(20, Top + 5, 2); }, 4, 5},  // the double click chooses
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    keys_ = &platform::UseHeadless();
    messagesIndex = 0;
    cases[i].keys(*keys_);
    if (i + 1 != std::size(cases)) keys_->key(keys::Enter);
    MessagesBox(list, 0);
    EXPECT_FALSE(escapePressed) << i;
    EXPECT_EQ(messagesIndex, cases[i].index) << i;
    EXPECT_EQ(barRow(17), cases[i].bar) << i;
  }
}

TEST_F(MessagesBoxTest, OpenedAgainOnTheSameEntryAndSaysWhatWasDropped) {
  auto list = numbered(30);
  messagesIndex = 25;
  keys_->key(keys::Enter);
  MessagesBox(list, 1234);
  EXPECT_EQ(messagesIndex, 25);
  EXPECT_EQ(barRow(17), 17);
  EXPECT_NE(RowText(Top + 20).find(" 1234 lines were dropped "), std::string::npos) << RowText(Top + 20);
  EXPECT_NE(RowText(Top + 17).find("e26.c:26:"), std::string::npos);
  // An index beyond a shorter list is its last entry.
  keys_->key(keys::Enter);
  MessagesBox(numbered(3), 0);
  EXPECT_EQ(messagesIndex, 2);
  EXPECT_EQ(barRow(3), 3);
}

TEST_F(MessagesBoxTest, TheWholeTextOfTheEntryUnderTheBarIsShownUnderTheList) {
  // A long name and a text of 300 characters: under the list, wrapped at
  // blanks over four rows, the rest cut with "..."; the list row is cut.
  std::string longText;
  for (int i = 0; i < 50; ++i) longText += "word" + std::to_string(i % 10) + " ";
  Diagnostic longOne = entry(std::string(40, 'd') + "/main.c", 12, DiagnosticKind::Error, "error", longText);
  longOne.column = 7;
  std::vector<Diagnostic> list = {entry("a.c", 1, DiagnosticKind::Warning, "warning", "short"), longOne};
  keys_->press(keys::Down).key(keys::Esc);
  MessagesBox(list, 0);
  // Two list rows, the parting line, four text rows, the bottom frame.
  EXPECT_EQ(platform::CellChar(Left, Top + 8), BorderChar(bottomLeft));
  std::string shown;
  for (int r = Top + 4; r <= Top + 7; ++r) {
    std::string row = testing_support::Trimmed(RowText(r, TextColumn, 77));
    EXPECT_LE(row.size(), 72u);
    shown += row + "|";
  }
  EXPECT_TRUE(shown.starts_with(std::string(40, 'd') + "/main.c:12:7: error: word0 word1")) << shown;
  EXPECT_NE(shown.find("|word"), std::string::npos) << shown;  // broken at a blank
  EXPECT_EQ(shown.find("wor|"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "...|") << shown;
  EXPECT_NE(RowText(Top + 2).find("..."), std::string::npos);

  // The keys of the messages leave the box with what they ask for.
  struct Case {
    uint8_t key;
    MessagesAction action;
  } cases[] = {{keys::F7, MessagesAction::Previous}, {keys::F9, MessagesAction::Next},
               {keys::F5, MessagesAction::BuildAgain}, {keys::Esc, MessagesAction::Close}};
  for (const Case& c : cases) {
    keys_ = &platform::UseHeadless();
    if (c.key == keys::Esc) keys_->key(c.key);
    else keys_->press(c.key);
    MessagesBox(list, 0);
    EXPECT_EQ(messagesAction, c.action);
    EXPECT_EQ(escapePressed, c.key == keys::Esc);
    EXPECT_EQ(messagesIndex, 1);
  }
}

TEST_F(MessagesBoxTest, F1OpensItsTopicAndTheBoxGoesOnWhereItWas) {
  testing_support::RecordingBackend& rec = testing_support::UseRecording();
  keys_ = &rec;
  InitToolkit();
  StartScreen();
  auto list = numbered(5);
  rec.press(keys::Down).press(keys::F1).key(keys::Esc).press(keys::Down).key(keys::Enter);
  MessagesBox(list, 0);
  EXPECT_TRUE(rec.wasShown("Compiler messages"));
  EXPECT_EQ(messagesIndex, 2) << "the bar moved on from where it was before F1";
  EXPECT_EQ(barRow(5), 3);
}

}  // namespace

namespace {

// The box takes the terminal's width less two columns on each side and its
// height less six rows: a 110-character gcc message is whole on its row at
// 132 columns (cut at 80), 37 rows show at 43, and a resize lays the box
// out again at once with the highlighted entry in sight.
TEST_F(MessagesBoxTest, TheBoxUsesTheRoomAndFollowsResizes) {
  const std::string text =
      "'struct point' has no member named 'magnitude_of'; did you mean 'magnitudes_of_vector'?";
  std::vector<Diagnostic> list = numbered(60);
  list[0] = entry("src/hello.c", 12, DiagnosticKind::Error, "error", text);
  const std::string whole = "src/hello.c:12: error: " + text;
  ASSERT_EQ(whole.size(), 110u);
  auto rowsShown = [](int width, int height) {
    int n = 0;
    for (int r = Top + 1; r < height; ++r)
      if ((platform::CellChar(Left, r) == BorderChar(vertical) && platform::CellChar(width - 2, r) == BorderChar(vertical)) ||
          (platform::CellChar(Left, r) == BorderChar(leftTee) && platform::CellChar(width - 2, r) == BorderChar(rightTee)))
        ++n;
    return n;
  };

  keys_->setTerminalSize(43, 132);
  platform::TerminalResized();
  keys_->key(keys::Esc);
  messagesIndex = 0;
  MessagesBox(list, 0);
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + 1, TextColumn, 129)), whole);
  EXPECT_EQ(platform::CellChar(130, Top), BorderChar(topRight));
  EXPECT_EQ(rowsShown(132, 43), 37);

  // 40 rows down, then 80x25: the box is 76 wide again with 19 rows, the
  // 41st entry under the bar; grown to 200x60, 54 rows.
  for (int i = 0; i < 40; ++i) keys_->press(keys::Down);
  keys_->resize(25, 80).key(keys::Esc);
  MessagesBox(list, 0);
  EXPECT_EQ(messagesIndex, 40);
  EXPECT_EQ(rowsShown(80, 25), 19);
  EXPECT_EQ(platform::CellChar(78, Top), BorderChar(topRight));
  EXPECT_GT(barRow(19), 0);
  EXPECT_EQ(testing_support::Trimmed(RowText(Top + barRow(19), TextColumn, 77)), "e41.c:41: error: x");
  keys_->resize(60, 200).key(keys::Esc);
  MessagesBox(list, 0);
  EXPECT_EQ(rowsShown(200, 60), 54);
  // Resized while help is over it: laid out again once help closes.
  keys_->setTerminalSize(25, 120);
  platform::TerminalResized();
  keys_->key(keys::Esc);
  MessagesBox(list, 0);
  keys_->press(keys::F1).resize(25, 90).key(keys::Esc).key(keys::Esc);
  MessagesBox(list, 0);
  EXPECT_EQ(platform::CellChar(88, Top), BorderChar(topRight)) << testing_support::Snapshot();
  EXPECT_EQ(rowsShown(90, 25), 19);
  // Opened again and again over itself, it stays one box on the screen.
  EXPECT_EQ(LayerCount(), 1);
  keys_->setTerminalSize(25, 80);
  platform::TerminalResized();
}

}  // namespace
