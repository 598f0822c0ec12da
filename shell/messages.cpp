#include "shell/messages.h"

#include <string>

#include "platform/files/os_services.h"
#include "platform/text/columns.h"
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

// An editor's way of being told the place, and the unit its column counts
// in (as each of them was seen to take it: vim's cursor() and kak count
// bytes, vim.tiny's l and micro characters, nano, ne and emacs cells).
struct EditorPlace {
  PlaceForm form = PlaceForm::FileAlone;
  platform::ColumnUnit unit = platform::ColumnUnit::AsPrinted;
};

EditorPlace editorPlace(std::string_view editorPath) {
  using Unit = platform::ColumnUnit;
  struct Known {
    const char* name;
    PlaceForm form;
    Unit unit;
  };
  static constexpr Known known[] = {
      {"vi", PlaceForm::LineOnly, Unit::AsPrinted},       {"nvi", PlaceForm::LineOnly, Unit::AsPrinted},
      {"joe", PlaceForm::LineOnly, Unit::AsPrinted},      {"jed", PlaceForm::LineOnly, Unit::AsPrinted},
      {"mcedit", PlaceForm::LineOnly, Unit::AsPrinted},   {"vim", PlaceForm::Vim, Unit::Bytes},
      {"nvim", PlaceForm::Vim, Unit::Bytes},              {"vim.tiny", PlaceForm::VimTiny, Unit::Characters},
      {"nano", PlaceForm::PlusComma, Unit::Display},      {"ne", PlaceForm::PlusComma, Unit::Display},
      {"emacs", PlaceForm::PlusColon, Unit::Display},     {"kak", PlaceForm::PlusColon, Unit::Bytes},
      {"micro", PlaceForm::PlusColon, Unit::Characters},
  };
  auto placeOf = [](std::string base) {
    // Debian's builds of vim carry their kind in the name: vim.basic,
    // vim.gtk3, vim.nox ... (vim.tiny, built without :call, has its own).
    if (base.starts_with("vim.") && base != "vim.tiny") base = "vim";
    for (const Known& k : known)
      if (base == k.name) return EditorPlace{k.form, k.unit};
    return EditorPlace{};
  };
  // The program the links end at (editor, vi and the alternatives lead to
  // vim on Debian); the name as configured where that one is not known.
  const EditorPlace place = placeOf(platform::ProgramFileName(editorPath));
  if (place.form != PlaceForm::FileAlone) return place;
  std::string dir, name, ext;
  platform::FSplit(editorPath, dir, name, ext);
  return placeOf(name + ext);
}

// The entry's column in the editor's unit, counted on the entry's line as
// the file holds it now; as the tool printed it when the line cannot be
// read (or lies past what is read of a very long file or line).
int editorColumn(const toolkit::Diagnostic& entry, platform::ColumnUnit unit) {
  if (entry.column <= 0 || entry.line <= 0 || entry.columnUnit == platform::ColumnUnit::AsPrinted ||
      unit == platform::ColumnUnit::AsPrinted || entry.columnUnit == unit)
    return entry.column;
  constexpr std::size_t LongestLine = 1 << 16;
  constexpr std::size_t MostRead = 64u << 20;
  platform::TextReader reader;
  if (!reader.open(entry.file)) return entry.column;
  std::string text;
  std::size_t read = 0;
  for (int n = 1; n <= entry.line; ++n) {
    if (!reader.readLine(text, LongestLine) || reader.failed() || (read += text.size() + 1) > MostRead)
      return entry.column;
  }
  // A line cut at the capacity holds the column only well before its cut.
  if (text.size() == LongestLine && static_cast<std::size_t>(entry.column) * 4 >= LongestLine) return entry.column;
  return platform::ConvertColumn(text, entry.column, entry.columnUnit, unit);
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
  const EditorPlace editor = editorPlace(editorPath);
  const int column = editor.form == PlaceForm::FileAlone || editor.form == PlaceForm::LineOnly
                         ? entry.column
                         : editorColumn(entry, editor.unit);
  std::string place = placeWords(editor.form, entry.line, column);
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
