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

namespace platform {

void RunCapture::addLine(std::string line) {
  if (line.size() > LineBytes) line.resize(LineBytes);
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

int RunProcess(std::string_view programPath, std::string_view commandTail,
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
  int rc;
  int hostErrno = 0;
  std::string reason;
  try {
    LaunchPlan plan;
    rc = PrepareLaunch(programPath, commandTail, plan);
    if (rc == ErrFileNotFound) hostErrno = ENOENT;
    if (rc == 0) {
      rc = RunInTerminal(plan, &hostErrno, childDirectory, capture);
      // A file that is there but "not found" when it was executed: what is
      // missing is its interpreter, which the user is told by name.
      if (rc == ErrFileNotFound && hostErrno == ENOENT) {
        reason = MissingInterpreterReason(plan.path);
        if (!reason.empty()) rc = ErrBadFormat;
      }
    }
  } catch (const std::bad_alloc&) {
    rc = ErrNotEnoughMemory;
    hostErrno = ENOMEM;
  }
  if (reason.empty() && rc != 0) reason = std::strerror(hostErrno != 0 ? hostErrno : EINVAL);
  runFailureReason = reason;

  sigaction(SIGCHLD, &oldChld, nullptr);
  if (Backend* backend = CurrentBackend()) backend->programEnded();
  return rc;
}

}  // namespace platform
