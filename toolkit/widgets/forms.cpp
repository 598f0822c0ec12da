#include "toolkit/widgets/forms.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

namespace keys = platform::keys;

// A text longer than its field scrolls within it: the field shows it from
// an offset on, with a mark on each side that has more (the arrows of code
// page 437, in the field's colours, on the field's edge cells). The offset
// moves only as far as keeps the cursor in view and off the marks.
constexpr uint8_t MoreLeftMark = 0x11, MoreRightMark = 0x10;

int scrolledOffset(int offset, int cursor, int size, int length) {
  if (size < length || length < 3) return 0;
  offset = std::clamp(offset, 0, size + 1 - length);
  const int at = cursor - 1;  // the cursor's place in the text, from 0
  if (at - offset < (offset > 0 ? 1 : 0)) offset = std::max(0, at - 1);
  const bool moreRight = offset + length < size;
  if (at - offset > length - 1 - (moreRight ? 1 : 0))
    offset = at + 1 >= size ? at - (length - 1) : at - (length - 2);
  return std::clamp(offset, 0, size + 1 - length);
}

// The last place the cursor may take: past the text's end up to the
// field's length, or in a longer text (read from a file) past its end up
// to its capacity.
int cursorLimit(std::size_t size, int length, std::size_t capacity) {
  if (static_cast<int>(size) <= length) return length;
  return static_cast<int>(std::min(size + 1, capacity));
}

// Shows the field: its cells blanked in the data background, the part of
// the text it shows over them (in the select-bar colours while it is
// selected), the marks, and the cursor at position p.
void showField(std::string_view text, int column, int row, int length, int p, int offset,
               bool selected = false) {
  FillCells(column, row, length, ' ', colors.dataBackground);
  const int room = std::min(length, StageRightEdge() - column + 1);
  const auto from = std::min(text.size(), static_cast<std::size_t>(offset));
  if (room > 0) {
    WriteAt(text.substr(from, static_cast<std::size_t>(room)), column, row,
            selected ? colors.selectBarForeground : colors.dataForeground,
            selected ? colors.selectBarBackground : colors.dataBackground);
  }
  const uint8_t attribute = static_cast<uint8_t>((colors.dataBackground << 4) | (colors.dataForeground & 0x0F));
  if (offset > 0) platform::PutCell(column, row, MoreLeftMark, attribute);
  if (static_cast<int>(text.size()) > offset + length)
    platform::PutCell(column + length - 1, row, MoreRightMark, attribute);
  GotoCell(column + p - 1 - offset, row);
}

// Where the fields of the form are on the screen, as each pass shows them,
// so that a click can find the field under it.
struct FieldPlace {
  int column = 0, row = 0, length = 0;
};
std::array<FieldPlace, 256> fieldPlaces{};
// The click that gave a field the focus: the field and the column clicked.
int clickedField = 0, clickedColumn = 0;

int fieldAt(int column, int row) {
  for (std::size_t f = 1; f < fieldPlaces.size(); ++f) {
    const FieldPlace& p = fieldPlaces[f];
    if (p.length > 0 && p.row == row && column >= p.column && column < p.column + p.length)
      return static_cast<int>(f);
  }
  return 0;
}

// The cursor position of a click in a field shown from offset on: on the
// character clicked, or just after the text when the click lies beyond its
// end.
int cursorForClick(int clickColumn, int column, int length, std::size_t textLength, std::size_t capacity,
                   int offset) {
  int limit = std::min(static_cast<int>(textLength) + 1, cursorLimit(textLength, length, capacity));
  return std::clamp(clickColumn - column + 1 + offset, 1, std::max(limit, 1));
}

void useDataColours() {
  platform::TextColor(colors.dataForeground);
  platform::TextBackground(colors.dataBackground);
}

void editingCursor() { SetCursorShape(insertMode ? 1 : 2); }

bool accepts(FieldType type, uint8_t key) {
  bool digit = key >= '0' && key <= '9';
  switch (type) {
    case FieldType::Date: return digit || key == '/';
    case FieldType::Integer: return digit || key == '-';
    case FieldType::Decimal: return digit || key == '-' || key == '.';
    // Text takes the upper half of code page 437 too: the accented letters
    // of host names are typed as themselves (the keyboard gives them as
    // their 437 bytes).
    case FieldType::Text: return key >= 32;
    case FieldType::CheckMark: return key == ' ';
  }
  return false;
}

// Field number after moving forward by step, wrapping to field 1 past the
// last field of the form.
uint8_t forward(int step) {
  int next = formCurrentField + step;
  return static_cast<uint8_t>(next > formLastField ? 1 : next);
}

// F7: the keys up to Enter, read without echo, as a character code.
// Returns 0 when the entry is not a code from 1 to 254, or is one that a
// line file cannot hold while formLineFile is set.
uint8_t characterByCode() {
  SetCursorShape(3);
  PString<255> typed;
  bool valid = true;
  for (;;) {
    uint8_t extended = 0;
    uint8_t key = platform::OneKeyPress(&extended);
    if (key == keys::Enter) break;
    if (key == 0) {
      valid = false;  // a function or cursor key is no digit
      continue;
    }
    typed += static_cast<char>(key);
  }
  editingCursor();
  int32_t code = 0;
  if (!valid || !ReadWholeNumber(typed.view(), code) || code < 1 || code > 254) return 0;
  if (formLineFile && (code == '\n' || code == '\r' || code == 0x1A)) return 0;
  return static_cast<uint8_t>(code);
}

