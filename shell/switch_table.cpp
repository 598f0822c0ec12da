#include "shell/switch_table.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "shell/settings.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

// Each string is stored as a length byte and N character bytes.
template <std::size_t N>
void encodeString(const PString<N>& text, uint8_t* at) {
  at[0] = static_cast<uint8_t>(text.size());
  std::copy_n(text.data(), text.size(), at + 1);
}

// A string of the record; `size` bytes of the record are there, from the
// start of the record `record`.
template <std::size_t N>
PString<N> decodeString(const uint8_t* record, std::size_t size, std::size_t offset) {
  if (offset >= size) return {};
  std::size_t length = std::min<std::size_t>(record[offset], N);
  length = std::min(length, size - offset - 1);
  return PString<N>(std::string_view(reinterpret_cast<const char*>(record + offset + 1), length));
}

constexpr std::size_t DescriptionBytes = 41;
constexpr std::size_t SwitchTextBytes = 16;

// Both dialogs: fields wrap from row 1 to row 15 and back.
int rowBefore(int r) { return r == 1 ? SwitchRows : r - 1; }
int rowAfter(int r) { return r == SwitchRows ? 1 : r + 1; }

// The marks of the SET SWITCHES dialog: the check mark when a row is on.
std::array<PString<1>, SwitchRows> marks;

bool marked(const PString<1>& mark) { return mark == std::string_view(&toolkit::CheckMarkChar, 1); }

// Texts of the switch dialogs, in the main colours.
struct WindowText {
  int rowOffset;
  int alignment;
  bool highlighted;  // mainHighlight rather than mainForeground
  const char* text;
};

void writeTexts(std::initializer_list<WindowText> texts) {
  using toolkit::colors;
  for (const WindowText& t : texts)
    toolkit::WriteInWindow(t.rowOffset, t.alignment,
                           t.highlighted ? colors.mainHighlight : colors.mainForeground,
                           colors.mainBackground, t.text);
}

void saveOnF3() {
  if (!toolkit::escapePressed) toolkit::ReportSave(SwitchTableFile, writeSwitchTable());
}

}  // namespace

SwitchRecord encodeSwitchTable(const SwitchTable& table) {
  SwitchRecord record{};
  for (std::size_t r = 0; r < SwitchRows; ++r) {
    encodeString(table.description[r], record.data() + DescriptionOffset + DescriptionBytes * r);
    encodeString(table.switchText[r], record.data() + SwitchTextOffset + SwitchTextBytes * r);
    record[EnabledOffset + r] = table.enabled[r] ? 1 : 0;
  }
  return record;
}

SwitchTable decodeSwitchTable(const uint8_t* bytes, std::size_t size) {
  size = std::min(size, SwitchRecordSize);
  SwitchTable table;
  for (std::size_t r = 0; r < SwitchRows; ++r) {
    table.description[r] = decodeString<40>(bytes, size, DescriptionOffset + DescriptionBytes * r);
    table.switchText[r] = decodeString<15>(bytes, size, SwitchTextOffset + SwitchTextBytes * r);
    std::size_t flag = EnabledOffset + r;
    table.enabled[r] = flag < size && bytes[flag] != 0;
  }
  return table;
}

void readSwitchTable(const platform::ProjectProposal* proposal) {
  SwitchRecord record{};
  std::size_t got = 0;
  const bool there = toolkit::FileExists(SwitchTableFile);
  // A file that cannot be opened, or fails part way, gives what was read.
  if (there) platform::ReadRecordPrefix(SwitchTableFile, record.data(), record.size(), got);
  switchTable = decodeSwitchTable(record.data(), got);
  if (there || !proposal) return;
  std::size_t r = 0;
  for (const platform::ProposedSwitch& proposed : proposal->switches) {
    if (r == SwitchRows) break;
    switchTable.description[r] = proposed.description;
    switchTable.switchText[r] = proposed.switchText;
    switchTable.enabled[r] = proposed.on;
    ++r;
  }
}

platform::SaveResult writeSwitchTable() {
  const SwitchRecord record = encodeSwitchTable(switchTable);
  return platform::WriteRecord(SwitchTableFile, record.data(), record.size());
}

void buildSwitchString() {
  switchString.clear();
  for (std::size_t r = 0; r < SwitchRows; ++r)
    if (switchTable.enabled[r]) switchString += switchTable.switchText[r].view();
}

