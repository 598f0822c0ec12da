// The help box: its colours, its keys, and that Esc gives back the screen
// and the place it came from exactly as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "toolkit/views/color_setup.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/views/system_info.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::RowText;
using testing_support::Shot;
using testing_support::Snapshot;

// The box's text starts at column 7, row 4.
constexpr int TextLeft = 7, TextTop = 4;

// What F1 found and left: the topic asked for, and whether the screen,
// the cursor and the window origin were the same after the box as before.
struct HelpVisit {
  std::string topic;
  bool screenBack = false, cursorBack = false, originBack = false;
};
std::vector<HelpVisit> visits;

void checkedHelp() {
  HelpVisit visit{CurrentHelpTopic()};
  const std::string before = Snapshot();
  const int x = platform::WhereX(), y = platform::WhereY();
  const auto shape = platform::Cursor();
  const auto origin = windowOrigin;
  ShowHelp(CurrentHelpTopic());
  visit.screenBack = Snapshot() == before;
  visit.cursorBack = platform::WhereX() == x && platform::WhereY() == y && platform::Cursor() == shape;
  visit.originBack = windowOrigin.top == origin.top && windowOrigin.textLeft == origin.textLeft &&
                     windowOrigin.textWidth == origin.textWidth;
  visits.push_back(visit);
}

void checkedHelp_index() {
  HelpVisit visit{std::string(HelpIndexName)};
  const std::string before = Snapshot();
  ShowHelp(HelpIndexName);
  visit.screenBack = visit.cursorBack = visit.originBack = Snapshot() == before;
  visits.push_back(visit);
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    InitToolkit();
    StartScreen();
    // Something under the box for every cell to be put back.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        platform::PutCell(c, r, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                          static_cast<uint8_t>((r + c) % 256));
    visits.clear();
    platform::helpKeyHandler = checkedHelp;
  }
  void TearDown() override { InstallHelpKey(); }

  const HelpTopicText& topic(std::string_view name) {
    int k = HelpFind(name);
    EXPECT_GE(k, 0) << name;
    return HelpTopics()[static_cast<std::size_t>(k < 0 ? 0 : k)];
  }
  // The box as it was before the last key was read.
  const Shot& last() { return keys_->shots.back(); }
  static std::string titleRow(const Shot& shot) { return shot.row(3); }
  void expectAllBack() {
    ASSERT_FALSE(visits.empty());
    for (const HelpVisit& v : visits) {
      EXPECT_TRUE(v.screenBack) << v.topic;
      EXPECT_TRUE(v.cursorBack) << v.topic;
      EXPECT_TRUE(v.originBack) << v.topic;
    }
  }

  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(HelpTest, BoxDrawsInTheHelpColoursAndTheLinkUnderTheCursorInTheSelectBar) {
  colors.helpForeground = 1, colors.helpBackground = 7, colors.helpHighlight = 4;
  colors.helpBorder = 2, colors.helpKeyWords = 5;
  const HelpTopicText& root = topic("Tarveno");
  ASSERT_GE(root.links.size(), 2u);
  keys_->key(keys::Tab).key(keys::Esc);
  const std::string before = Snapshot();
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { ShowHelp("Tarveno"); }));
  ASSERT_EQ(keys_->shots.size(), 2u);

  const Shot& first = keys_->shots[0];
  EXPECT_EQ(static_cast<uint8_t>(first.row(3)[4]), BorderChar(topLeft));
  EXPECT_EQ(first.attr(5, 3), Attr(2, 7));
  EXPECT_EQ(first.attr(74, 22), Attr(2, 7));
  EXPECT_NE(titleRow(first).find(" Tarveno "), std::string::npos);
  EXPECT_EQ(first.attr(40, 3), Attr(4, 7)) << "the title";
  EXPECT_EQ(first.attr(TextLeft, TextTop), Attr(4, 7)) << "a heading";
  EXPECT_EQ(first.attr(TextLeft, TextTop + 1), Attr(1, 7)) << "text";
  EXPECT_EQ(first.attr(76, 10), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(first.attr(5, 24), before[static_cast<std::size_t>((23 * 80 + 4) * 2 + 1)])
      << "the shadow is two columns right and one row down only";
  auto linkAttr = [&](const Shot& shot, const HelpLink& link) {
    return shot.attr(TextLeft + static_cast<int>(link.column), TextTop + static_cast<int>(link.line));
  };
  const uint8_t selectBar = Attr(colors.selectBarForeground, colors.selectBarBackground);
  EXPECT_EQ(linkAttr(first, root.links[0]), selectBar);
  EXPECT_EQ(linkAttr(first, root.links[1]), Attr(5, 7));
  const Shot& second = keys_->shots[1];  // Tab: the next link
  EXPECT_EQ(linkAttr(second, root.links[0]), Attr(5, 7));
  EXPECT_EQ(linkAttr(second, root.links[1]), selectBar);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(HelpTest, EscPutsBackEveryCellTheCursorAndTheWindowOrigin) {
  platform::GotoXY(33, 17);
  platform::SetCursor(platform::CursorShape::Block);
  platform::SetTextAttr(0x1E);
  windowOrigin = {12, 40, 9};
  // Moving, following, the index and back, then Esc.
  keys_->press(keys::Down).key(keys::Tab).key(keys::Enter).key(keys::Backspace);
  keys_->press(keys::F1).press(keys::End).key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(checkedHelp));
  expectAllBack();
  EXPECT_EQ(platform::TextAttr(), 0x1E);
}

