// Forms: one-line input fields that the user fills in and moves between.
//
// The toolkit keeps no list of a form's fields. The caller runs passes: in
// each pass it calls EditField once for every field, in a fixed order, with
// that field's whole description. The call whose field has the focus runs
// the editing keys until the user leaves the field and names the field that
// gets the focus next; the other calls only check their field's content.
//
//   BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, last, 61);
//   SetCursorShape(1);
//   do {
//     EditField(1, FieldType::Text, 32, ..., value1, column, row);
//     ...
//     formFirstPass = false;
//   } while (!formDone);
//   // escapePressed tells Esc from the exit key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/pstring.h"

namespace toolkit {

using platform::PString;

enum class FieldType : uint8_t {
  Date = 0,       // digits and "/"; valid as 00/00/00
  Integer = 1,    // digits and "-"; valid when not above the maximum
  Decimal = 2,    // digits, "-" and "."; checked as an integer
  Text = 3,       // every character from 32 up (437 letters too); always valid
  CheckMark = 4,  // space only, toggling the check mark; " " or the mark
};

// The check mark of check-mark fields (code page 437 square root sign).
inline constexpr char CheckMarkChar = static_cast<char>(0xFB);

// The form being run (one at a time).
inline uint8_t formCurrentField = 0;  // field with the focus
inline uint8_t formFirstField = 0;    // target of Home and PgUp
inline uint8_t formLastField = 0;     // target of End and PgDn; Enter and Tab wrap after it
inline uint8_t formExitKey = 61;      // extended code that ends the form (F3)
inline bool formDone = false;         // Esc or the exit key; cleared by a failed validation
inline bool formFirstPass = false;    // while set, EditField only shows its field
inline bool insertMode = true;        // insert (true) or overwrite
inline bool autoAdvance = false;      // F5 mode; carries over from form to form
inline uint8_t cursorColumn = 1;      // cursor position inside the edited field, from 1
// Set by the caller after BeginForm when the form's texts are saved as lines
// of a text file: F7 then refuses the codes that would break a line or end
// the file there (10, 13 and 26).
inline bool formLineFile = false;
// Set where the focused field is shown again with its old text (a prompt
// after its error box, or opened with a text to take or change; a field
// after a failed check): the text is shown selected, in the select-bar
// colours, and the first character typed, Del or Backspace replaces it;
// a cursor key (Ctrl+Left, Ctrl+Right, Ins) keeps it and edits it.
// Cleared by BeginForm and once the field has the focus.
inline bool formSelectOnEntry = false;
// Set by the caller after BeginForm where a field's own help topic helps:
// entry n-1 names field n's part below the form's topic (see toolkit/help.h);
// a field without one (or an empty name) has the form's topic.
inline std::span<const char* const> formFieldTopics{};

// The start values of the form state above (called by InitToolkit).
void ResetForms();

// Sets the data colours, the start, first and last fields and the exit key;
// clears escapePressed, formDone, formLineFile and formFieldTopics; sets
// formFirstPass and insertMode.
void BeginForm(int foreground, int background, int startField, int firstField, int lastField,
               int exitKey);

// Today's date as MM/DD/YY.
PString<8> TodayString();

// Reads a whole number as the forms do: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, nothing after them,
// and a value that fits in 32 bits (hexadecimal up to $FFFFFFFF, taken as
// its 32-bit pattern). False when the text is not such a number.
bool ReadWholeNumber(std::string_view text, int32_t& value);

// True when the text is valid for the field type; otherwise shows the
// error box, waits for one key press, removes the box and clears formDone.
bool ValidateField(FieldType type, std::string_view text, int32_t maximum);

// The editor behind EditField, on a text of the given capacity.
void EditFieldText(int field, FieldType type, int length, int up, int down, int left, int right,
                   std::string& text, std::size_t capacity, int column, int row,
                   int32_t maximum);

// One field of one pass. The text is the caller's own string: edits and
// resets land in it when the call returns.
template <std::size_t N>
void EditField(int field, FieldType type, int length, int up, int down, int left, int right,
               PString<N>& text, int column, int row, int32_t maximum = 0) {
  std::string work = text.str();
  EditFieldText(field, type, length, up, down, left, right, work, N, column, row, maximum);
  text = work;
}

}  // namespace toolkit