void configureSwitches() {
  using toolkit::colors;
  toolkit::OpenWindow(0, 2, 70, 22, true, true, 1, ' ');
  writeTexts({{0, toolkit::AlignCentre, true, "< CONFIGURE SWITCHES >"},
              {2, toolkit::AlignLeft, false, "    Switch Desciption"},
              {2, toolkit::AlignRight, false, "Switch Characters     "},
              {20, toolkit::AlignCentre, true, "F3 to save      ESC to Exit"}});
  for (int r = 1; r <= SwitchRows; ++r) {
    std::string number = std::to_string(r);
    toolkit::WriteInWindow(2 + r, toolkit::AlignLeft, colors.mainHighlight, colors.mainBackground,
                           std::string(4 - number.size(), ' ') + number);
  }

  toolkit::BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, 2 * SwitchRows,
                     platform::keys::F3);
  toolkit::SetCursorShape(1);
  // Row r's description is field 2r - 1 and its switch text field 2r, so
  // Enter goes from a description to its switch text and on to the next
  // row; Left and Right go between the two of a row, Up and Down stay in
  // their column. A pass shows the descriptions first, then the texts.
  do {
    for (int r = 1; r <= SwitchRows; ++r) {
      toolkit::EditField(2 * r - 1, toolkit::FieldType::Text, 40, 2 * rowBefore(r) - 1,
                         2 * rowAfter(r) - 1, 2 * r, 2 * r,
                         switchTable.description[static_cast<std::size_t>(r - 1)], 11, 4 + r);
    }
    for (int r = 1; r <= SwitchRows; ++r) {
      toolkit::EditField(2 * r, toolkit::FieldType::Text, 15, 2 * rowBefore(r), 2 * rowAfter(r),
                         2 * r - 1, 2 * r - 1,
                         switchTable.switchText[static_cast<std::size_t>(r - 1)], 53, 4 + r);
    }
    toolkit::formFirstPass = false;
  } while (!toolkit::formDone);
  // The compiler gets the texts as they now stand: a changed text of a row
  // that is on counts from the next compile, as it will after a restart.
  buildSwitchString();
  saveOnF3();
}

void setSwitches() {
  using toolkit::colors;
  toolkit::OpenWindow(0, 3, 50, 21, true, true, 1, ' ');
  writeTexts({{0, toolkit::AlignCentre, true, "< SET SWITCHES >"},
              {1, toolkit::AlignCentre, true, "Switch Desciption"},
              {18, toolkit::AlignCentre, true, "<SPACE> - Toggle switch"},
              {19, toolkit::AlignCentre, true, "F3 - Save      ESC - Exit"}});
  for (std::size_t i = 0; i < SwitchRows; ++i) {
    const int rowOffset = 2 + static_cast<int>(i);
    marks[i] = switchTable.enabled[i] ? std::string_view(&toolkit::CheckMarkChar, 1)
                                      : std::string_view();
    // A stored description is drawn as it is, bytes outside the typed
    // range included (code page 437 glyphs).
    if (!switchTable.description[i].empty()) {
      toolkit::WriteInWindow(rowOffset, toolkit::AlignLeft, colors.mainForeground,
                             colors.mainBackground, "    " + switchTable.description[i].str());
    } else {
      toolkit::WriteInWindow(rowOffset, toolkit::AlignLeft, colors.menuDisable,
                             colors.mainBackground, "        ( Not used)");
    }
  }

  toolkit::BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, SwitchRows,
                     platform::keys::F3);
  toolkit::SetCursorShape(1);
  do {
    for (int r = 1; r <= SwitchRows; ++r) {
      toolkit::EditField(r, toolkit::FieldType::CheckMark, 1, rowBefore(r), rowAfter(r),
                         rowBefore(r), rowAfter(r), marks[static_cast<std::size_t>(r - 1)], 18,
                         4 + r);
    }
    toolkit::formFirstPass = false;
  } while (!toolkit::formDone);

  // Esc skips only the save: the marks as they stand are in force.
  for (std::size_t i = 0; i < SwitchRows; ++i)
    switchTable.enabled[i] = marked(marks[i]);
  buildSwitchString();
  saveOnF3();
}

}  // namespace shell
