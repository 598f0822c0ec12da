#include "shell/messages.h"

#include <string>

#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "shell/tool_screen.h"
#include "toolkit/drawing.h"
#include "toolkit/messages_box.h"
#include "toolkit/program_launch.h"
#include "toolkit/prompts.h"
#include "toolkit/screen_state.h"

namespace shell {
namespace {

// How an editor is told where to put the cursor, judged by its program's
// own file name; each as its manual page gives it.
enum class PlaceForm {
  FileAlone,   // an editor not known here
  LineOnly,    // +LINE (vi, joe, jed, mcedit)
  Vim,         // +LINE, or "+call cursor(LINE,COLUMN)" (vim, nvim)
  PlusComma,   // +LINE[,COLUMN] (nano, ne)
  PlusColon,   // +LINE[:COLUMN] (emacs, kak, micro)
};

PlaceForm placeForm(std::string_view editorPath) {
  std::string dir, name, ext;
  platform::FSplit(editorPath, dir, name, ext);
  const std::string base = name + ext;
  struct Known {
    const char* name;
    PlaceForm form;
  };
  static constexpr Known known[] = {
      {"vi", PlaceForm::LineOnly},     {"joe", PlaceForm::LineOnly},     {"jed", PlaceForm::LineOnly},
      {"mcedit", PlaceForm::LineOnly}, {"vim", PlaceForm::Vim},          {"nvim", PlaceForm::Vim},
      {"nano", PlaceForm::PlusComma},  {"ne", PlaceForm::PlusComma},     {"emacs", PlaceForm::PlusColon},
      {"kak", PlaceForm::PlusColon},   {"micro", PlaceForm::PlusColon},
  };
  for (const Known& k : known)
    if (base == k.name) return k.form;
  return PlaceForm::FileAlone;
}

// The words before the file that put the cursor at the entry's place.
std::string placeWords(PlaceForm form, int line, int column) {
  if (form == PlaceForm::FileAlone || line <= 0) return "";
  const std::string l = std::to_string(line);
  if (column <= 0 || form == PlaceForm::LineOnly) return "+" + l;
  const std::string c = std::to_string(column);
  switch (form) {
    case PlaceForm::Vim: return platform::QuoteTailWord("+call cursor(" + l + "," + c + ")");
    case PlaceForm::PlusComma: return "+" + l + "," + c;
    default: return "+" + l + ":" + c;
  }
}

}  // namespace

void takeMessages(const platform::RunCapture& capture) {
  lastMessages = toolkit::RecogniseDiagnostics(capture.lines, capture.runDirectory);
  lastDroppedLines = capture.droppedLines;
  toolkit::messagesIndex = 0;
}

void runForMessages(std::string_view path, std::string_view commandLine) {
  platform::RunCapture capture;
  toolkit::RunProgram(path, commandLine, nullptr, &capture);
  takeMessages(capture);
}

std::string editorCommand(std::string_view editorPath, const toolkit::Diagnostic& entry) {
  std::string place = placeWords(placeForm(editorPath), entry.line, entry.column);
  return (place.empty() ? "" : place + " ") + platform::FileNameWord(entry.file);
}

void showMessages() {
  if (lastMessages.empty()) return;
  for (;;) {
    drawMenuBar();  // a tool may have written over it
    toolkit::MessagesBox(lastMessages, lastDroppedLines);
    if (toolkit::escapePressed) break;
    const toolkit::Diagnostic& entry = lastMessages[static_cast<std::size_t>(toolkit::messagesIndex)];
    if (entry.file.empty()) continue;  // a message that names no file
    if (!toolkit::FileExists(entry.file)) {
      toolkit::ErrorBoxAndKey("File does not exist",
                              toolkit::CutFromLeft(platform::ShownText(entry.file), toolkit::CentredBoxText));
      continue;
    }
    prepareToolScreen(ToolScreen::DataSwapped, true);
    toolkit::RunProgram(projectSettings.editorPath.view(), editorCommand(projectSettings.editorPath.view(), entry));
    drawDesktop();
  }
  drawDesktop();
}

}  // namespace shell
