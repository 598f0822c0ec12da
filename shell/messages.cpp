#include "shell/messages.h"

#include <string>

#include "platform/files/os_services.h"
#include "platform/programs/launch_plan.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "shell/tool_screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/messages/messages_box.h"
#include "toolkit/views/output_view.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

// How an editor is told where to put the cursor, judged by its program's
// own file name; each as its manual page gives it.
enum class PlaceForm {
  FileAlone,   // an editor not known here
  LineOnly,    // +LINE (vi, joe, jed, mcedit)
  Vim,         // +LINE, or "+call cursor(LINE,COLUMN)" (vim, nvim)
  VimTiny,     // +LINE, then "+normal! 0" and COLUMN-1 steps right (no :call in vim.tiny)
  PlusComma,   // +LINE[,COLUMN] (nano, ne)
  PlusColon,   // +LINE[:COLUMN] (emacs, kak, micro)
};

PlaceForm placeForm(std::string_view editorPath) {
  struct Known {
    const char* name;
    PlaceForm form;
  };
  static constexpr Known known[] = {
      {"vi", PlaceForm::LineOnly},     {"nvi", PlaceForm::LineOnly},     {"joe", PlaceForm::LineOnly},
      {"jed", PlaceForm::LineOnly},    {"mcedit", PlaceForm::LineOnly},  {"vim", PlaceForm::Vim},
      {"nvim", PlaceForm::Vim},        {"vim.tiny", PlaceForm::VimTiny}, {"nano", PlaceForm::PlusComma},
      {"ne", PlaceForm::PlusComma},    {"emacs", PlaceForm::PlusColon},  {"kak", PlaceForm::PlusColon},
      {"micro", PlaceForm::PlusColon},
  };
  auto formOf = [](std::string base) {
    // Debian's builds of vim carry their kind in the name: vim.basic,
    // vim.gtk3, vim.nox ... (vim.tiny, built without :call, has its own).
    if (base.starts_with("vim.") && base != "vim.tiny") base = "vim";
    for (const Known& k : known)
      if (base == k.name) return k.form;
    return PlaceForm::FileAlone;
  };
  // The program the links end at (editor, vi and the alternatives lead to
  // vim on Debian); the name as configured where that one is not known.
  const PlaceForm form = formOf(platform::ProgramFileName(editorPath));
  if (form != PlaceForm::FileAlone) return form;
  std::string dir, name, ext;
  platform::FSplit(editorPath, dir, name, ext);
  return formOf(name + ext);
}

// The words before the file that put the cursor at the entry's place.
std::string placeWords(PlaceForm form, int line, int column) {
  if (form == PlaceForm::FileAlone || line <= 0) return "";
  const std::string l = std::to_string(line);
  if (column <= 0 || form == PlaceForm::LineOnly) return "+" + l;
  const std::string c = std::to_string(column);
  switch (form) {
    case PlaceForm::Vim: return platform::QuoteTailWord("+call cursor(" + l + "," + c + ")");
    case PlaceForm::VimTiny:
      return "+" + l + (column > 1 ? " " + platform::QuoteTailWord("+normal! 0" + std::to_string(column - 1) + "l") : "");
    case PlaceForm::PlusComma: return "+" + l + "," + c;
    default: return "+" + l + ":" + c;
  }
}

// What the last run that filled the list ran, for F5 in the box.
struct MessagesRun {
  std::string path, commandLine, directory;
  ToolScreen screen = ToolScreen::DataSwapped;
  bool normalCursor = true;
  bool known = false;
};
MessagesRun messagesRun;

// The entry last opened in the editor, -1 before the first.
int lastOpened = -1;

// The entry `step` on from `from` that names a file; -1 past either end.
int entryAfter(int from, int step) {
  const int n = static_cast<int>(lastMessages.size());
  for (int i = from + step; i >= 0 && i < n; i += step)
    if (!lastMessages[static_cast<std::size_t>(i)].file.empty()) return i;
  return -1;
}