// F1 at the pause after a program: the box sits on the tool screen, however
// large or small, and every cell comes back.
TEST_F(HelpTest, OnAToolScreenEveryCellComesBack) {
  struct Size {
    int rows, columns;
  } sizes[] = {{43, 132}, {10, 30}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.columns);
    visits.clear();
    keys_->shots.clear();
    keys_->setTerminalSize(size.rows, size.columns);
    platform::BeginToolScreen();
    for (int r = 1; r <= size.rows; ++r)
      for (int c = 1; c <= size.columns; ++c)
        platform::PutCell(c, r, static_cast<uint8_t>('a' + (r * 3 + c) % 26), 0x07);
    platform::GotoXY(5, 9);
    keys_->press(keys::PgDn).key(keys::Esc);
    ASSERT_TRUE(testing_support::RunUntilScriptEnds(checkedHelp));
    expectAllBack();
    ASSERT_FALSE(keys_->shots.empty());
    EXPECT_EQ(last().columns, size.columns);
    if (size.columns > 80) {
      EXPECT_EQ(last().row(3, 81), RowText(3, 81)) << "beside the box";
    }
    platform::EndToolScreen();
  }
}

// On a larger screen the box is centred across like every box and grows to
// its topic's length: the index fills 36 text rows of a 43-row terminal
// from row 3, and PgDn turns by them; a short topic stands lower, centred
// down as far as it fits. Every cell comes back after.
TEST_F(HelpTest, OnALargerScreenTheBoxIsCentredAndGrows) {
  keys_->setTerminalSize(43, 132);
  platform::TerminalResized();
  for (int r = 1; r <= 43; ++r)
    for (int c = 1; c <= 132; ++c) platform::PutCell(c, r, static_cast<uint8_t>('a' + (r + c) % 26), 0x07);
  const auto& topics = HelpTopics();
  keys_->press(keys::PgDn).key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(checkedHelp_index));
  expectAllBack();
  const auto& s = keys_->shots;
  ASSERT_GE(s.size(), 2u);
  const int left = 5 + 26;
  EXPECT_EQ(s[0].row(3, left, left), std::string(1, static_cast<char>(BorderChar(topLeft))));
  EXPECT_EQ(s[0].row(3 + 37, left, left), std::string(1, static_cast<char>(BorderChar(bottomLeft))));
  auto shown = [&](std::size_t k) {
    std::string name = topics[k].names.front();
    for (std::size_t at = name.find(':'); at != std::string::npos; at = name.find(':', at + 3))
      name.replace(at, 1, " > ");
    return "  " + name;
  };
  EXPECT_EQ(testing_support::Trimmed(s[0].row(4 + 35, left + 2, left + 67)), shown(33));
  EXPECT_EQ(testing_support::Trimmed(s[1].row(4, left + 2, left + 67)), shown(33)) << "PgDn by the rows";
  // A topic of a few lines: centred down by the offset of every box.
  visits.clear();
  keys_->shots.clear();
  keys_->key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { ShowHelp("Prompt"); }));
  EXPECT_EQ(keys_->shots[0].row(3 + 9, left, left), std::string(1, static_cast<char>(BorderChar(topLeft))));
  keys_->setTerminalSize(25, 80);
  platform::TerminalResized();
}

