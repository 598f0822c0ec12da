// Switches ticked in SET SWITCHES and saved with F3 reach the compiler in a
// later run of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/os_services.h"
#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool onScreen(const PtySession& s, const std::string& text) {
  return s.screenText().find(text) != std::string::npos;
}

bool desktopShown(const PtySession& s) {
  return s.rowText(25).find("Tarveno") != std::string::npos && s.cell(10, 5).cp437 == 0xB1;
}

// Switch.Dat with three rows set up and none of them on.
std::string switchRecord() {
  std::string bytes(870, '\0');
  auto put = [&](std::size_t at, const std::string& text) {
    bytes[at] = static_cast<char>(text.size());
    bytes.replace(at + 1, text.size(), text);
  };
  put(0, "All warnings");
  put(41, "Define TWO");
  put(82, "Optimise");
  put(615, "-Wall ");
  put(615 + 16, "-DTWO ");
  put(615 + 32, "-O2 ");
  return bytes;
}

void quit(PtySession& s) {
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
}

TEST(SwitchesEndToEnd, TickedSwitchesAreSavedAndGivenToTheCompilerNextTime) {
  testing_support::TempDir dir;
  dir.write("compile.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                              dir.file("args.out") + "'\n");
  chmod(dir.file("compile.sh").c_str(), 0755);
  std::string tea = "main.c\r\n";
  for (int line = 2; line <= 10; ++line) tea += "\r\n";
  tea += platform::HostToDos(dir.file("compile.sh")) + "\r\n\r\n\r\n";
  dir.write("tea.cnf", tea);
  dir.write("Switch.Dat", switchRecord());
  PtyOptions options;
  options.directory = dir.path();

  {
    PtySession s(options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Switch Settings..."); })) << s.screenText();
    s.press(PtyKey::Down);
    s.press(PtyKey::Down);
    s.press(PtyKey::Enter);
    // The whole dialog, which may arrive in pieces.
    ASSERT_TRUE(s.waitFor([&] {
      return onScreen(s, "< SET SWITCHES >") && onScreen(s, "F3 - Save      ESC - Exit") &&
             s.rowText(5).find("    All warnings") != std::string::npos &&
             s.rowText(8).find("( Not used)") != std::string::npos;
    })) << s.screenText();

    // Rows 1 and 3 on: the check marks appear at column 18.
    s.type(" ");
    s.press(PtyKey::Down);
    s.press(PtyKey::Down);
    s.type(" ");
    ASSERT_TRUE(s.waitFor([&] { return s.cell(18, 7).cp437 == 0xFB; })) << s.screenText();
    EXPECT_EQ(s.cell(18, 5).cp437, 0xFB);
    EXPECT_NE(s.cell(18, 6).cp437, 0xFB);
    s.press(PtyKey::F3);
    ASSERT_TRUE(s.waitFor([&] { return desktopShown(s) && !onScreen(s, "SET SWITCHES"); }))
        << s.screenText();
    quit(s);
  }
  const std::string saved = dir.read("Switch.Dat");
  ASSERT_EQ(saved.size(), 870u);
  EXPECT_EQ(saved.substr(855, 3), std::string("\x01\x00\x01", 3));

  // A new run: the stored switches are in force without opening the dialog.
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Main File      - main.c"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Press any key to return to Tarveno"); }, 15000))
      << s.screenText();
  EXPECT_EQ(dir.read("args.out"), "[-Wall]\n[-O2]\n[main.c]\n");
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  quit(s);
}

}  // namespace
