/*
 * Drives form fields with scripted keys and clicks on a recording backend, then checks the text,
 * the shared form state and the cells drawn. BeginForm sets that state up, and the first pass over
 * the EditField calls only draws. Once formFirstPass is cleared, the call whose number equals
 * formCurrentField reads keys, edits its PString in place and leaves the next field's number
 * behind. A script must therefore be queued before the call that reads it, and must hold a key
 * that makes the call return. Validation, number reading and the date text are also tested
 * directly, mostly through tables of cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

const std::string Mark(1, CheckMarkChar);

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording backend goes in first, so that InitToolkit and StartScreen already run on it.
    keys_ = &testing_support::UseRecording();
    InitToolkit();
    StartScreen();
  }
  // Starts a form on `start` and skips the display pass, so the next
  // EditField call for that field edits it.
  void beginEditing(int start, int first = 1, int last = 15) {
    // Start, first and last are field numbers, and F3 is the key that ends the form. The flag has
    // to be cleared after this call, because BeginForm turns the display pass on again.
    BeginForm(colors.dataForeground, colors.dataBackground, start, first, last, keys::F3);
    formFirstPass = false;
  }
  // One editing call on field 1 (row 5, column 10) that must end within the script.
  void editOne(FieldType type, int length, PString<255>& text, int32_t maximum = 0) {
    // The 0, 2, 0, 2 are the fields that Up, Down, Left and Right lead to. The text is captured by
    // reference, so the caller sees the edit, and a script that runs dry is reported as a failure.
    if (!testing_support::RunUntilScriptEnds([&] { EditField(1, type, length, 0, 2, 0, 2, text, 10, 5, maximum); }))
      ADD_FAILURE() << "the field read more keys than the script held";
  }
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(FormsTest, FirstPassShowsEveryFieldAndReadsNoKey) {
  PString<255> a = "alpha", b = "beta";
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 2, keys::F3);
  EditField(1, FieldType::Text, 10, 2, 2, 2, 2, a, 10, 5);  // an empty script would throw
  EditField(2, FieldType::Text, 10, 1, 1, 1, 1, b, 10, 6);
  // The fields are 10 cells wide from column 10, so the text is followed by blanks as far as
  // column 19.
  EXPECT_EQ(RowText(5, 10, 19), "alpha     ");
  EXPECT_EQ(RowText(6, 10, 19), "beta      ");
  EXPECT_EQ(AttrAt(19, 6), Attr(0, colors.dataBackground));  // blanked in the data background
  EXPECT_EQ(AttrAt(10, 6), Attr(colors.dataForeground, colors.dataBackground));

  // Second pass: field 1 has the focus, cursor on its first cell.
  formFirstPass = false;
  keys_->type("Z").press(keys::F3);
  // Z goes in before "alpha" and moves the cursor from column 10 to 11, where F3 leaves it. F3 is
  // the key given to BeginForm, so the form is done without counting as escaped.
  EditField(1, FieldType::Text, 10, 2, 2, 2, 2, a, 10, 5);
  EXPECT_EQ(a, "Zalpha");
  EXPECT_TRUE(formDone);
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(platform::WhereX(), 11);
  EXPECT_EQ(platform::WhereY(), 5);
}

// The four neighbours passed are 7, 8, 9 and 10, all different, so an arrow key's result tells
// which argument it took. The other keys work from the current field's number and the form's first
// and last.
TEST_F(FormsTest, LeavingKeysNameTheNextField) {
  struct Case {
    const char* name;
    int start, first, last;
    bool extended;
    uint8_t key;
    int expected;
  };
  // Tab adds 5 to the field number: 8 gives 13 and 10 gives 15, both within a last of 15, but 13
  // would give 18 and so goes to 1. The Home and PgUp cases use a first of 2, and the End and PgDn
  // cases a last of 14, so that a fixed 1 or 15 would not pass.
  const Case cases[] = {
      {"Enter on the last field wraps to 1, not to the first", 3, 2, 3, false, keys::Enter, 1},
      {"Enter moves on by one", 2, 1, 3, false, keys::Enter, 3},
      {"Tab on 13 of 15 wraps to 1", 13, 1, 15, false, keys::Tab, 1},
      {"Tab on 8 of 15", 8, 1, 15, false, keys::Tab, 13},
      {"Tab on 10 of 15 reaches the last", 10, 1, 15, false, keys::Tab, 15},
      {"Up", 4, 1, 15, true, keys::Up, 7},
      {"Down", 4, 1, 15, true, keys::Down, 8},
      {"Left", 4, 1, 15, true, keys::Left, 9},
      {"Right", 4, 1, 15, true, keys::Right, 10},
      {"Home", 4, 2, 15, true, keys::Home, 2},
      {"PgUp", 4, 2, 15, true, keys::PgUp, 2},
      {"End", 4, 2, 14, true, keys::End, 14},
      {"PgDn", 4, 2, 14, true, keys::PgDn, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beginEditing(c.start, c.first, c.last);
    // An extended key and a plain code may share a number, so the case has to say which of the two
    // it queues.
    if (c.extended) keys_->press(c.key); else keys_->key(c.key);
    PString<255> text = "abc";
    EditField(c.start, FieldType::Text, 10, 7, 8, 9, 10, text, 10, 5);
    EXPECT_EQ(formCurrentField, c.expected);
    EXPECT_FALSE(formDone);
    EXPECT_EQ(text, "abc");
  }
}

// Every case begins in insert mode on position 1 with nothing selected. A letter typed after
// cursor keys therefore marks where the cursor had stopped: "abZ" means it stood just after the b.
TEST_F(FormsTest, EditingKeys) {
  using Script = std::function<void(platform::HeadlessBackend&)>;
  struct Case {
    const char* name;
    FieldType type;
    int length;
    std::string before;
    Script keys;
    std::string after;
  };
  auto ctrlRight = [](platform::HeadlessBackend& k, int n) {
    for (int i = 0; i < n; ++i) k.press(keys::CtrlRight);
  };
  // The length stops typing only when the text is exactly full: 3 characters in a field of 3
  // refuse a fourth, while 4 characters in a field of 3 still grow to 5. In overwrite mode "12345"
  // in 3 cells puts 1, 2 and 3 in place, then 4 and 5 each replace the third, which leaves "125".
  const Case cases[] = {
      {"Backspace at position 1 changes nothing", FieldType::Text, 10, "abc",
       [](auto& k) { k.key(keys::Backspace); }, "abc"},
      {"Backspace deletes before the cursor", FieldType::Text, 10, "abc",
       [](auto& k) { k.press(keys::CtrlRight).key(keys::Backspace); }, "bc"},
      {"Del under the cursor", FieldType::Text, 10, "abc",
       [](auto& k) { k.press(keys::Del); }, "bc"},
      {"Del past the end changes nothing", FieldType::Text, 10, "abc",
       [&](auto& k) { ctrlRight(k, 5); k.press(keys::Del); }, "abc"},
      {"Ctrl+Right stops after the last character", FieldType::Text, 10, "ab",
       [&](auto& k) { ctrlRight(k, 5); k.type("Z"); }, "abZ"},
      {"Ctrl+Right stops at the field length", FieldType::Text, 4, "abcd",
       [&](auto& k) { ctrlRight(k, 9); k.press(keys::Ins).type("Z"); }, "abcZ"},
      {"Ctrl+Right goes on through a longer text to its end", FieldType::Text, 4, "abcdef",
       [&](auto& k) { ctrlRight(k, 9); k.press(keys::Ins).type("Z"); }, "abcdefZ"},
      {"Ctrl+Left stops at position 1", FieldType::Text, 10, "ab",
       [](auto& k) { k.press(keys::CtrlLeft).press(keys::CtrlLeft).type("Z"); }, "Zab"},
      {"Ctrl+Right and back to position 1", FieldType::Text, 10, "ab",
       [](auto& k) { k.press(keys::CtrlRight).press(keys::CtrlLeft).type("Z"); }, "Zab"},
      {"a full field takes nothing in insert mode", FieldType::Text, 3, "abc",
       [](auto& k) { k.type("d"); }, "abc"},
      {"a longer text from a file keeps taking characters", FieldType::Text, 3, "abcd",
       [](auto& k) { k.type("Z"); }, "Zabcd"},
      {"overwrite replaces and appends", FieldType::Text, 5, "abc",
       [](auto& k) { k.press(keys::Ins).type("WXYZ"); }, "WXYZ"},
      {"overwrite stays on the last cell of the field", FieldType::Text, 3, "abc",
       [](auto& k) { k.press(keys::Ins).type("12345"); }, "125"},
      {"integer field drops x, takes -", FieldType::Integer, 6, "",
       [](auto& k) { k.type("x-5"); }, "-5"},
      {"decimal field takes .", FieldType::Decimal, 6, "",
       [](auto& k) { k.type("1.a5"); }, "1.5"},
      {"date field takes digits and /", FieldType::Date, 8, "",
       [](auto& k) { k.type("07-04/92"); }, "0704/92"},
      {"text field drops control characters, takes 437 letters", FieldType::Text, 8, "",
       [](auto& k) { k.key(1).key(0x82).type("~").key(127).key(200); }, "\x82~\x7f\xC8"},
      {"check mark: mark becomes space", FieldType::CheckMark, 1, Mark,
       [](auto& k) { k.type(" "); }, " "},
      {"check mark: twice gives the mark back", FieldType::CheckMark, 1, Mark,
       [](auto& k) { k.type("  "); }, Mark},
      {"check mark: empty becomes the mark", FieldType::CheckMark, 1, "",
       [](auto& k) { k.type(" "); }, Mark},
      {"check mark: overwrite mode toggles the same way", FieldType::CheckMark, 1, Mark,
       [](auto& k) { k.press(keys::Ins).type(" "); }, " "},
      {"check mark: overwrite mode, twice", FieldType::CheckMark, 1, " ",
       [](auto& k) { k.press(keys::Ins).type("  "); }, " "},
      {"check mark refuses letters", FieldType::CheckMark, 1, " ",
       [](auto& k) { k.type("x"); }, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beginEditing(1);
    c.keys(*keys_);
    keys_->key(keys::Esc);  // leaves without validating
    PString<255> text(c.before);
    editOne(c.type, c.length, text);
    EXPECT_EQ(text.str(), c.after);
    EXPECT_TRUE(escapePressed);
    // A key left over would mean that the field was left before the closing Esc, so the later keys
    // were never tried.
    EXPECT_EQ(keys_->keysLeft(), 0u);
  }
}

// F7 asks for a character code and enters that character whatever the field type would take from
// the keyboard, so an A gets into a date or an integer field.
TEST_F(FormsTest, CharacterByCode) {
  struct Case {
    FieldType type;
    const char* before;
    const char* typed;
    std::string after;
  };
  // The code follows the whole number rules: a leading blank, a plus sign and $ for hexadecimal
  // are taken ($41 is 65), but a trailing letter or blank is not. Code 254 is entered, while 0,
  // 255 and 300 leave the text as it was.
  const Case cases[] = {
      {FieldType::Text, "", "65", "A"},
      {FieldType::Date, "", "65", "A"},
      {FieldType::Integer, "1", "65", "A1"},
      {FieldType::CheckMark, " ", "65", "A"},  // a code replaces a check mark
      {FieldType::Text, "", "$41", "A"},
      {FieldType::Text, "", " +66", "B"},
      {FieldType::Text, "", "254", "\xFE"},
      {FieldType::Text, "", "300", ""},
      {FieldType::Text, "", "255", ""},
      {FieldType::Text, "", "0", ""},
      {FieldType::Text, "", "", ""},
      {FieldType::Text, "", "6x", ""},
      {FieldType::Text, "", "65 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("F7 ") + c.typed);
    beginEditing(1);
    // Enter closes the code entry and Esc then leaves the field unvalidated, as the A in the date
    // field would not pass the check.
    keys_->press(keys::F7).type(c.typed).key(keys::Enter).key(keys::Esc);
    PString<255> text(c.before);
    editOne(c.type, 8, text);
    EXPECT_EQ(text.str(), c.after);
    EXPECT_EQ(formCurrentField, 1);  // the Enter closing the code did not move on
    EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
  }
}

TEST_F(FormsTest, AutoAdvanceModeMovesOnWithoutEntering) {
  PString<255> text = "abc";
  beginEditing(2, 1, 3);
  keys_->press(keys::F5).press(keys::Ins).type("x");
  // With the mode on, the x is not entered but only moves the focus from field 2 to 3. The
  // neighbours are all 0 here, so the 3 cannot have come from them.
  EditField(2, FieldType::Text, 10, 0, 0, 0, 0, text, 10, 5);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(formCurrentField, 3);
  EXPECT_TRUE(autoAdvance);
  EXPECT_FALSE(insertMode);  // F5 cleared it and Ins was ignored
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::HalfBlock);

  // F5 again ends the mode with the overwrite cursor.
  keys_->press(keys::F5).key(keys::Esc);
  // The call has to carry number 3, since that field has the focus now and a call for another one
  // would read no key.
  EditField(3, FieldType::Text, 10, 0, 0, 0, 0, text, 10, 5);
  EXPECT_FALSE(autoAdvance);
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Block);

  // The mode carries over to the next form (whose BeginForm puts insert
  // mode back); a character given by code is still entered.
  autoAdvance = true;
  // insertMode was still off from the F5 above. Since BeginForm turns it on again, the A goes in
  // front and gives "Aabc", where overwriting would have given "Abc".
  beginEditing(1);
  keys_->press(keys::F7).type("65").key(keys::Enter).press(keys::F3);
  editOne(FieldType::Text, 10, text);
  EXPECT_EQ(text, "Aabc");
  EXPECT_TRUE(formDone);
  EXPECT_EQ(formCurrentField, 1);
}

TEST_F(FormsTest, InvalidDateIsResetToTodayAndKeepsTheFocus) {
  // The date lacks its leading zeros, which is enough for the check to refuse it.
  PString<255> date = "1/2/92", name = "n";
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 2, keys::F3);
  // F3 in the date field, a key for the error box, then Esc in the date
  // field, which has the focus again.
  keys_->press(keys::F3).type(" ").key(keys::Esc);
  int passes = 0;
  // The loop is written out because a refused F3 makes EditField return with the field still
  // current, and the next pass has to take it up again. If the script runs out, the exception is
  // turned into a failure here.
  try {
    do {
      EditField(1, FieldType::Date, 8, 2, 2, 2, 2, date, 10, 5);
      EditField(2, FieldType::Text, 8, 1, 1, 1, 1, name, 10, 6);
      // Cleared only after both calls, so that the display pass draws every field before one of
      // them starts to read keys.
      formFirstPass = false;
      ++passes;
    } while (!formDone && passes < 10);
  } catch (const platform::ScriptExhausted&) {
    FAIL() << "the form wanted more keys";
  }
  EXPECT_TRUE(keys_->wasShown("Invalid date format"));
  EXPECT_TRUE(keys_->wasShown("Use form : 00/00/00"));
  EXPECT_EQ(date.str(), TodayString().str());
  EXPECT_EQ(passes, 3);  // display, F3 (refused), Esc
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(RowText(9).find("ERROR"), std::string::npos);  // the box was taken away
}

TEST_F(FormsTest, TooLargeNumberIsResetToZero) {
  PString<255> number = "500";
  beginEditing(1, 1, 1);
  // The blank closes the error box, and the refused field returns at once with the focus still on
  // it. The Esc stays unread in this single call.
  keys_->press(keys::F3).type(" ").key(keys::Esc);
  editOne(FieldType::Integer, 6, number, 100);
  EXPECT_EQ(number, "0");
  EXPECT_EQ(formCurrentField, 1);
  EXPECT_FALSE(formDone);  // cleared by the failed validation
  EXPECT_TRUE(keys_->wasShown("Value too large"));
  EXPECT_TRUE(keys_->wasShown("Maximun value : 100"));
}

// A field shown again with its old text has it selected: typing, Del and
// Backspace replace it, the cursor keys keep it to edit; Ctrl+Y clears any
// field.
TEST_F(FormsTest, ATextShownAgainIsSelectedAndCtrlYClears) {
  using Script = std::function<void(platform::HeadlessBackend&)>;
  // Ctrl with a letter sends the letter's place in the alphabet, and Y is the 25th.
  constexpr uint8_t CtrlY = 25;
  struct Case {
    const char* name;
    bool selected;
    Script keys;
    std::string after;
  } cases[] = {
      {"a character replaces it", true, [](auto& k) { k.type("Zy"); }, "Zy"},
      {"Del clears it", true, [](auto& k) { k.press(keys::Del).type("q"); }, "q"},
      {"Backspace clears it", true, [](auto& k) { k.key(keys::Backspace); }, ""},
      {"Ctrl+Right keeps it and moves", true, [](auto& k) { k.press(keys::CtrlRight).type("Z"); }, "aZbc"},
      {"Ins keeps it, overwrite", true, [](auto& k) { k.press(keys::Ins).type("Z").press(keys::Ins); }, "Zbc"},
      {"only the first key replaces", true, [](auto& k) { k.type("x").press(keys::CtrlLeft).type("y"); }, "yx"},
      {"not selected: typed in front", false, [](auto& k) { k.type("Z"); }, "Zabc"},
      {"Ctrl+Y clears, then typing", false, [](auto& k) { k.press(keys::CtrlRight).key(CtrlY).type("n"); }, "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beginEditing(1);
    // Set by hand to stand for a return to the field. EditField uses the flag up on entry, so it
    // must be off again afterwards whichever key came first.
    formSelectOnEntry = c.selected;
    // Shots pile up from case to case, and without this the first one would belong to an earlier
    // case.
    keys_->shots.clear();
    c.keys(*keys_);
    keys_->key(keys::Esc);
    PString<255> text = "abc";
    editOne(FieldType::Text, 10, text);
    EXPECT_EQ(text.str(), c.after);
    EXPECT_FALSE(formSelectOnEntry);
    // The first screen shows the selection in the select-bar colours.
    const auto& first = keys_->shots.front();
    // The text covers columns 10 to 12, so the bar colours column 10 but must stop before 13,
    // although the field itself runs on to 19.
    EXPECT_EQ(first.attr(10, 5), c.selected ? Attr(colors.selectBarForeground, colors.selectBarBackground)
                                            : Attr(colors.dataForeground, colors.dataBackground));
    EXPECT_EQ(first.attr(13, 5), Attr(colors.dataForeground, colors.dataBackground));  // past the text
  }

  // After a failed check the field comes back with its text selected: 5
  // typed into the "0" it was reset to gives 5, not 50.
  PString<255> number = "500";
  beginEditing(1, 1, 1);
  keys_->press(keys::F3).type(" ");
  editOne(FieldType::Integer, 6, number, 100);
  // No beginEditing in between: the state left by the failed check is what is tested. Unselected,
  // the 5 would go in front of the 0 and give "50".
  keys_->type("5").key(keys::Esc);
  editOne(FieldType::Integer, 6, number, 100);
  EXPECT_EQ(number, "5");
}

TEST_F(FormsTest, ValidateField) {
  struct Case {
    FieldType type;
    const char* text;
    int32_t maximum;
    bool valid;
  };
  // The maximum itself is allowed, as 100 against 100 and -5 against -5 show. Dates need two
  // digits for month and day with slashes between, and the year may have two or four digits.
  const Case cases[] = {
      {FieldType::Date, "07/04/92", 0, true},
      {FieldType::Date, "07/04/1992", 0, true},
      {FieldType::Date, "07-04-92", 0, false},
      {FieldType::Date, "7/4/92", 0, false},
      {FieldType::Integer, "100", 100, true},
      {FieldType::Integer, "101", 100, false},
      {FieldType::Integer, "-5", -5, true},
      {FieldType::Integer, "", 0, true},           // not a number counts as 0
      {FieldType::Integer, "99999999999", 5, true},  // beyond 32 bits: 0
      {FieldType::Decimal, "3.5", 2, true},         // a fraction counts as 0
      {FieldType::Text, "anything", 0, true},
      {FieldType::CheckMark, " ", 0, true},
      {FieldType::CheckMark, "\xFB", 0, true},
      {FieldType::CheckMark, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused date or number shows an error box that waits for a key, so one is queued for it. A
    // refused check mark shows no box, and a key queued for it would be left over and fail the
    // count below.
    bool needsBox = !c.valid && c.type != FieldType::CheckMark;
    if (needsBox) keys_->type(" ");
    EXPECT_EQ(ValidateField(c.type, c.text, c.maximum), c.valid);
    EXPECT_EQ(keys_->keysLeft(), 0u);
  }
}

TEST_F(FormsTest, ReadWholeNumber) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while a decimal above 2147483647 is
  // refused. One sign may come before the $, and blanks are taken in front but not behind.
  const Case cases[] = {
      {"0", true, 0},         {"  42", true, 42},          {"+7", true, 7},
      {"-12", true, -12},     {"$ff", true, 255},          {"-$10", true, -16},
      {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"$100000000", false, 0}, {"", false, 0},
      {"-", false, 0},        {"$", false, 0},             {"12 ", false, 0},
      {"1.5", false, 0},      {"0x10", false, 0},          {"--1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects 12345, so a call that reported success without storing a number would be
    // noticed.
    int32_t value = 12345;
    EXPECT_EQ(ReadWholeNumber(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// A text longer than its field stays within it: it scrolls to keep the
// cursor in view, an arrow on the edge that has more (in the field's
// colours), and not one cell past the field changes.
TEST_F(FormsTest, LongTextScrollsWithinItsField) {
  const std::string digits = "0123456789012345678901234567890123456789";  // 40
  const uint8_t fieldAttr = Attr(colors.dataForeground, colors.dataBackground);
  auto field = [] { return RowText(5, 10, 41); };
  // The dots make a cell written outside the field show up. Rows 5 and 7 are the ones used below.
  for (int row = 5; row <= 8; ++row) FillCells(1, row, 80, '.', 0);
  PString<255> text(digits);
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 1, keys::F3);
  EditField(1, FieldType::Text, 32, 0, 0, 0, 0, text, 10, 5);
  // The field covers columns 10 to 41: 31 digits, then the right arrow in the last cell because 9
  // digits are still to come.
  EXPECT_EQ(field(), digits.substr(0, 31) + "\x10");
  EXPECT_EQ(AttrAt(41, 5), fieldAttr);
  EXPECT_EQ(platform::CellChar(42, 5), '.');

  // One editing run; each step's screen is the one shown as the key after
  // it is read.
  struct Step {
    const char* name;
    std::function<void()> keys;
    // All 32 cells of the field. With the cursor after the 40th digit, these are the left arrow,
    // the 30 digits from index 10 on and a blank under the cursor.
    std::string shown;
    // Before the click the arrow in column 10 covers index 11, so column 12 shows index 13. Q goes
    // in at that place and the cursor moves on to column 13, while the window stays where it was.
    int cursorColumn;
  } steps[] = {
      {"to the end: the start is hidden", [&] { for (int i = 0; i < 45; ++i) keys_->press(keys::CtrlRight); },
       "\x11" + digits.substr(10) + " ", 41},
      {"typing at the end", [&] { keys_->type("AB"); }, "\x11" + digits.substr(12) + "AB ", 41},
      {"a click on a shown character", [&] { keys_->click(12, 5).type("Q"); },
       "\x11" + digits.substr(12, 1) + "Q" + digits.substr(13) + "AB", 13},
      {"back to the start: more on the right", [&] { for (int i = 0; i < 45; ++i) keys_->press(keys::CtrlLeft); },
       digits.substr(0, 13) + "Q" + digits.substr(13, 17) + "\x10", 10},
  };
  beginEditing(1, 1, 1);
  std::vector<std::size_t> shotAfter;
  keys_->shots.clear();
  for (const Step& step : steps) {
    step.keys();
    // Nothing is read until editOne runs, so keysLeft is the running total of all steps so far and
    // serves as an index into the shots.
    shotAfter.push_back(keys_->keysLeft());  // keys so far: the shot read before the next
  }
  // Besides leaving the field, the Esc gives the last step a following key on which its screen is
  // recorded.
  keys_->key(keys::Esc);
  editOne(FieldType::Text, 32, text);
  // Q stands before index 13, where the click fell, and AB at the end: 43 characters in a field of
  // 32, since a text already longer than its field goes on taking more.
  EXPECT_EQ(text.str(), digits.substr(0, 13) + "Q" + digits.substr(13) + "AB");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].name);
    ASSERT_LT(shotAfter[i], keys_->shots.size());
    const testing_support::Shot& shot = keys_->shots[shotAfter[i]];
    EXPECT_EQ(shot.row(5, 10, 41), steps[i].shown);
    EXPECT_EQ(shot.cursorColumn, steps[i].cursorColumn);
    EXPECT_EQ(shot.attr(10, 5), fieldAttr);
    EXPECT_EQ(shot.row(5, 9, 9), ".");
    EXPECT_EQ(shot.row(5, 42, 42), ".");
  }

  // A value longer than the rest of the row: the same within its field.
  PString<255> longer(std::string(200, 'y'));
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 1, keys::F3);
  EditField(1, FieldType::Text, 32, 0, 0, 0, 0, longer, 36, 7);
  // From column 36 the 32 cells end at column 67, with 31 letters and the arrow. The 13 dots from
  // 68 to 80 show that the rest of the row was left alone.
  EXPECT_EQ(RowText(7, 36, 67), std::string(31, 'y') + "\x10");
  EXPECT_EQ(RowText(7, 68, 80), std::string(13, '.'));
}

TEST_F(FormsTest, TodayIsMonthDayYear) {
  PString<8> today = TodayString();
  ASSERT_EQ(today.size(), 8u);
  EXPECT_EQ(today[2], '/');
  EXPECT_EQ(today[5], '/');
  platform::DateTime now = platform::Now();
  char expected[16];
  // The year is cut to its last two digits and padded, so 2005 would give 05 and the text stays 8
  // characters long.
  std::snprintf(expected, sizeof expected, "%02d/%02d/%02d", now.month, now.day, now.year % 100);
  EXPECT_EQ(today.str(), expected);
}

TEST_F(FormsTest, CursorShapesFollowTheMode) {
  PString<255> text;
  beginEditing(1);
  // The script sends Esc both ways: press queues it as an extended code, which the field ignores,
  // and the plain code on the next line ends the editing. Ins has switched to overwrite by then,
  // hence the block cursor.
  keys_->press(keys::Ins).press(keys::Esc);  // extended Esc code does nothing
  keys_->key(keys::Esc);
  editOne(FieldType::Text, 5, text);
  EXPECT_FALSE(insertMode);
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Block);
  // BeginForm puts insert mode back; the field starts with the underline.
  beginEditing(1);
  EXPECT_TRUE(insertMode);
  keys_->key(keys::Esc);
  editOne(FieldType::Text, 5, text);
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
}

}  // namespace

namespace {

// Fields 1 and 2 start in column 10 of rows 5 and 6, and the first click comes while field 1 has
// the focus. Column 13 is the a of "beta", so X gives "betXa". Column 18 lies past "alpha", so the
// cursor goes to its end and "!" is added there.
TEST_F(FormsTest, AClickGivesAFieldTheFocusWithTheCursorWhereItWas) {
  PString<255> a = "alpha", b = "beta", c = "12";
  // Field 2 at column 4 of "beta"; field 1 past its text's end (the
  // cursor goes after the text); beside a field and the wheel: nothing;
  // field 1's own first cell.
  keys_->click(13, 6).type("X");
  keys_->click(18, 5).type("!");
  // Field 1 covers columns 10 to 19, so 9 and 20 are the cells just outside it on either side. The
  // focus stays on field 1 through all three events.
  keys_->click(9, 5).click(20, 5).wheel(true, 10, 5);
  keys_->click(10, 5).type("<").press(keys::F3);
  BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 3, keys::F3);
  int passes = 0;
  do {
    EditField(1, FieldType::Text, 10, 3, 2, 3, 2, a, 10, 5);
    EditField(2, FieldType::Text, 10, 1, 3, 1, 3, b, 10, 6);
    EditField(3, FieldType::Integer, 5, 2, 1, 2, 1, c, 30, 6, 999);
    // The calls run in number order, so a click in field 2 that leads back to field 1 is served
    // only in the next pass. The limit of 10 passes ends the loop if F3 never takes effect.
    formFirstPass = false;
  } while (!formDone && ++passes < 10);
  // The "<" came from the last click, on the first cell, and the "!" from the earlier one past the
  // end. Both were inserted, so a click does not select the old text for replacement.
  EXPECT_EQ(a, "<alpha!");
  EXPECT_EQ(b, "betXa");
  EXPECT_EQ(c, "12");
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(keys_->keysLeft(), 0u);
}

}  // namespace
