// RunProcess ties the units together: launch_plan decides what to execute,
// child_process runs it in a pseudo-terminal whose screen child_screen keeps.
// SplitCommandTail lives in command_tail.
#include "platform/programs/process.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/programs/child_process.h"
#include "platform/programs/launch_plan.h"
#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "platform/text/utf8.h"

namespace platform {

void RunCapture::addLine(std::string line) {
  if (line.size() > LineBytes) {
    line.resize(Utf8CompleteLength(std::string_view(line).substr(0, LineBytes)));
    line += CutMark;
  }
  while (!lines.empty() && (lines.size() >= LineLimit || textBytes + line.size() > TextBytes)) {
    textBytes -= lines.front().size();
    lines.pop_front();
    ++droppedLines;
  }
  textBytes += line.size();
  lines.push_back(std::move(line));
}

void RunCapture::clear() {
  lines.clear();
  droppedLines = 0;
  textBytes = 0;
  runDirectory.clear();
}

RunResult RunProcess(std::string_view programPath, std::string_view commandTail,
                     std::string* childDirectory, RunCapture* capture) {
  if (childDirectory) childDirectory->clear();
  if (capture) {
    capture->clear();
    capture->runDirectory = GetCurrentDir();
  }
  // The child's status must reach us: nobody else may reap it meanwhile.
  struct sigaction dfl{}, oldChld{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGCHLD, &dfl, &oldChld);

  // Everything that allocates happens before the child is started.
  RunResult result;
  try {
    LaunchPlan plan;
    result.code = PrepareLaunch(programPath, commandTail, plan);
    if (result.code == ErrFileNotFound) result.hostErrno = ENOENT;
    if (result.code == 0) {
      result.code = RunInTerminal(plan, &result.hostErrno, childDirectory, capture);
      // A file that is there but "not found" when it was executed: what is
      // missing is its interpreter, which the user is told by name.
      if (result.code == ErrFileNotFound && result.hostErrno == ENOENT) {
        result.reason = MissingInterpreterReason(plan.path);
        if (!result.reason.empty()) result.code = ErrBadFormat;
      }
    }
    if (result.code != 0 && result.reason.empty())
      result.reason = std::strerror(result.hostErrno != 0 ? result.hostErrno : EINVAL);
  } catch (const std::bad_alloc&) {
    // The reason is left out: there is no memory to say it with.
    result = RunResult{ErrNotEnoughMemory, ENOMEM, {}};
  }

  sigaction(SIGCHLD, &oldChld, nullptr);
  if (Backend* backend = CurrentBackend()) backend->programEnded();
  return result;
}

}  // namespace platform