// Puts an accepted character into the text at the cursor.
void enterCharacter(FieldType type, char ch, bool byCode, std::string& text,
                    std::size_t capacity, int length, int& cursor) {
  if (type == FieldType::CheckMark) {
    if (byCode) {
      text.assign(1, ch);
    } else {
      text = (text.size() == 1 && text[0] == CheckMarkChar) ? std::string(" ")
                                                            : std::string(1, CheckMarkChar);
    }
    return;
  }
  std::size_t at = static_cast<std::size_t>(cursor - 1);
  if (insertMode) {
    // A text of exactly the field's length is full; a longer one (read from
    // a file) keeps taking characters up to its capacity, never pushing
    // one out at the end.
    if (static_cast<int>(text.size()) == length || text.size() >= capacity) return;
    text.insert(std::min(at, text.size()), 1, ch);
  } else if (at < text.size()) {
    text[at] = ch;
  } else if (text.size() < capacity) {
    text.push_back(ch);
  } else {
    return;
  }
  cursor = std::min(cursor + 1, cursorLimit(text.size(), length, capacity));
}

// Ctrl+Y, which clears a field.
constexpr uint8_t CtrlY = 25;

// Runs the keys of the focused field until the field is left.
void editKeys(FieldType type, int length, int up, int down, int left, int right,
              std::string& text, std::size_t capacity, int column, int row) {
  int cursor = 1, offset = 0;
  // A field shown again has its old text selected; a click places the
  // cursor instead.
  bool selected = formSelectOnEntry && !text.empty() && type != FieldType::CheckMark;
  formSelectOnEntry = false;
  if (clickedField == formCurrentField && clickedField != 0) {
    cursor = cursorForClick(clickedColumn, column, length, text.size(), capacity, 0);
    selected = false;
  }
  clickedField = 0;
  auto show = [&] {
    cursor = std::min(cursor, cursorLimit(text.size(), length, capacity));
    offset = scrolledOffset(offset, cursor, static_cast<int>(text.size()), length);
    cursorColumn = static_cast<uint8_t>(std::min(cursor, 255));
    showField(text, column, row, length, cursor, offset, selected);
  };
  show();
  // F1 tells of the field where it has a topic of its own.
  HelpPlace help;
  if (formCurrentField >= 1 && formCurrentField <= formFieldTopics.size() &&
      formFieldTopics[formCurrentField - 1])
    help.moveTo(formFieldTopics[formCurrentField - 1]);
  bool leave = false;
  while (!leave) {
    platform::Key input = ReadStageInput();
    if (input.resized) continue;  // the form moved with its box
    if (input.isMouse()) {
      // A click in a field gives it the focus, the cursor where it was.
      int field = input.isClick() ? fieldAt(input.column, input.row) : 0;
      if (field == 0) continue;
      if (field == formCurrentField) {
        cursor = cursorForClick(input.column, column, length, text.size(), capacity, offset);
        show();
      } else {
        formCurrentField = static_cast<uint8_t>(field);
        clickedField = field;
        clickedColumn = input.column;
        leave = true;
      }
      continue;
    }
    uint8_t extended = input.extended ? input.code : 0;
    uint8_t key = input.extended ? 0 : input.code;
    if (selected) {
      // Typing, Del and Backspace replace the selected text; every other
      // key keeps it.
      selected = false;
      const bool replaces = key == keys::Backspace || (key == 0 && extended == keys::Del) ||
                            (key != 0 && accepts(type, key) && !autoAdvance);
      if (replaces) {
        text.clear();
        if (key == keys::Backspace || key == 0) {
          show();
          continue;
        }
      } else {
        show();
      }
    }
    if (key == CtrlY && type != FieldType::CheckMark) {
      // Ctrl+Y clears the field.
      text.clear();
      cursor = 1;
      show();
      continue;
    }
    bool accepted = false;
    bool byCode = false;
    char ch = 0;
    if (key == 0) {
      switch (extended) {
        case keys::F5:
          if (autoAdvance) {
            autoAdvance = false;
            editingCursor();
          } else {
            autoAdvance = true;
            insertMode = false;
            SetCursorShape(3);
          }
          break;
        case keys::Ins:
          if (!autoAdvance) {
            insertMode = !insertMode;
            editingCursor();
          }
          break;
        case keys::Up: formCurrentField = static_cast<uint8_t>(up); leave = true; break;
        case keys::Down: formCurrentField = static_cast<uint8_t>(down); leave = true; break;
        case keys::Left: formCurrentField = static_cast<uint8_t>(left); leave = true; break;
        case keys::Right: formCurrentField = static_cast<uint8_t>(right); leave = true; break;
        case keys::Home:
        case keys::PgUp: formCurrentField = formFirstField; leave = true; break;
        case keys::End:
        case keys::PgDn: formCurrentField = formLastField; leave = true; break;
        case keys::Del:
          if (cursor <= static_cast<int>(text.size()))
            text.erase(static_cast<std::size_t>(cursor - 1), 1);
          show();
          break;
        case keys::CtrlLeft:
          if (cursor > 1) --cursor;
          show();
          break;
        case keys::CtrlRight:
          if (cursor < static_cast<int>(text.size()) + 1 && cursor < cursorLimit(text.size(), length, capacity))
            ++cursor;
          show();
          break;
        case keys::F7:
          if (uint8_t code = characterByCode()) {
            accepted = true;
            byCode = true;
            ch = static_cast<char>(code);
          }
          break;
        default: break;
      }
      if (extended == formExitKey) {
        formDone = true;
        leave = true;
      }
    } else if (key == keys::Backspace) {
      if (cursor > 1) {
        text.erase(static_cast<std::size_t>(cursor - 2), 1);
        --cursor;
      }
      show();
    } else if (key == keys::Esc) {
      escapePressed = true;
      formDone = true;
      leave = true;
    } else if (key == keys::Enter) {
      formCurrentField = forward(1);
      leave = true;
    } else if (key == keys::Tab) {
      formCurrentField = forward(5);
      leave = true;
    } else if (accepts(type, key)) {
      accepted = true;
      ch = static_cast<char>(key);
    }

    if (!accepted || leave) continue;
    if (autoAdvance && !byCode) {
      // F5 mode: an accepted key only moves on to the next field.
      formCurrentField = forward(1);
      leave = true;
      continue;
    }
    enterCharacter(type, ch, byCode, text, capacity, length, cursor);
    show();
  }
}

