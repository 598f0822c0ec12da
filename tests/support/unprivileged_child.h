// Running part of a test in a forked child, optionally as an unprivileged
// user. The suite runs as root, which ignores permission bits: a test of a
// refused deletion or a save into a read-only directory runs its scenario
// in a child that has dropped to user and group nobody (65534), so that it
// runs and can fail instead of being skipped.
//
// How to use it:
//
//   testing_support::TempDir dir;
//   dir.openToOthers();          // nobody must reach the directory (0777)
//   ... set up files as root ...
//   testing_support::RunUnprivileged([&] {
//     EXPECT_FALSE(platform::WriteTextFile("ro\\tea.cnf", {"x"}));  // gtest checks work
//   });
//   ... check the files as root ...
//
// The child's failures are printed by the child; RunUnprivileged then adds
// a failure to the test in the parent and returns false (so that
// ASSERT_TRUE(RunUnprivileged(...)) can stop the test). Only the child drops its rights;
// what the parent sees afterwards (files, exit code) is ordinary state.
// When the suite does not run as root the child keeps the user it has.
// A child that has not ended after timeoutSeconds is killed (SIGALRM).
// The child runs a whole scenario, allocations and all, so no other thread
// of the test may be doing anything at the fork but sleep on a lock of its
// own: the child would inherit whatever lock that thread held (the
// ChildWatchdog makes sure of it for its thread).
//
// RunInChild is the plain form: body's return value is the exit code
// (-1 when the child did not exit normally, 125 when it could not drop).
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

inline constexpr unsigned NobodyId = 65534;
inline constexpr int CannotDropRights = 125;

int RunInChild(const std::function<int()>& body, bool unprivileged, unsigned timeoutSeconds = 20);

bool RunUnprivileged(const std::function<void()>& body, unsigned timeoutSeconds = 20);

}  // namespace testing_support
