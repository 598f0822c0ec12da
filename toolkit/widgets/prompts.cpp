#include "toolkit/widgets/prompts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/programs/launch_plan.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

constexpr int PromptWidth = 75;
constexpr int PromptHeight = 4;
constexpr int PromptFieldLength = 73;
constexpr std::size_t PromptTitleLength = 50;

enum class PromptKind { Plain, NewFile, ExistingFile, ExistingProgram };

// Checks a name the user ended with Enter, Tab or F3. True when it is the
// result; otherwise the error box was shown and the user edits it again.
bool nameAccepted(PromptKind kind, std::string_view name) {
  switch (kind) {
    case PromptKind::Plain: return true;
    case PromptKind::NewFile: {
      if (!FileExists(name)) return true;
      uint8_t answer = ErrorBoxAndKey("File already exists", "OverWrite ( Y/N )");
      return answer == 'Y' || answer == 'y';
    }
    case PromptKind::ExistingFile:
    case PromptKind::ExistingProgram: {
      if (FileExists(name)) return true;
      if (kind == PromptKind::ExistingProgram && name.find_first_of("\\/:") == std::string_view::npos &&
          platform::ProgramFound(name))
        return true;
      ErrorBoxAndKey("File not found", "OR invalid file name");
      return false;
    }
  }
  return true;
}

PString<255> runPrompt(PromptKind kind, int row, std::string_view title,
                       std::string_view initial = {}) {
  HelpPlace help(kind == PromptKind::Plain     ? "Prompt"
                 : kind == PromptKind::NewFile ? "Prompt:New File"
                                               : "Prompt:Existing File");
  OpenWindow(0, row, PromptWidth, PromptHeight, true, true, 1, ' ');
  std::string heading = ">  ";
  heading += CutFromLeft(title, PromptTitleLength);
  heading += "  <";
  WriteInWindow(0, AlignCentre, colors.mainForeground, colors.mainBackground, heading);
  // The field's place is taken now: an error box moves windowOrigin.
  int column = windowOrigin.textLeft;
  int fieldRow = windowOrigin.top + 2;

  PString<255> text(initial);
  BeginForm(colors.dataForeground, colors.dataBackground, 0, 0, 0, 61);
  formSelectOnEntry = true;  // a text to take or to type over
  SetCursorShape(1);
  do {
    EditField(1, FieldType::Text, PromptFieldLength, 0, 0, 0, 0, text, column, fieldRow);
    if (formCurrentField == 1 && !formFirstPass && !escapePressed) {
      // The entry was ended (Enter, Tab, F3 or the F5 mode's first key).
      formDone = false;
      if (nameAccepted(kind, text.view())) formDone = true;
      else formSelectOnEntry = true;  // asked again: what is typed replaces the name
    }
    formCurrentField = 1;
    formFirstPass = false;
  } while (!formDone);
  if (escapePressed) text.clear();
  return text;
}

}  // namespace

platform::PathString CurrentDirectory() {
  std::string directory = platform::GetCurrentDir();
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return platform::PathString(directory);
}

