#include "shell/file_utilities.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/printer/printer.h"
#include "platform/terminal/screen.h"
#include "shell/desktop.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "toolkit/messages/message_forms.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

using toolkit::popupItems;

// A label and a name after it on one line of a centred box: the name keeps
// its end when the whole would not fit.
std::string labelled(std::string_view label, std::string_view name) {
  return std::string(label) + toolkit::FitName(name, toolkit::CentredBoxText - label.size());
}

// The entry texts are cut so that the centred box stays on the screen: the
// end of a long name stays, and the List entry keeps its parentheses.
void fillFileChoiceEntries() {
  using toolkit::CentredBoxText;
  popupItems[1] = labelled("Main File      - ", projectSettings.mainFile.view());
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
// False with the two lines of the error box when the job failed or the
// file could not be read to its end.
bool sendOpenFile(platform::TextReader& reader, const std::string& file, std::string& line1,
                  std::string& line2) {
  std::string error;
  if (!platform::BeginPrintJob(&error)) {
    line1 = error;
    line2 = "Nothing was printed";
    return false;
  }
  std::string line;
  long printed = 0;
  while (reader.readLine(line, 255)) {
    if (!platform::PrintLine(line, &error)) {
      line1 = error;
      line2 = printed == 0 ? std::string("Nothing was printed")
                           : "Printing stopped after line " + std::to_string(printed);
      return false;
    }
    ++printed;
  }
  const int readError = reader.failed() ? errno : 0;
  const bool readFailed = reader.failed();
  reader.close();
  if (!platform::EndPrintJob(&error)) {
    line1 = error;
    line2 = "The file was not printed";
    return false;
  }
  if (readFailed) {
    line1 = labelled("Cannot read all of ", file);
    line2 = "Printed " + std::to_string(printed) + " lines: " + reasonText(readError, "read error");
    return false;
  }
  return true;
}

// The job with "Printing..." on the status line while the printer or the
// spooler takes it (a spooler is given its time to finish), the status line
// as it was after it; every failure is told.
void printOpenFile(platform::TextReader& reader, const std::string& file) {
  showStatusNotice("Printing...");
  platform::Present();
  std::string line1, line2;
  const bool printed = sendOpenFile(reader, file, line1, line2);
  showStatusNotice(StatusNotice);
  if (!printed) reportAndWait(line1, line2);
}

}  // namespace

void setDirectory() {
  toolkit::WorkingDirectoryDialog();
  // Esc too: the settings of the current directory take effect again, and
  // what was typed in the dialogs but not saved is dropped.
  loadSettings();
  drawDesktop();
  toolkit::TellMessageFormProblems();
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
    reportAndWait(labelled("Cannot read ", file), reasonText(error, "The file could not be opened"));
    return;
  }
  printOpenFile(reader, file);
}

}  // namespace shell
