#include "shell/batch_editor.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

using toolkit::colors;
using toolkit::popupItems;

// The editor's box: columns 11 to 70, rows 3 to 23; line n is edited at
// column 23, row 5 + n.
constexpr int BoxWidth = 60;
constexpr int BoxHeight = 21;
constexpr int BoxRow = 3;
constexpr int FieldColumn = 23;
constexpr int FirstFieldRow = 6;

void emptyLines() {
  for (auto& line : batchLines) line.clear();
}

// "  File Name : " + name + "  " on the top border; a name too long for the
// border loses its start, so that the end (the file itself) stays in view.
std::string titleText(std::string_view name) {
  const std::string label = "  File Name : ";
  const std::size_t room = BoxWidth - 2 - label.size() - 2;
  return label + toolkit::FitName(name, room) + "  ";
}

void drawEditor() {
  toolkit::OpenMenuWindow(0, BoxRow, BoxWidth, BoxHeight, true, true, 1);
  toolkit::WriteInWindow(0, toolkit::AlignCentre, colors.menuHighlight, colors.menuBackground,
                         titleText(batchFileName));
  for (int n = 1; n <= BatchLineCount; ++n) {
    std::string label = " Line " + std::to_string(n) + (n < 10 ? "  : " : " : ");
    toolkit::WriteInWindow(n + 2, toolkit::AlignLeft, colors.menuHighlight,
                           colors.menuBackground, label);
  }
  toolkit::WriteInWindow(BoxHeight - 1, toolkit::AlignCentre, colors.menuHighlight,
                         colors.menuBackground, "<  F3 or ESC for options menu  >");
}

// Passes over the fifteen fields until F3 or Esc ends the form.
void editLines() {
  do {
    toolkit::SetCursorShape(1);
    for (int n = 1; n <= BatchLineCount; ++n) {
      int previous = n == 1 ? BatchLineCount : n - 1;
      int next = n == BatchLineCount ? 1 : n + 1;
      toolkit::EditField(n, toolkit::FieldType::Text, BatchLineLength, previous, next, previous,
                         next, batchLines[static_cast<std::size_t>(n)], FieldColumn,
                         FirstFieldRow + n - 1);
    }
    toolkit::formFirstPass = false;
  } while (!toolkit::formDone);
}

// Back into the form after the options pop-up, on the same line; redraw
// says whether the lines moved.
void resumeForm(bool redraw) {
  toolkit::formDone = false;
  toolkit::escapePressed = false;
  if (redraw) toolkit::formFirstPass = true;
}

void insertLine(int k) {
  for (int n = BatchLineCount; n > k; --n)
    batchLines[static_cast<std::size_t>(n)] = batchLines[static_cast<std::size_t>(n - 1)];
  batchLines[static_cast<std::size_t>(k)].clear();
}

void deleteLine(int k) {
  for (int n = k; n < BatchLineCount; ++n)
    batchLines[static_cast<std::size_t>(n)] = batchLines[static_cast<std::size_t>(n + 1)];
  batchLines[BatchLineCount].clear();
}

enum Option { Resume = 0, Save = 1, Abort = 2, Insert = 3, Delete = 4 };

Option askOption() {
  toolkit::menuNeighbourSwitch = false;
  popupItems[1] = "Save File";
  popupItems[2] = "Abort Changes";
  popupItems[3] = "Insert line";
  popupItems[4] = "Delete line";
  toolkit::PopupMenu(0, 0, 2, "");
  return static_cast<Option>(toolkit::popupChoice);
}

// Says what of the file the editor cannot hold, before the user edits it.
void warnOfCut(bool tooLong, bool tooMany) {
  if (!tooLong && !tooMany) return;
  const char* what = tooLong && tooMany ? "This file has more than 15 lines and long lines"
                     : tooMany          ? "This file has more than 15 lines"
                                        : "This file has lines over 40 characters";
  toolkit::ErrorBoxAndKey(what, "Saving keeps only 15 lines of 40 characters");
}

}  // namespace

bool readBatchFile(bool& tooLong, bool& tooMany) {
  tooLong = tooMany = false;
  emptyLines();
  platform::TextReader reader;
  if (!reader.open(batchFileName)) {
    const int error = errno;
    toolkit::FailureBox("Cannot read ", batchFileName,
                        error ? std::strerror(error) : "The file could not be opened");
    return false;
  }
  // One character more than a line holds tells a long line from a full one.
  std::string line;
  int n = 0;
  while (n < BatchLineCount && reader.readLine(line, BatchLineLength + 1)) {
    if (line.size() > BatchLineLength) tooLong = true;
    batchLines[static_cast<std::size_t>(++n)] = line;
  }
  // Lines past the fifteenth count only when they hold something: empty
  // lines are never written back anyway.
  while (n == BatchLineCount && !tooMany && reader.readLine(line, 1)) tooMany = !line.empty();
  return true;
}

platform::SaveResult saveBatchFile() {
  std::vector<std::string> lines;
  for (int n = 1; n <= BatchLineCount; ++n) {
    const auto& line = batchLines[static_cast<std::size_t>(n)];
    if (!line.empty()) lines.push_back(line.str());
  }
  return platform::WriteTextFile(batchFileName, lines);
}

void editBatchFile() {
  toolkit::HelpPlace help("Batch File Editor");
  drawEditor();
  toolkit::BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, BatchLineCount,
                     platform::keys::F3);
  toolkit::formLineFile = true;  // each field is a line of the file
  for (;;) {
    editLines();
    Option option = askOption();
    // A failed save is told and the options come back: the lines are still
    // there to save again or to abandon.
    while (option == Save && !toolkit::ReportSave(batchFileName, saveBatchFile())) option = askOption();
    const int k = toolkit::formCurrentField;
    switch (option) {
      case Save:
      case Abort:
        return;
      case Insert:
        insertLine(k);
        resumeForm(true);
        break;
      case Delete:
        deleteLine(k);
        resumeForm(true);
        break;
      default:
        resumeForm(false);
        break;
    }
  }
}

void batchMenu() {
  toolkit::menuNeighbourSwitch = false;
  popupItems[1] = "Create Batch File";
  popupItems[2] = "Edit Batch File";
  toolkit::PopupMenu(49, 2, 2, "");
  auto help = toolkit::ChosenHelpPlace();
  if (toolkit::popupChoice == 1) {
    const auto name = toolkit::PromptNewFile("Enter new file name");
    if (toolkit::escapePressed || name.empty()) return;
    // The prompt's box is wider than the editor's and would show beside
    // it: the screen from before the prompt (slot 1) comes back first.
    toolkit::RestoreScreen(1);
    batchFileName = name;
    emptyLines();
    // The file exists, empty, from here on, whatever the editor does.
    if (!toolkit::ReportSave(batchFileName, platform::WriteTextFile(batchFileName, {}))) return;
    editBatchFile();
  } else if (toolkit::popupChoice == 2) {
    toolkit::PickFile(45, 2, "*", ".BAT", false, "");
    if (toolkit::escapePressed) return;
    // The list's box would show beside the editor's: the screen from
    // before the list comes back first (slot 1, which the list saved).
    toolkit::RestoreScreen(1);
    batchFileName = toolkit::pickDirectory.str() +
                    toolkit::FileList[static_cast<std::size_t>(toolkit::pickIndex)].name.str();
    bool tooLong = false, tooMany = false;
    if (!readBatchFile(tooLong, tooMany)) return;
    warnOfCut(tooLong, tooMany);
    editBatchFile();
  }
}

}  // namespace shell