namespace {

// The two-line box of the error box and the notice box in the given
// colours, the title on its top frame; the screen beneath saved in slot 3
// when `save`.
void twoLineBox(int column, int row, std::string_view title, std::string_view line1, std::string_view line2,
                bool save, int16_t textColour, int16_t background, int16_t highlight, int16_t frame) {
  SetCursorShape(0);
  // A box centred across or down the screen is on the centred frame.
  std::optional<StageScope> centred;
  if (column == 0 || row == 0) centred.emplace(Stage::centre());
  // Column 0 centres the box across the frame. Lines too long for the box
  // to stay on the screen (a long path) are cut, keeping their end.
  auto left = [column](int width) { return column != 0 ? column : (platform::ScreenColumns - width) / 2; };
  int width = static_cast<int>(std::max(line1.size(), line2.size())) + 4;
  while (width > 23 && !BoxOnScreen(left(width), row, width, 6, true)) --width;
  column = left(width);
  const auto room = static_cast<std::size_t>(width - 4);
  const std::string text1 = CutFromLeft(line1, room);
  const std::string text2 = CutFromLeft(line2, room);

  int16_t foreground = colors.mainForeground;
  int16_t mainBackground = colors.mainBackground;
  int16_t mainHighlight = colors.mainHighlight;
  int16_t border = colors.mainBorder;
  colors.mainForeground = textColour;
  colors.mainBackground = background;
  colors.mainHighlight = highlight;
  colors.mainBorder = frame;

  OpenWindow(column, row, width, 6, true, true, save ? 3 : 0, ' ');
  WriteInWindow(0, AlignCentre, highlight, background, title);
  WriteInWindow(2, AlignCentre, textColour, background, text1);
  WriteInWindow(3, AlignCentre, textColour, background, text2);
  WriteInWindow(5, AlignCentre, highlight, background, "> Press any key ..<");

  colors.mainForeground = foreground;
  colors.mainBackground = mainBackground;
  colors.mainHighlight = mainHighlight;
  colors.mainBorder = border;
}

}  // namespace

void DrawErrorBox(int column, int row, std::string_view line1, std::string_view line2, bool save) {
  twoLineBox(column, row, "ERROR", line1, line2, save, colors.errorForeground, colors.errorBackground,
             colors.errorHighlight, colors.errorBorder);
}

void ErrorBox(int column, int row, std::string_view line1, std::string_view line2) {
  DrawErrorBox(column, row, line1, line2, true);
}

void NoticeBoxAndKey(std::string_view title, std::string_view line1, std::string_view line2) {
  twoLineBox(0, 0, title, line1, line2, true, colors.menuForeground, colors.menuBackground, colors.menuHighlight,
             colors.menuBorder);
  platform::OneKeyPress();
  RestoreScreen(3);
}

uint8_t ErrorBoxAndKey(std::string_view line1, std::string_view line2, AfterKey after) {
  ErrorBox(0, 0, line1, line2);
  uint8_t key = platform::OneKeyPress();
  if (after == AfterKey::RemoveBox) RestoreScreen(3);
  return key;
}

void FailureBox(std::string_view action, std::string_view name, std::string_view reason) {
  // The widest box that still fits with its shadow: 74 characters a line.
  constexpr std::size_t Widest = 74;
  // The name's end tells most; the action stays whole before it.
  std::string line1(action);
  line1 += FitName(name, Widest - line1.size());
  std::string line2(reason.substr(0, Widest));
  ErrorBoxAndKey(line1, line2);
}

bool ReportSave(std::string_view fileName, const platform::SaveResult& result) {
  if (result) return true;
  const int reason = result.error;
  if (result.written()) {  // in place, not for good
    FailureBox("Saved ", fileName,
               std::string("A crash may still undo the save: ") + (reason ? std::strerror(reason) : "not synced"));
    return true;
  }
  FailureBox("Cannot save ", fileName, reason ? std::strerror(reason) : "The file could not be written");
  return false;
}

PString<255> PromptBox(std::string_view title) { return runPrompt(PromptKind::Plain, 15, title); }

PString<255> PromptBoxAs(std::string_view title, std::string_view initial) {
  return runPrompt(PromptKind::Plain, 15, title, initial);
}

PString<255> PromptNewFile(std::string_view title) { return runPrompt(PromptKind::NewFile, 0, title); }

PString<255> PromptNewFileAs(std::string_view title, std::string_view initial) {
  return runPrompt(PromptKind::NewFile, 0, title, initial);
}

PString<255> PromptExistingFile(std::string_view title) {
  return runPrompt(PromptKind::ExistingFile, 0, title);
}

PString<255> PromptExistingProgram(std::string_view title) {
  return runPrompt(PromptKind::ExistingProgram, 0, title);
}

}  // namespace toolkit
