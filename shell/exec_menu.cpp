#include "shell/exec_menu.h"

#include <string>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "shell/desktop.h"
#include "shell/messages.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/tool_menus.h"
#include "shell/tool_screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

using toolkit::popupItems;

// Entries 7 to 11 are the program entries 1 to 5.
constexpr int FirstProgramEntry = 7;

void fillExecEntries() {
  popupItems[1] = "Main File - " + projectSettings.executeFile.str();
  popupItems[2] = "Choose......";
  popupItems[3] = "Pick....";
  popupItems[4] = "1 List  COM  Files";
  popupItems[5] = "2 List  EXE  Files";
  popupItems[6] = "3 List  BAT  Files";
  for (int n = 0; n < ProgramEntryCount; ++n) {
    const auto& name = programEntries[static_cast<std::size_t>(n)].menuName;
    if (name.empty())
      popupItems[FirstProgramEntry + n] = toolkit::separatorMark;
    else
      popupItems[FirstProgramEntry + n] = std::to_string(n + 4) + "  " + name.str();
  }
}

// The options for a program chosen by name or from a list. False after Esc.
bool askOptions(const std::string& program, std::string& command) {
  auto options = toolkit::PromptBox("Enter command line options for  " + program);
  if (toolkit::escapePressed) return false;
  command = options.str();
  return true;
}

// The executable as the saved directory names it: a name with its own
// drive or root is taken as it stands, since the directory in front of it
// would name a file that does not exist.
std::string inDirectory(const std::string& saved, std::string_view name) {
  bool own = (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
             (name.size() >= 2 && name[1] == ':');
  return own ? std::string(name) : saved + std::string(name);
}

// The program and its command text for the chosen entry. False when
// nothing is to run: Esc in a prompt or pick list, a list with nothing in
// it, an empty name.
bool chooseProgram(int choice, int column, const std::string& saved, std::string& program,
                   std::string& command) {
  command.clear();
  switch (choice) {
    case 1:
      program = inDirectory(saved, projectSettings.executeFile.view());
      return true;
    case 2:
      program = toolkit::PromptExistingProgram("Enter file name to execute").str();
      if (program.empty()) toolkit::escapePressed = true;
      return !toolkit::escapePressed && askOptions(program, command);
    case 3:
    case 4:
    case 5: {
      const char* extension = choice == 3 ? ".*" : choice == 4 ? ".COM" : ".EXE";
      return pickFromList(column, extension, true, program) && askOptions(program, command);
    }
    case 6:
      return pickFromList(column, ".BAT", true, program);
    default: {
      const ProgramEntry& entry = programEntries[static_cast<std::size_t>(choice - FirstProgramEntry)];
      program = entry.programPath.str();
      command = entry.commandLine.str();
      return true;
    }
  }
}

enum class Start { Direct, Batch, Refused };

// How a file is started. ".COM" and ".EXE" (in any case: on DOS x.exe and
// X.EXE are one file) and the host's own programs, which carry no
// extension but the execute permission, run directly; ".BAT" files run
// through the command interpreter. A name that names nothing is tried as
// a program too, so that the user hears that it was not found. Anything
// else is refused.
Start startOf(const std::string& program) {
  std::string dir, name, ext;
  platform::FSplit(program, dir, name, ext);
  using platform::SameIgnoringCase;
  if (SameIgnoringCase(ext, ".BAT")) return Start::Batch;
  if (SameIgnoringCase(ext, ".COM") || SameIgnoringCase(ext, ".EXE")) return Start::Direct;
  uint8_t attr = 0;
  if (!platform::GetFileAttr(program, attr)) return Start::Direct;
  return platform::IsExecutableFile(program) ? Start::Direct : Start::Refused;
}

void refuse() {
  toolkit::ErrorBox(0, 0, "This is not an executable file", "See your DOS manual for details");
  platform::OneKeyPress();
}

// Starts the chosen program on the tool screen, in the current directory
// whatever its path (a tool works on the project the user is in, not on the
// directory it is installed in): false when it was refused before it
// started (no pause follows then).
bool startProgram(std::string program, std::string command) {
  prepareToolScreen(ToolScreen::DataSwapped, false);
  const Start start = startOf(program);
  if (start == Start::Refused) {
    refuse();
    return false;
  }
  if (start == Start::Batch) {
    // The batch file's path reaches the interpreter as one word; the
    // options after it are the user's and are split as typed.
    command = "/c " + platform::FileNameWord(program) + (command.empty() ? "" : " " + command);
    program = projectSettings.commandPath.str();
  }
  toolkit::SetCursorShape(1);
  // A file the host will not run (no execute permission, a directory, a
  // format it does not know) is said by RunProgram, with its reason.
  // Run again with F5 as it ran here: that screen, the normal cursor.
  runForMessages(program, " " + command, ToolScreen::DataSwapped, true);
  return true;
}

}  // namespace

void execMenu() {
  const int column = popupColumn();
  fillExecEntries();
  toolkit::PopupMenu(column, 2, 2, "");
  const int choice = toolkit::popupChoice;
  auto help = toolkit::ChosenHelpPlace();
  // Taken after the pop-up, before a pick list can change it.
  const std::string saved = toolkit::CurrentDirectory().str();
  std::string program, command;
  const bool ran = choice != 0 && chooseProgram(choice, column, saved, program, command) &&
                   startProgram(program, command);
  if (ran) returnPause();
  toolkit::ChangeToFileDirectory(saved);
  drawDesktop();
  if (ran) showMessages();
}

}  // namespace shell
