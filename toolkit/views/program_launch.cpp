#include "toolkit/views/program_launch.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/views/output_view.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

// The errors of a start, a deletion or a directory change leave their box
// for the caller's repaint.
void showError(std::string_view line1, std::string_view line2) {
  ErrorBoxAndKey(line1, line2, AfterKey::LeaveBox);
}

// "Cannot start" and the program's name, which keeps its end (the file
// name) when the whole line would not fit in the box.
std::string cannotStart(std::string_view path) {
  const std::string line = "Cannot start ";
  return line + FitName(path, CentredBoxText - line.size());
}

}  // namespace

platform::RunResult RunProgram(std::string_view path, std::string_view commandLine,
                               std::string* childDirectory) {
  std::string tail = " ";
  tail += commandLine;
  lastRun.kept = false;
  platform::RunResult result = platform::RunProcess(path, tail, childDirectory, &lastRun.capture);
  if (result.code == 0) KeepRunScreen();
  if (result.code == platform::ErrNotEnoughMemory) showError("Not enough memory to run this program", "");
  if (result.code == platform::ErrFileNotFound) showError("File not found", "Please check path or file name");
  // Any other failure is said too, with the host's reason: a program that
  // did not start must not look as if it had run.
  if (result.code != 0 && result.code != platform::ErrNotEnoughMemory &&
      result.code != platform::ErrFileNotFound)
    showError(cannotStart(path), result.reason);
  return result;
}

void DeleteFileConfirmed(std::string_view path) {
  if (platform::ProbeOpen(path) != 0) {
    showError("File does not exist", "");
    return;
  }
  HelpPlace help("Delete Question");
  OpenMenuWindow(0, 0, 40, 6, true, true, 1);
  WriteInWindow(2, AlignCentre, colors.menuForeground, colors.menuBackground,
                "Delete this file ( Y/N )");
  // A long path may overhang the box; one wider than the screen shows its
  // end rather than its middle.
  WriteInWindow(3, AlignCentre, colors.menuHighlight, colors.menuBackground,
                FitName(path, platform::ScreenColumns - 2));
  uint8_t key = platform::OneKeyPress();
  if (key == 'y' || key == 'Y') {
    // The host may refuse (a file in a directory we may not write): say so
    // rather than let the user believe the file is gone.
    if (platform::DeleteFile(path) != 0) showError("The file could not be deleted", "");
  }
}

void ChangeToFileDirectory(std::string_view path) {
  std::string dir, name, ext;
  platform::FSplit(path, dir, name, ext);
  if (platform::ChangeDir(platform::DirectoryOnCurrentDrive(dir)) != 0)
    showError("The specified directory does not exist", "");
}

void WorkingDirectoryDialog() {
  OpenWindow(0, 0, 75, 5, true, true, 1, ' ');
  workingDirectory = platform::GetCurrentDir();
  WriteInWindow(0, AlignCentre, colors.mainHighlight, colors.mainBackground, " Working Directory  ");
  WriteInWindow(2, AlignLeft, colors.mainForeground, colors.mainBackground, "   Change to : ");
  BeginForm(colors.dataForeground, colors.dataBackground, 0, 0, 0, 61);
  SetCursorShape(1);
  const int column = windowOrigin.textLeft + 15;
  const int row = windowOrigin.top + 2;
  do {
    EditField(1, FieldType::Text, 55, 0, 0, 0, 0, workingDirectory, column, row, 1);
    if (formCurrentField == 1 && !formFirstPass && !escapePressed) {
      if (platform::ChangeDir(workingDirectory.view()) == 0) {
        formDone = true;
      } else {
        formCurrentField = 1;
        formDone = false;
        ErrorBoxAndKey("Invalid Directory", "Resetting default directory");
        workingDirectory = platform::GetCurrentDir();
      }
    }
    formCurrentField = 1;
    formFirstPass = false;
  } while (!formDone);
  RestoreScreen(1);
  if (escapePressed) workingDirectory = platform::GetCurrentDir();
}

}  // namespace toolkit
