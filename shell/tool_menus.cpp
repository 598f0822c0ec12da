#include "shell/tool_menus.h"

#include <string>

#include "platform/programs/launch_plan.h"
#include "platform/programs/process.h"
#include "platform/project/project_recogniser.h"
#include "platform/terminal/screen.h"
#include "shell/desktop.h"
#include "shell/messages.h"
#include "shell/program_entries.h"
#include "shell/settings.h"
#include "shell/project_settings.h"
#include "shell/tool_screen.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

using toolkit::popupItems;

std::string withName(const char* label, std::string_view name) {
  std::string text = label;
  text += name;
  return text;
}

// The five include entries, 5 to 9; an empty name gives a separator so that
// the numbers of the entries stay the same.
void fillIncludeEntries() {
  for (int n = 0; n < 5; ++n) {
    const auto& name = projectSettings.includeFiles[static_cast<std::size_t>(n)];
    if (name.empty()) {
      popupItems[5 + n] = toolkit::separatorMark;
    } else {
      std::string label = std::to_string(n + 1) + " Include File - ";
      popupItems[5 + n] = label + name.str();
    }
  }
}

// The entries Edit and Comp share: the main file, a prompt, the two pick
// lists and the five include files; the texts of entries 2 and 3 differ.
void fillSourceEntries(const char* choose, const std::string& list) {
  popupItems[1] = withName("Main File      - ", projectSettings.mainFile);
  popupItems[2] = choose;
  popupItems[3] = list;
  popupItems[4] = "Pick.....";
  fillIncludeEntries();
}

// The include file of an entry as a word of a command text.
std::string includeFile(int choice) {
  return platform::FileNameWord(projectSettings.includeFiles[static_cast<std::size_t>(choice - 5)].view());
}

// A file chosen as pickFromList chooses it, as a word of a command text. A
// bare name that begins with "-" is given as its full path, so that the
// tool does not read it as an option.
bool pickWord(int column, std::string_view extension, bool fullPath, std::string& word) {
  std::string file;
  if (!pickFromList(column, extension, fullPath, file)) return false;
  if (file.starts_with('-')) file = toolkit::pickDirectory.str() + file;
  word = platform::FileNameWord(file);
  return true;
}

}  // namespace

// Every pop-up under the bar opens under its item.
int popupColumn() { return toolkit::BarItemColumn(toolkit::menuBarChoice); }

bool pickFromList(int column, std::string_view extension, bool fullPath, std::string& file) {
  toolkit::PickFile(column, 2, "*", extension, false, "");
  if (toolkit::escapePressed) return false;
  file = toolkit::FileList[static_cast<std::size_t>(toolkit::pickIndex)].name.str();
  // A bare name names the file only in the current directory; one chosen
  // after stepping into another directory of the list keeps its path.
  if (fullPath || toolkit::pickDirectory.view() != toolkit::CurrentDirectory().view())
    file = toolkit::pickDirectory.str() + file;
  return true;
}

// Command texts are not cut to a length: the host's paths are longer than
// DOS ones, and a file name cut short would name some other file. The
// switches are the user's own text and are split as typed; every file name
// is one word (an unset one none).
std::string mainCompileCommand() {
  std::string command = switchString.str();
  command += ' ';
  command += platform::FileNameWord(projectSettings.mainFile.view());
  for (const auto& include : projectSettings.includeFiles) {
    command += ' ';
    command += platform::FileNameWord(include.view());
  }
  return command;
}

void editMenu() {
  const int column = popupColumn();
  fillSourceEntries("Choose.......", "List  (" + projectSettings.defaultExtension.str() + ")  files");
  toolkit::PopupMenu(column, 2, 2, "");
  int choice = toolkit::popupChoice;
  if (choice == 0) return;
  auto help = toolkit::ChosenHelpPlace();

  std::string file;
  switch (choice) {
    case 1:
      file = platform::FileNameWord(projectSettings.mainFile.view());
      break;
    case 2:
      file = platform::FileNameWord(toolkit::PromptNewFile("Enter name of file to edit").view());
      if (toolkit::escapePressed || file.empty()) {
        drawDesktop();
        return;
      }
      break;
    case 3:
    case 4:
      if (!pickWord(column, choice == 3 ? projectSettings.defaultExtension.view() : ".*", true,
                    file)) {
        drawDesktop();
        return;
      }
      break;
    default:
      file = includeFile(choice);
      break;
  }
  prepareToolScreen(ToolScreen::DataSwapped, true);
  toolkit::RunProgram(projectSettings.editorPath.view(), file);
  drawDesktop();
}

