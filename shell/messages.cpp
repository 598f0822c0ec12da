#include "shell/messages.h"

#include <string>

#include "platform/files/os_services.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "shell/tool_screen.h"
#include "toolkit/drawing.h"
#include "toolkit/messages_box.h"
#include "toolkit/output_view.h"
#include "toolkit/program_launch.h"
#include "toolkit/prompts.h"
#include "toolkit/screen_state.h"

namespace shell {
namespace {

// Editors that open a file at a line given as "+LINE" before the file.
bool takesLinePlus(std::string_view editorPath) {
  std::string dir, name, ext;
  platform::FSplit(editorPath, dir, name, ext);
  const std::string base = name + ext;
  for (const char* known : {"vi", "vim", "nvim", "nano", "emacs", "micro", "joe", "jed", "mcedit", "ne", "kak"})
    if (base == known) return true;
  return false;
}

}  // namespace

void takeMessages(const platform::RunCapture& capture) {
  lastMessages = toolkit::RecogniseDiagnostics(capture.lines, capture.runDirectory);
  lastDroppedLines = capture.droppedLines;
  toolkit::messagesIndex = 0;
}

void runForMessages(std::string_view path, std::string_view commandLine) {
  toolkit::RunProgram(path, commandLine);
  takeMessages(toolkit::lastRun.capture);
}

std::string editorCommand(std::string_view editorPath, const toolkit::Diagnostic& entry) {
  std::string command;
  if (entry.line > 0 && takesLinePlus(editorPath)) command = "+" + std::to_string(entry.line) + " ";
  return command + platform::FileNameWord(entry.file);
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
                              toolkit::FitName(entry.file, toolkit::CentredBoxText));
      continue;
    }
    prepareToolScreen(ToolScreen::DataSwapped, true);
    toolkit::RunProgram(projectSettings.editorPath.view(), editorCommand(projectSettings.editorPath.view(), entry));
    drawDesktop();
  }
  drawDesktop();
}

}  // namespace shell