// The field is shown again with its text selected.
void showValidationError(std::string_view line1, std::string_view line2) {
  ErrorBoxAndKey(line1, line2);
  formDone = false;
  formSelectOnEntry = true;
}

}  // namespace

void ResetForms() {
  formCurrentField = 0;
  formDone = false;
  formFirstPass = false;
  insertMode = true;
  autoAdvance = false;
  formSelectOnEntry = false;
  cursorColumn = 1;
}

void BeginForm(int foreground, int background, int startField, int firstField, int lastField,
               int exitKey) {
  colors.dataForeground = static_cast<int16_t>(foreground & 0xFF);
  colors.dataBackground = static_cast<int16_t>(background & 0xFF);
  formCurrentField = static_cast<uint8_t>(startField);
  formFirstField = static_cast<uint8_t>(firstField);
  formLastField = static_cast<uint8_t>(lastField);
  formExitKey = static_cast<uint8_t>(exitKey);
  escapePressed = false;
  formDone = false;
  formFirstPass = true;
  insertMode = true;
  formSelectOnEntry = false;
  formLineFile = false;
  formFieldTopics = {};
  fieldPlaces.fill(FieldPlace{});
  clickedField = 0;
}

PString<8> TodayString() {
  platform::DateTime now = platform::Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100,
                ((now.year % 100) + 100) % 100);
  return PString<8>(text);
}

bool ReadWholeNumber(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
  }
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

bool ValidateField(FieldType type, std::string_view text, int32_t maximum) {
  switch (type) {
    case FieldType::Date:
      if (text.size() >= 8 && text[2] == '/' && text[5] == '/') return true;
      showValidationError("Invalid date format", "Use form : 00/00/00");
      return false;
    case FieldType::Integer:
    case FieldType::Decimal: {
      int32_t number = 0;
      if (!ReadWholeNumber(text, number)) number = 0;
      if (number <= maximum) return true;
      showValidationError("Value too large", "Maximun value : " + std::to_string(maximum));
      return false;
    }
    case FieldType::Text: return true;
    case FieldType::CheckMark: return text == " " || text == std::string_view(&CheckMarkChar, 1);
  }
  return true;
}

void EditFieldText(int field, FieldType type, int length, int up, int down, int left, int right,
                   std::string& text, std::size_t capacity, int column, int row,
                   int32_t maximum) {
  if (text.size() > capacity) text.resize(capacity);
  if (field >= 1 && field < static_cast<int>(fieldPlaces.size()))
    fieldPlaces[static_cast<std::size_t>(field)] = {column, row, length};
  if (!escapePressed && !formFirstPass && field == formCurrentField) {
    editingCursor();
    if (autoAdvance) SetCursorShape(3);
    useDataColours();
    editKeys(type, length, up, down, left, right, text, capacity, column, row);
  }
  if (!formFirstPass && !escapePressed && !ValidateField(type, text, maximum)) {
    if (type == FieldType::Date) {
      text = TodayString().str();
      formCurrentField = static_cast<uint8_t>(field);
    } else if (type == FieldType::Integer || type == FieldType::Decimal) {
      text = "0";
      formCurrentField = static_cast<uint8_t>(field);
    }
  }
  if (formFirstPass) {
    useDataColours();
    showField(text, column, row, length, 1, 0);
  }
}

}  // namespace toolkit