TEST_F(HelpTest, LinksAreFollowedAndBackspaceGoesBackWhereItWas) {
  const HelpTopicText& root = topic("Tarveno");
  const std::string lastTarget = root.links.back().target;
  // Shift+Tab from the first link wraps to the last; Enter follows it;
  // Backspace comes back with that link still under the cursor.
  keys_->press(keys::ShiftTab).key(keys::Enter).key(keys::Backspace).key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { ShowHelp("Tarveno"); }));
  ASSERT_EQ(keys_->shots.size(), 4u);
  EXPECT_NE(titleRow(keys_->shots[2]).find(topic(lastTarget).title), std::string::npos);
  const Shot& back = keys_->shots[3];
  EXPECT_EQ(back.text, keys_->shots[1].text);
  EXPECT_EQ(back.attrs, keys_->shots[1].attrs);
}

TEST_F(HelpTest, F1ShowsTheIndexOfEveryTopicThatScrolls) {
  const auto& topics = HelpTopics();
  ASSERT_GT(topics.size(), 40u) << "the index is longer than the box";
  // The index: a line of words, a blank line, then one link a topic.
  auto shown = [&](std::size_t k) {
    std::string name = topics[k].names.front();
    for (std::size_t at = name.find(':'); at != std::string::npos; at = name.find(':', at + 3))
      name.replace(at, 1, " > ");
    return "  " + name;
  };
  auto row = [&](const Shot& shot, int r) { return testing_support::Trimmed(shot.row(TextTop + r, TextLeft, 72)); };
  keys_->press(keys::F1).press(keys::Down).press(keys::PgDn).press(keys::End).press(keys::Home);
  keys_->wheel(false, 40, 10).key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { ShowHelp("File"); }));
  const auto& s = keys_->shots;
  ASSERT_EQ(s.size(), 7u);
  EXPECT_NE(titleRow(s[1]).find(" Index "), std::string::npos);
  EXPECT_EQ(row(s[1], 2), shown(0));
  EXPECT_EQ(row(s[2], 1), shown(0)) << "Down scrolls a line";
  EXPECT_EQ(row(s[3], 0), shown(16)) << "PgDn a page less a line";
  EXPECT_EQ(row(s[4], 17), shown(topics.size() - 1)) << "End shows the last topic";
  EXPECT_EQ(row(s[5], 2), shown(0)) << "Home the start";
  EXPECT_EQ(row(s[6], 0), shown(1)) << "the wheel scrolls three lines";
  // The first link of the index is under the cursor; Enter would open it.
  EXPECT_EQ(s[1].attr(TextLeft + 2, TextTop + 2),
            Attr(colors.selectBarForeground, colors.selectBarBackground));
}

TEST_F(HelpTest, AClickFollowsALinkAndTheHistoryHoldsTwentySteps) {
  const HelpTopicText& root = topic("Tarveno");
  const HelpLink& link = root.links[2];
  keys_->click(TextLeft + static_cast<int>(link.column), TextTop + static_cast<int>(link.line));
  // Twelve times the index and its first topic: 24 steps, then 25 back.
  for (int i = 0; i < 12; ++i) keys_->press(keys::F1).key(keys::Enter);
  for (int i = 0; i < 25; ++i) keys_->key(keys::Backspace);
  keys_->key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { ShowHelp("Tarveno"); }));
  const auto& s = keys_->shots;
  EXPECT_NE(titleRow(s[1]).find(topic(link.target).title), std::string::npos) << "the click";
  EXPECT_EQ(helpShownTopic, "Tarveno") << "back through every step to the first topic";
}

