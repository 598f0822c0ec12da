// What the program makes of the terminal it runs on: the mouse, the
// 256-colour palette, Ctrl+L, a locale without UTF-8, and the keys and
// pastes a program started through it gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::ExpectTerminalGivenBack;
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;
using testing_support::QuitThroughTheMenu;
using testing_support::WaitForDesktop;

class TerminalEndToEnd : public testing_support::EndToEndTest {};

// A left click as xterm reports it in its SGR mode (1006): press, release.
std::string sgrClick(int column, int row) {
  std::string at = std::to_string(column) + ";" + std::to_string(row);
  return "\033[<0;" + at + "M\033[<0;" + at + "m";
}

TEST_F(TerminalEndToEnd, ClicksOpenABarMenuAndChooseAnEntry) {
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  EXPECT_TRUE(s.mouseReporting());
  // "Comp" is the fourth item of the bar, columns 25-32.
  s.send(sgrClick(27, 1));
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose...."); })) << s.screenText();
  int row = 0;
  for (int r = 2; r <= 10 && row == 0; ++r)
    if (s.rowHas(r, "Choose....")) row = r;
  s.send(sgrClick(30, row));
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Enter name of file to compile"); }))
      << s.screenText();
  s.press(testing_support::PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("Enter name of file to compile"); }))
      << s.screenText();

  // A click outside an open menu closes it as Esc does.
  s.send(sgrClick(27, 1));
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose...."); })) << s.screenText();
  s.send(sgrClick(70, 20));
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("Choose...."); })) << s.screenText();
  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

TEST_F(TerminalEndToEnd, PcColoursAreTheNearestPaletteEntries) {
  // The desktop pattern in brown (mainBorder) on blue (mainBackground).
  const int defaults[26] = {0, 7, 4, 0, 11, 0, 7, 10, 0, 15, 1, 14, 6,
                            8, 0, 0, 7, 4, 0, 0, 8, 8, 7, 0, 0, 0};
  std::string file;
  for (int value : defaults) file += std::to_string(value) + "\r\n";
  dir.write("colors.dat", file);
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  EXPECT_EQ(s.cell(10, 5).fgIndex, 130);  // #AF5F00, where yellow would be 11 or 3
  EXPECT_EQ(s.cell(10, 5).bgIndex, 19);   // #0000AF
  EXPECT_EQ(s.cell(10, 5).fg, 6);
  ASSERT_TRUE(QuitThroughTheMenu(s));

  // Eight colours: the terminal's own, as before.
  PtyOptions o = options();
  o.term = "xterm";
  PtySession eight(o);
  ASSERT_TRUE(WaitForDesktop(eight));
  EXPECT_EQ(eight.cell(10, 5).fgIndex, 3);  // ANSI yellow, which PC calls brown
  ASSERT_TRUE(QuitThroughTheMenu(eight));
}

TEST_F(TerminalEndToEnd, CtrlLRepaintsTheWholeScreen) {
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  // Something else writes over the screen: the program does not know.
  s.showOnScreen("\033[H\033[2J\033[5;5Hgarbage\033[1;1Hxx");
  ASSERT_FALSE(testing_support::DesktopShown(s));
  s.type("\x0c");
  ASSERT_TRUE(s.waitFor([&] {
    return testing_support::DesktopShown(s) && s.rowHas(1, "File") && !s.shows("garbage");
  })) << s.screenText();
  // The key reached nobody else: the bar still waits for its first key.
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  // In a pop-up too, which stays open.
  s.showOnScreen("\033[3;3Hgarbage");
  s.type("\x0c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names...") && !s.shows("garbage"); }))
      << s.screenText();
  s.press(testing_support::PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("File Names..."); })) << s.screenText();
  ASSERT_TRUE(QuitThroughTheMenu(s));
}

