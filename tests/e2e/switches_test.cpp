// Switches ticked in SET SWITCHES and saved with F3 reach the compiler in a
// later run of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "end_to_end.h"
#include "platform/files/os_services.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;
using testing_support::QuitThroughTheMenu;
using testing_support::WaitForDesktop;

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

class SwitchesEndToEnd : public testing_support::EndToEndTest {};

TEST_F(SwitchesEndToEnd, TickedSwitchesAreSavedAndGivenToTheCompilerNextTime) {
  dir.write("compile.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                              dir.file("args.out") + "'\n");
  chmod(dir.file("compile.sh").c_str(), 0755);
  std::string tea = "main.c\r\n";
  for (int line = 2; line <= 10; ++line) tea += "\r\n";
  tea += platform::HostToDos(dir.file("compile.sh")) + "\r\n\r\n\r\n";
  dir.write("tea.cnf", tea);
  dir.write("Switch.Dat", switchRecord());

  {
    PtySession s(options());
    ASSERT_TRUE(WaitForDesktop(s));
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Switch Settings..."); })) << s.screenText();
    s.press(PtyKey::Down);
    s.press(PtyKey::Down);
    s.press(PtyKey::Enter);
    // The whole dialog, which may arrive in pieces.
    ASSERT_TRUE(s.waitFor([&] {
      return s.shows("< SET SWITCHES >") && s.shows("F3 - Save      ESC - Exit") &&
             s.rowHas(5, "    All warnings") &&
             s.rowHas(8, "( Not used)");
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
    ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s) && !s.shows("SET SWITCHES"); }))
        << s.screenText();
    ASSERT_TRUE(QuitThroughTheMenu(s));
  }
  const std::string saved = dir.read("Switch.Dat");
  ASSERT_EQ(saved.size(), 870u);
  EXPECT_EQ(saved.substr(855, 3), std::string("\x01\x00\x01", 3));

  // A new run: the stored switches are in force without opening the dialog.
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Main File      - main.c"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Press any key to return to Tarveno"); }, 15000))
      << s.screenText();
  EXPECT_EQ(dir.read("args.out"), "[-Wall]\n[-O2]\n[main.c]\n");
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); })) << s.screenText();
  ASSERT_TRUE(QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

}  // namespace