TEST_F(HelpTest, APlaceWithoutATopicOpensTheNearestAboveIt) {
  EXPECT_EQ(HelpResolve("File:File Names:No such field"), HelpFind("File:File Names"));
  EXPECT_EQ(HelpResolve("file:file names"), HelpFind("File:File Names")) << "either case";
  EXPECT_EQ(HelpResolve("Nowhere:at all"), 0);
  EXPECT_EQ(HelpResolve(""), 0);
  struct Case {
    const char* part;
    const char* name;
  } cases[] = {
      {"Main File      - C:\\src\\a b.c", "P:Main File"}, {"File Names...", "P:File Names"},
      {"A- Main foreground", "P:Main foreground"},        {"/Edit", "P:Edit"},
      {"1 List  COM  Files", "P:List COM Files"},         {"List  (.c)  files", "P:List"},
      {"\\DOS", "P:DOS"},                                 {"", "P"},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpChild("P", c.part), c.name) << c.part;
  EXPECT_EQ(HelpChild("", "Exec"), "Exec");
}

// --- the places ------------------------------------------------------------

TEST_F(HelpTest, MenuBarAndPopupTellOfTheHighlightedOneAndKeepIt) {
  menuBarItems[0] = "File";
  menuBarItems[1] = "Exec";
  keys_->press(keys::Right).press(keys::F1).key(keys::Esc).key(keys::Enter);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { MenuBar(1, 1); }));
  EXPECT_EQ(menuBarChoice, 1);

  HelpPlace place("Exec");
  popupItems[1] = "Main File - prog";
  popupItems[2] = "Choose......";
  popupItems[3] = "Pick....";
  keys_->press(keys::Down).press(keys::F1).key(keys::Esc).key(keys::Enter);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { PopupMenu(10, 5, 2, ""); }));
  EXPECT_EQ(popupChoice, 2);
  EXPECT_EQ(CurrentHelpTopic(), "Exec") << "the pop-up gives its place back";

  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].topic, "Exec");
  EXPECT_EQ(visits[1].topic, "Exec:Choose");
  expectAllBack();
}

TEST_F(HelpTest, AHalfTypedFieldKeepsItsTextAndCursor) {
  // "hello", the cursor two back, F1 and a link followed and back, then
  // the typing goes on at the cursor.
  keys_->type("hello").press(keys::CtrlLeft).press(keys::CtrlLeft).press(keys::F1);
  keys_->key(keys::Tab).key(keys::Enter).key(keys::Backspace).key(keys::Esc);
  keys_->type("X").key(keys::Enter);
  PString<255> result;
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([&] { result = PromptBox("Name"); }));
  EXPECT_EQ(result.str(), "helXlo");
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].topic, "Prompt");
  expectAllBack();
}

TEST_F(HelpTest, AFormFieldWithATopicOfItsOwnNamesIt) {
  static const char* const topics[] = {"First", nullptr};
  PString<20> a, b;
  HelpPlace place("Form");
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 2, keys::F3);
  formFieldTopics = topics;
  keys_->press(keys::F1).key(keys::Esc).key(keys::Enter).press(keys::F1).key(keys::Esc);
  keys_->press(keys::F3);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([&] {
    do {
      EditField(1, FieldType::Text, 10, 2, 2, 2, 2, a, 10, 10);
      EditField(2, FieldType::Text, 10, 1, 1, 1, 1, b, 10, 11);
      formFirstPass = false;
    } while (!formDone);
  }));
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].topic, "Form:First");
  EXPECT_EQ(visits[1].topic, "Form");
  EXPECT_EQ(CurrentHelpTopic(), "Form");
}

TEST_F(HelpTest, TheColourValueBoxAndSystemInfoGoOnAfterHelp) {
  int16_t value = 3;
  keys_->press(keys::F1).key(keys::Esc).press(keys::Right).key(keys::Enter);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([&] { AdjustColorValue(value, 0, 15); }));
  EXPECT_EQ(value, 4);

  // System Info waits for its key between clock ticks: F1 there is no key.
  keys_->press(keys::F1).key(keys::Esc).type("x");
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(ShowSystemInfo));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[1].topic, "System Info");
  expectAllBack();
}

}  // namespace
