#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

bool onScreen(const PtySession& s, const std::string& text) {
  return s.screenText().find(text) != std::string::npos;
}

TEST(FileNamesEndToEnd, MainFileTypedInTheDialogIsSavedByF3) {
  testing_support::TempDir dir;
  testing_support::PtyOptions options;
  options.directory = dir.path();
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return s.rowText(25).find("Tarveno") != std::string::npos; }))
      << s.screenText();

  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  // The dialog, with the defaults of a directory without tea.cnf.
  ASSERT_TRUE(s.waitFor([&] {
    return onScreen(s, "SET FILE NAMES") && onScreen(s, "ESC - Abort") &&
           s.rowText(18).find("c:\\dos\\debug.com") != std::string::npos;
  })) << s.screenText();
  EXPECT_NE(s.rowText(14).find("c:\\dos\\edlin.com"), std::string::npos) << s.screenText();

  s.type("main.c");
  ASSERT_TRUE(s.waitFor([&] { return s.rowText(5).find("main.c") != std::string::npos; }))
      << s.screenText();
  EXPECT_EQ(s.cell(36, 5).ch, U'm');
  s.press(PtyKey::F3);
  // Back on the desktop once the dialog has saved.
  ASSERT_TRUE(s.waitFor([&] { return !onScreen(s, "SET FILE NAMES"); })) << s.screenText();

  std::string saved = dir.read("tea.cnf");
  EXPECT_EQ(saved.substr(0, 8), "main.c\r\n");
  EXPECT_EQ(saved,
            "main.c\r\n\r\n\r\n\r\n\r\n\r\n\r\nc:\\dos\\edlin.com\r\nc:\\dos\\link.exe\r\n"
            "c:\\dos\\Command.com\r\n\r\n.txt\r\nc:\\dos\\debug.com\r\n");

  // Esc on the bar opens the Quit menu; "q" quits.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_TRUE(s.termiosRestored());
}

}  // namespace
