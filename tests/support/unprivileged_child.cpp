/*
 * Runs a test body in a forked child, as user NobodyId when asked, and returns its exit code. The
 * child's GoogleTest failures land in its own copy of the results, so RunUnprivileged reduces them
 * to exit code 1 and adds a failure in the parent.
 */
#include "unprivileged_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace testing_support {

namespace {

bool dropRights() {
  if (geteuid() != 0) return true;
  // The user goes last: once setuid gives up root, the groups can no longer be changed.
  return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
         geteuid() == NobodyId;
}

}  // namespace

int RunInChild(const std::function<int()>& body, bool unprivileged, unsigned timeoutSeconds) {
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = fork();
  if (pid == 0) {
    // An inherited handler or SIG_IGN would keep the alarm from ending a hung child.
    signal(SIGALRM, SIG_DFL);
    alarm(timeoutSeconds);
    int code = CannotDropRights;
    if (!unprivileged || dropRights()) code = body();
    std::fflush(nullptr);
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(code);
  }
  if (pid < 0) return -1;
  int status = 0;
  pid_t got;
  do got = waitpid(pid, &status, 0);
  while (got < 0 && errno == EINTR);
  if (got != pid) return -1;
  // A child ended by a signal, the alarm's included, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunUnprivileged(const std::function<void()>& body, unsigned timeoutSeconds) {
  int code = RunInChild(
      [&] {
        // Only failures the body adds count: the test may have some already.
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result->total_part_count();
        body();
        for (int i = before; i < result->total_part_count(); ++i)
          if (result->GetTestPartResult(i).failed()) return 1;
        return 0;
      },
      true, timeoutSeconds);
  if (code == 0) return true;
  if (code == CannotDropRights)
    ADD_FAILURE() << "the child could not drop to user " << NobodyId;
  else if (code == 1)
    ADD_FAILURE() << "the unprivileged child failed (its failures are above)";
  else
    ADD_FAILURE() << "the unprivileged child ended with " << code;
  return false;
}

}  // namespace testing_support
