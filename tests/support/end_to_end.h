// The end-to-end fixture: the built program on a pseudo-terminal (see
// pty_session.h) in a fresh TempDir, with the steps most scenarios share.
//
//   class MyEndToEnd : public testing_support::EndToEndTest {};
//   TEST_F(MyEndToEnd, Something) {
//     dir.write("tea.cnf", ...);                  // the program starts in dir
//     PtySession s(options());                    // or change options() first
//     ASSERT_TRUE(WaitForDesktop(s));
//     s.type("f");
//     ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
//     ASSERT_TRUE(QuitThroughTheMenu(s));         // Esc, "q", exit code 0
//     ExpectTerminalGivenBack(s);
//   }
//
// The free functions work on any PtySession, in or out of the fixture.
#pragma once

#include <limits.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "temp_dir.h"

namespace testing_support {

// A host directory as the program reports it: C: and the real path with \.
inline std::string DosPathOf(const std::string& host) {
  char real[PATH_MAX];
  std::string path = realpath(host.c_str(), real) ? real : host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return "C:" + path;
}

// The desktop is up: "Tarveno" on the status line (the last row, or row 25
// of a fixed 80x25 screen) and the desktop pattern at its corners and
// inside, where no menu of the bar reaches.
inline bool DesktopShown(const PtySession& s) {
  auto shownTo = [&](int width, int last) {
    return s.rowHas(last, "Tarveno") && s.cell(1, 2).cp437 == 0xB1 &&
           s.cell(width, last - 1).cp437 == 0xB1 && s.cell(10, 5).cp437 == 0xB1;
  };
  return shownTo(s.columns(), s.rows()) || shownTo(80, 25);
}

// Started, and the desktop shown within the time.
inline ::testing::AssertionResult WaitForDesktop(PtySession& s, int timeoutMs = 5000) {
  if (!s.started()) return ::testing::AssertionFailure() << "not started: " << s.error();
  if (s.waitFor([&] { return DesktopShown(s); }, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no desktop:\n" << s.screenText();
}

// Esc on the bar opens the Quit menu, "q" quits: the program ends with 0.
inline ::testing::AssertionResult QuitThroughTheMenu(PtySession& s) {
  s.press(PtyKey::Esc);
  if (!s.waitFor([&] { return s.rowHas(3, "Quit program"); }))
    return ::testing::AssertionFailure() << "no Quit menu:\n" << s.screenText();
  s.type("q");
  if (!s.waitExit()) return ::testing::AssertionFailure() << "did not end:\n" << s.screenText();
  if (s.exitCode() != 0)
    return ::testing::AssertionFailure() << "exit status " << s.waitStatus();
  return ::testing::AssertionSuccess();
}

// The terminal as it was before the program: modes, main screen, cursor.
inline void ExpectTerminalGivenBack(const PtySession& s) {
  EXPECT_TRUE(s.termiosRestored()) << TermiosDifference(s.termiosBefore(), s.termiosNow());
  EXPECT_FALSE(s.altScreen());
  EXPECT_FALSE(s.mouseReporting());
  EXPECT_TRUE(s.cursorVisible());
}

class EndToEndTest : public ::testing::Test {
 protected:
  // A session of the built program in dir; change fields before use.
  PtyOptions options() const {
    PtyOptions o;
    o.directory = dir.path();
    return o;
  }
  TempDir dir;
};

}  // namespace testing_support