void compMenu() {
  const int column = popupColumn();
  fillSourceEntries("Choose....", "List (" + projectSettings.defaultExtension.str() + ") ");
  toolkit::PopupMenu(column, 2, 2, "");
  int choice = toolkit::popupChoice;
  if (choice == 0) return;
  auto help = toolkit::ChosenHelpPlace();

  // A compile of a chosen file runs in the data colours; set at once so the
  // prompt and the pick list find them set, as the compile always did.
  platform::TextColor(toolkit::colors.dataForeground);
  platform::TextBackground(toolkit::colors.dataBackground);

  std::string command;
  const std::string s = switchString.str();
  switch (choice) {
    case 1:
      command = mainCompileCommand();
      break;
    case 2: {
      auto name = toolkit::PromptExistingFile("Enter name of file to compile");
      if (toolkit::escapePressed) {
        drawDesktop();
        return;
      }
      command = s + " " + platform::FileNameWord(name.view());
      break;
    }
    case 3:
    case 4: {
      // The "List" entry passes the bare name, "Pick" the full path.
      std::string file;
      if (!pickWord(column, choice == 3 ? projectSettings.defaultExtension.view() : ".*",
                    choice == 4, file)) {
        drawDesktop();
        return;
      }
      command = s + " " + file;
      break;
    }
    default:
      command = s + " " + includeFile(choice);
      break;
  }
  bool chosenFile = choice >= 2 && choice <= 4;
  const ToolScreen screen = chosenFile ? ToolScreen::Data : ToolScreen::DataSwapped;
  prepareToolScreen(screen, false);
  runForMessages(projectSettings.compilerPath.view(), command, screen, false);
  returnPause();
  drawDesktop();
  showMessages();
}

namespace {

// A path's file name, its extension included.
std::string fileName(std::string_view path) {
  std::string dir, name, ext;
  platform::FSplit(path, dir, name, ext);
  return name + ext;
}

// The program entry that runs a proposed step: the one with its command
// line and a program of the same file name. -1 when none is.

int entryRunning(const platform::ProposedEntry& step) {
  const std::string stepName = fileName(step.programPath);
  for (int n = 0; n < ProgramEntryCount; ++n) {
    const ProgramEntry& entry = programEntries[static_cast<std::size_t>(n)];
    if (!entry.menuName.empty() && entry.commandLine.view() == step.commandLine &&
        fileName(entry.programPath.view()) == stepName)
      return n;
  }
  return -1;
}

// After a build that had nothing to build from yet (no build/ beside
// CMakeLists.txt, no Makefile beside configure.ac), a box names the Exec
// entry that makes it, or the command where no entry runs it, or what is
// missing where no installed tool can make it.
void sayFirstStep() {
  const platform::ProjectProposal project = platform::RecogniseProject();
  if (!project.firstStep && project.missingFirst.tool.empty()) return;
  // A Linker Path other than the proposed one is the user's own build.
  if (projectSettings.linkerPath.view() != platform::ProposedLinker(project.buildCommand)) return;
  if (!project.firstStep) {
    toolkit::ErrorBoxAndKey("The build needs " + project.missingFirst.tool + " first:",
                            "it is not installed (" + project.missingFirst.package + ")");
    return;
  }
  const platform::ProposedEntry& step = *project.firstStep;
  const int entry = entryRunning(step);
  std::string what;
  if (entry >= 0) {
    // As the Exec pop-up shows it: entry 1 is "4  ...".
    what = "Exec  " + std::to_string(entry + 4) + "  " +
           programEntries[static_cast<std::size_t>(entry)].menuName.str();
  } else {
    what = fileName(step.programPath) + (step.commandLine.empty() ? "" : " " + step.commandLine);
  }
  toolkit::ErrorBoxAndKey("The build needs a step first: run", what);
}

}  // namespace

void linkMenu() {
  popupItems[1] = "Execute Linker";
  popupItems[2] = "Cancel";
  toolkit::PopupMenu(popupColumn(), 2, 2, "");
  if (toolkit::popupChoice != 1) return;
  auto help = toolkit::ChosenHelpPlace();
  prepareToolScreen(ToolScreen::DataSwapped, true);
  // The Linker Path may be a whole build command ("cmake --build build").
  const platform::ToolCall linker = platform::SplitToolPath(projectSettings.linkerPath.view(), "");
  runForMessages(linker.program, linker.tail, ToolScreen::DataSwapped, true);
  returnPause();
  drawDesktop();
  sayFirstStep();
  showMessages();
}

void debugMenu() {
  const int column = popupColumn();
  popupItems[1] = withName("Main File      - ", projectSettings.executeFile);
  popupItems[2] = "Choose....";
  popupItems[3] = "1  COM files...";
  popupItems[4] = "2  EXE files...";
  popupItems[5] = "Pick....";
  toolkit::PopupMenu(column, 2, 2, "");
  int choice = toolkit::popupChoice;
  if (choice == 0) return;
  auto help = toolkit::ChosenHelpPlace();

  std::string file;
  switch (choice) {
    case 1:
      file = platform::FileNameWord(projectSettings.executeFile.view());
      break;
    case 2:
      file = platform::FileNameWord(toolkit::PromptExistingFile("Enter name of file to debug").view());
      break;
    default: {
      const char* extension = choice == 3 ? ".COM" : choice == 4 ? ".EXE" : ".*";
      pickWord(column, extension, choice == 5, file);
      break;
    }
  }
  if (toolkit::escapePressed) {
    drawDesktop();
    return;
  }
  prepareToolScreen(ToolScreen::Main, true);
  // The Debugger Path may hold switches ("python3 -m pdb").
  const platform::ToolCall debugger = platform::SplitToolPath(projectSettings.debuggerPath.view(), " " + file);
  toolkit::RunProgram(debugger.program, debugger.tail);
  returnPause();
  drawDesktop();
}

}  // namespace shell