// The editor on an entry's file at its place; the desktop after it.
void openEntry(int index) {
  const toolkit::Diagnostic& entry = lastMessages[static_cast<std::size_t>(index)];
  toolkit::messagesIndex = index;
  lastOpened = index;  // a file gone meanwhile is passed by the next walk
  if (!toolkit::FileExists(entry.file)) {
    toolkit::ErrorBoxAndKey("File does not exist",
                            toolkit::FitName(entry.file, toolkit::CentredBoxText));
    return;
  }
  prepareToolScreen(ToolScreen::DataSwapped, true);
  toolkit::RunProgram(projectSettings.editorPath.view(), editorCommand(projectSettings.editorPath.view(), entry));
  drawDesktop();
}

// The entry before or after `from` opened; at an end of the list a box
// says there is none, and nothing wraps round.
void openNeighbour(int from, int step) {
  const int next = entryAfter(from, step);
  if (next >= 0) {
    openEntry(next);
    return;
  }
  toolkit::NoticeBoxAndKey("MESSAGES", step > 0 ? "No more messages" : "No earlier messages",
                           toolkit::DiagnosticCounts(lastMessages));
}

// The last run again on the tool screen, with its pause: false (and a box
// that says so) when it left no messages.
bool buildAgain() {
  const std::string saved = toolkit::CurrentDirectory().str();
  // A directory gone since the run: said, and nothing is run elsewhere.
  if (platform::ChangeDir(platform::DirectoryOnCurrentDrive(messagesRun.directory)) != 0) {
    toolkit::ErrorBoxAndKey("Cannot build again in", toolkit::FitName(messagesRun.directory, toolkit::CentredBoxText));
    return true;
  }
  prepareToolScreen(messagesRun.screen, messagesRun.normalCursor);
  const MessagesRun run = messagesRun;
  runForMessages(run.path, run.commandLine, run.screen, run.normalCursor);
  returnPause();
  toolkit::ChangeToFileDirectory(saved);
  // The desktop and its bar again, over what the build wrote.
  drawDesktop();
  drawMenuBar();
  if (!lastMessages.empty()) return true;
  toolkit::NoticeBoxAndKey("MESSAGES", "The run was clean", "It printed no messages");
  return false;
}

}  // namespace

void takeMessages(const platform::RunCapture& capture) {
  lastMessages = toolkit::RecogniseDiagnostics(capture.lines, capture.runDirectory);
  lastDroppedLines = capture.droppedLines;
  toolkit::messagesIndex = 0;
  lastOpened = -1;
}

void runForMessages(std::string_view path, std::string_view commandLine, ToolScreen screen, bool normalCursor) {
  messagesRun = {std::string(path), std::string(commandLine), toolkit::CurrentDirectory().str(), screen,
                 normalCursor, true};
  toolkit::RunProgram(path, commandLine);
  takeMessages(toolkit::lastRun.capture);
}

std::string editorCommand(std::string_view editorPath, const toolkit::Diagnostic& entry) {
  std::string place = placeWords(placeForm(editorPath), entry.line, entry.column);
  return (place.empty() ? "" : place + " ") + platform::FileNameWord(entry.file);
}

void showMessages() {
  using toolkit::MessagesAction;
  while (!lastMessages.empty()) {
    drawMenuBar();  // a tool may have written over it
    toolkit::MessagesBox(lastMessages, lastDroppedLines);
    const int bar = toolkit::messagesIndex;
    switch (toolkit::messagesAction) {
      case MessagesAction::Close: drawDesktop(); return;
      case MessagesAction::Open:
        if (!lastMessages[static_cast<std::size_t>(bar)].file.empty()) openEntry(bar);
        break;
      case MessagesAction::Previous: openNeighbour(bar, -1); break;
      // Before any entry was opened the first is the one under the bar, as
      // from the desktop the first is the first of the list.
      case MessagesAction::Next: openNeighbour(lastOpened < 0 ? bar - 1 : bar, 1); break;
      case MessagesAction::BuildAgain:
        if (messagesRun.known && !buildAgain()) return;
        break;
    }
  }
  drawDesktop();
}

void openNextMessage(int step) {
  if (lastMessages.empty()) return;
  drawMenuBar();
  openNeighbour(lastOpened < 0 && step < 0 ? 0 : lastOpened, step);
  drawDesktop();
}

}  // namespace shell
