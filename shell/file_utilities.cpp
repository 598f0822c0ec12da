#include "shell/file_utilities.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/printer/printer.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "toolkit/drawing.h"
#include "toolkit/pick_list.h"
#include "toolkit/help.h"
#include "toolkit/popup_menu.h"
#include "toolkit/program_launch.h"
#include "toolkit/prompts.h"
#include "toolkit/screen_layout.h"
#include "toolkit/screen_state.h"

namespace shell {
namespace {

using toolkit::popupItems;

// The entry texts are cut so that the centred box stays on the screen: the
// end of a long name stays, and the List entry keeps its parentheses.
void fillFileChoiceEntries() {
  using toolkit::CentredBoxText;
  const std::string mainLabel = "Main File      - ";
  popupItems[1] = mainLabel + toolkit::FitName(projectSettings.mainFile, CentredBoxText - mainLabel.size());
  popupItems[2] = "Choose....";
  const std::string listLabel = "List  (";
  popupItems[3] = listLabel +
                  toolkit::CutFromLeft(projectSettings.defaultExtension,
                                       CentredBoxText - listLabel.size() - 1) +
                  ")";
  popupItems[4] = "Pick.....";
  toolkit::menuNeighbourSwitch = false;
}

// Delete Files and Print Files name their file the same four ways. True
// with the file's name; false when the user backed out at any step (Esc,
// an empty name, or a pick list that found nothing).
bool chooseFile(std::string_view title, std::string_view prompt, std::string& file) {
  // The choice is a centred pop-up and its pick list stands beside it.
  toolkit::StageScope centred(toolkit::Stage::centre());
  fillFileChoiceEntries();
  toolkit::PopupMenu(0, 0, 2, title);
  auto help = toolkit::ChosenHelpPlace();
  switch (toolkit::popupChoice) {
    case 0:
      toolkit::escapePressed = true;
      return false;
    case 1:
      file = projectSettings.mainFile.str();
      return true;
    case 2:
      file = toolkit::PromptExistingFile(prompt).str();
      return !toolkit::escapePressed && !file.empty();
    default: {
      const bool listEntry = toolkit::popupChoice == 3;
      toolkit::PickFile(25, 3, "*", listEntry ? projectSettings.defaultExtension.view() : ".*",
                        false, title);
      if (toolkit::escapePressed) return false;
      file = toolkit::pickDirectory.str() +
             toolkit::FileList[static_cast<std::size_t>(toolkit::pickIndex)].name.str();
      return true;
    }
  }
}

// The error box over whatever is on the screen, one whole key press, and
// the box left for the desktop repaint that follows.
void reportAndWait(std::string_view line1, std::string_view line2) {
  toolkit::ErrorBoxAndKey(toolkit::CutFromLeft(line1, toolkit::CentredBoxText),
                          toolkit::CutFromLeft(line2, toolkit::CentredBoxText),
                          toolkit::AfterKey::LeaveBox);
}

std::string reasonText(int error, const char* otherwise) {
  return error != 0 ? std::string(std::strerror(error)) : std::string(otherwise);
}

// Sends the open file to the printer as one job, line by line: at most 255
// characters of a line, each followed by CR LF (the channel adds them).
// Every failure is told; nothing is passed over as printed.
void printOpenFile(platform::TextReader& reader, const std::string& file) {
  std::string error;
  if (!platform::BeginPrintJob(&error)) {
    reportAndWait(error, "Nothing was printed");
    return;
  }
  std::string line;
  long printed = 0;
  while (reader.readLine(line, 255)) {
    if (!platform::PrintLine(line, &error)) {
      reportAndWait(error, printed == 0 ? std::string("Nothing was printed")
                                        : "Printing stopped after line " + std::to_string(printed));
      return;
    }
    ++printed;
  }
  const int readError = reader.failed() ? errno : 0;
  const bool readFailed = reader.failed();
  reader.close();
  if (!platform::EndPrintJob(&error)) {
    reportAndWait(error, "The file was not printed");
    return;
  }
  if (readFailed) {
    const std::string action = "Cannot read all of ";
    reportAndWait(action + toolkit::FitName(file, toolkit::CentredBoxText - action.size()),
                  "Printed " + std::to_string(printed) + " lines: " +
                      reasonText(readError, "read error"));
  }
}

}  // namespace

void setDirectory() {
  toolkit::WorkingDirectoryDialog();
  // Esc too: the settings of the current directory take effect again, and
  // what was typed in the dialogs but not saved is dropped.
  loadSettings();
}

void deleteFiles() {
  std::string file;
  if (chooseFile("DELETE FILE", "Enter file name to delete", file))
    toolkit::DeleteFileConfirmed(file);
}

void printFiles() {
  std::string file;
  if (!chooseFile("PRINT FILE", "Enter file name to Print", file)) return;
  if (!toolkit::FileExists(file)) {
    reportAndWait("    File not found    ", "");
    return;
  }
  platform::TextReader reader;
  if (!reader.open(file)) {
    const int error = errno;
    const std::string action = "Cannot read ";
    reportAndWait(action + toolkit::FitName(file, toolkit::CentredBoxText - action.size()),
                  reasonText(error, "The file could not be opened"));
    return;
  }
  printOpenFile(reader, file);
}

}  // namespace shell