TEST_F(TerminalEndToEnd, Latin1LocaleGetsLineDrawingAndAscii) {
  // An ISO-8859-1 locale of our own, found through LOCPATH.
  std::string locales = dir.path() + "/locales";
  std::string make = "mkdir -p '" + locales + "' && localedef -i en_US -f ISO-8859-1 '" +
                     locales + "/en_US.ISO-8859-1' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make the locale";
  // screen-256color: its entry has no REP, which libvterm 0.1.4 repeats
  // wrongly at the right margin when ncurses uses it outside UTF-8.
  PtyOptions o = options();
  o.term = "screen-256color";
  o.env = {{"LC_ALL", ""}, {"LANG", "en_US.ISO-8859-1"}, {"LOCPATH", locales}};
  PtySession s(o);
  s.keepOutput(true);
  ASSERT_TRUE(WaitForDesktop(s));  // the pattern is the line-drawing set's shading
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  EXPECT_EQ(s.cell(1, 2).ch, U'\u250C');  // the menu's corner
  EXPECT_NE(s.received().find('\x0e'), std::string::npos);  // shift to the line-drawing set
  std::size_t high = 0;
  for (char c : s.received()) high += static_cast<unsigned char>(c) >= 0x80;
  EXPECT_EQ(high, 0u) << "no byte outside ASCII is sent";
  s.press(testing_support::PtyKey::Esc);
  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

// A program that reads the terminal raw: it sets the modes of its first
// argument, says READY, and keeps the number of bytes of its second in
// keys.bin.
constexpr const char* RawReader =
    "stty raw -echo\n"
    "printf \"$1\"\n"
    "printf READY\n"
    "head -c $2 > keys.bin\n"
    "stty sane\n"
    "printf '\\033[?1l\\033[?2004lDONE'\n";

// The keys of the test, typed into a session whose program said READY.
void typeTheKeys(PtySession& s) {
  s.type("\u20ac\u2014\u2192\u6f22");
  s.send(std::string("\b\n\0", 3));  // Ctrl+H, Ctrl+J, Ctrl+Space
  s.alt('X');                          // Alt+Shift+X
  s.press(PtyKey::Up, testing_support::PtyShift);
  s.press(PtyKey::Right, testing_support::PtyCtrl);
  s.press(PtyKey::F5, testing_support::PtyCtrl);
  s.send("\033[99;5~");  // a sequence Tarveno does not know
  s.press(PtyKey::Up);  // in the program's cursor-key mode
  s.paste("one \u20ac\rtwo");
}

TEST_F(TerminalEndToEnd, AProgramGetsTheKeysAndPastesAsTheTerminalSentThem) {
  dir.write("reader.sh", RawReader);
  // The example project's settings: its command interpreter is /bin/sh.
  std::filesystem::copy(std::string(TARVENO_SOURCE_DIR) + "/examples/hello/tea.cnf", dir.file("tea.cnf"));
  const std::string keys = std::string("\u20ac\u2014\u2192\u6f22\b\n\0", 15) +
                           "\033X\033[1;2A\033[1;5C\033[15;5~\033[99;5~";
  struct Mode {
    const char* modes;
    std::string expected;
  } modes[] = {
      {"", keys + "\033[Aone \u20ac\rtwo"},
      {"\\033[?1h\\033[?2004h", keys + "\033OA\033[200~one \u20ac\rtwo\033[201~"},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.modes);
    const std::string count = std::to_string(m.expected.size());
    // The program run directly in the terminal.
    PtyOptions direct = options();
    direct.program = "/bin/sh";
    direct.args = {"reader.sh", m.modes, count};
    {
      PtySession s(direct);
      ASSERT_TRUE(s.waitFor([&] { return s.shows("READY"); })) << s.screenText();
      typeTheKeys(s);
      ASSERT_TRUE(s.waitExit());
    }
    EXPECT_EQ(dir.read("keys.bin"), m.expected);
    dir.write("keys.bin", "");

    // The same program started through Tarveno's Shell to DOS.
    PtyOptions o = options();
    o.env = {{"HOME", dir.path()}, {"PS1", "PROMPT> "}};
    PtySession s(o);
    s.keepOutput(true);
    ASSERT_TRUE(WaitForDesktop(s));
    s.type("\\");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Shell to DOS"); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("PROMPT>"); }, 15000)) << s.screenText();
    s.type(std::string("sh reader.sh '") + m.modes + "' " + count + "\r");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("READY"); }, 15000)) << s.screenText();
    typeTheKeys(s);
    ASSERT_TRUE(s.waitFor([&] { return dir.read("keys.bin").size() == m.expected.size(); }))
        << s.screenText();
    EXPECT_EQ(dir.read("keys.bin"), m.expected);
    // What is typed next is for the shell once the reader has put the
    // terminal back: typed while it is still raw, a Ctrl+D would end the
    // shell.
    ASSERT_TRUE(s.waitFor([&] { return s.shows("DONE"); })) << s.screenText();
    // F1 and Ctrl+L are the program's too: cat gets them (and shows ^L).
    s.type("cat -v\r");
    s.press(PtyKey::F1);
    s.type("\x0c\r\x04");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("^[OP^L"); })) << s.screenText();
    // A multi-line paste reaches cat whole (in a file the first mode's run
    // has not left behind, which the wait below would take for this one).
    std::filesystem::remove(dir.file("pasted.txt"));
    s.type("cat > pasted.txt\r");
    s.paste("line one \u20ac\rline two \u6f22\r");
    s.type("\x04");
    const std::string pasted = "line one \u20ac\nline two \u6f22\n";
    ASSERT_TRUE(s.waitFor([&] { return dir.read("pasted.txt").size() == pasted.size(); }))
        << s.screenText();
    EXPECT_EQ(dir.read("pasted.txt"), pasted);
    s.type("exit\r");
    ASSERT_TRUE(WaitForDesktop(s));
    ASSERT_TRUE(QuitThroughTheMenu(s));
    ExpectTerminalGivenBack(s);
    // Bracketed paste, which Tarveno asks of the terminal, is off again.
    EXPECT_GT(s.received().rfind("\033[?2004l"), s.received().rfind("\033[?2004h"));
  }
}

}  // namespace
