#include "toolkit/views/program_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_watchdog.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/text/cp437.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "temp_dir.h"
#include "unprivileged_child.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::OnScreen;
using testing_support::RowText;
using testing_support::Snapshot;

std::string screenText() {
  std::string text;
  for (int row = 1; row <= platform::ScreenRows; ++row) text += RowText(row) + "\n";
  return text;
}

class ProgramLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    InitToolkit();
    StartScreen();
  }
  // Runs an operation; false when it wanted more keys than the script held.
  template <typename Operation>
  bool run(Operation operation) {
    return testing_support::RunUntilScriptEnds(operation);
  }
  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }

  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
  testing_support::ChildWatchdog watchdog;
};

// --- DeleteFileConfirmed -------------------------------------------------

TEST_F(ProgramLaunchTest, DeleteAsksAndOnlyYDeletes) {
  struct Case {
    const char* name;
    bool extended;
    uint8_t key;
    bool deleted;
  } cases[] = {
      {"y", false, 'y', true},          {"Y", false, 'Y', true},
      {"n", false, 'n', false},         {"Esc", false, keys::Esc, false},
      {"Enter", false, keys::Enter, false}, {"F2", true, keys::F2, false},
      {"Del", true, keys::Del, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("victim.txt", "data");
    if (c.extended)
      keys_->press(c.key);
    else
      keys_->key(c.key);
    ASSERT_TRUE(run([] { DeleteFileConfirmed("victim.txt"); }));
    EXPECT_EQ(keys_->keysLeft(), 0u);  // an extended key is one key press
    EXPECT_EQ(dir.exists("victim.txt"), !c.deleted);
    // The box stays for the caller to repaint: columns 21-60, rows 9-14.
    EXPECT_EQ(platform::CellChar(21, 9), BorderChar(topLeft));
    EXPECT_EQ(platform::CellChar(60, 14), BorderChar(bottomRight));
    EXPECT_EQ(AttrAt(61, 10), Attr(colors.shadowForeground, colors.shadowBackground));
    EXPECT_EQ(RowText(11, 29, 52), "Delete this file ( Y/N )");
    EXPECT_EQ(AttrAt(29, 11), Attr(colors.menuForeground, colors.menuBackground));
    EXPECT_EQ(RowText(12, 36, 45), "victim.txt");
    EXPECT_EQ(AttrAt(36, 12), Attr(colors.menuHighlight, colors.menuBackground));
    EXPECT_EQ(RowText(13, 22, 59), std::string(38, ' '));
  }
}

TEST_F(ProgramLaunchTest, DeleteOfALongPathOverhangsTheBox) {
  const std::string name(50, 'n');
  dir.write(name, "");
  keys_->type("n");
  ASSERT_TRUE(run([&] { DeleteFileConfirmed(name); }));
  EXPECT_EQ(RowText(12, 16, 65), name);
  EXPECT_EQ(platform::CellChar(21, 11), BorderChar(vertical));  // frame intact beside it
}

TEST_F(ProgramLaunchTest, DeleteOfAPathWiderThanTheScreenShowsItsEnd) {
  const std::string name = std::string(150, 'n') + "END";
  dir.write(name, "");
  const std::string path = platform::HostToDos(dir.file(name));
  keys_->type("n");
  ASSERT_TRUE(run([&] { DeleteFileConfirmed(path); }));
  EXPECT_EQ(RowText(12, 2, 79), "..." + path.substr(path.size() - 75));
}

// A UTF-8 name (one with a letter code page 437 lacks keeps its bytes in
// the DOS path) shows its letters, and its end is cut between two of them.
TEST_F(ProgramLaunchTest, DeleteOfALongUtf8NameShowsItsLettersCutBetweenThem) {
  std::string name = "\xC5\x82";  // l with stroke
  for (int i = 0; i < 90; ++i) name += "\xC3\xA9";  // e acute
  name += "END";
  dir.write(name, "");
  const std::string path = platform::HostToDos(dir.file(name));
  const std::string shown = platform::ShownText(path);
  keys_->type("n");
  ASSERT_TRUE(run([&] { DeleteFileConfirmed(path); }));
  EXPECT_EQ(RowText(12, 2, 79), "..." + shown.substr(shown.size() - 75));
  EXPECT_EQ(RowText(12, 72, 79), "\x82\x82\x82\x82\x82" "END");
}

TEST_F(ProgramLaunchTest, DeleteOfAMissingFileShowsNoQuestion) {
  const std::string before = Snapshot();
  keys_->type("y");
  ASSERT_TRUE(run([] { DeleteFileConfirmed("nothing-here.txt"); }));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(OnScreen("File does not exist"));
  EXPECT_FALSE(keys_->wasShown("Delete this file"));
  EXPECT_EQ(platform::CellChar(21, 9), static_cast<uint8_t>(before[(8 * 80 + 20) * 2]));
}

TEST_F(ProgramLaunchTest, RefusedDeletionIsReported) {
  std::filesystem::create_directory(dir.file("locked"));
  dir.write("locked/keep.txt", "data");
  chmod(dir.file("locked").c_str(), 0555);
  dir.openToOthers();
  // Root may delete anything: the scenario runs as an unprivileged user.
  EXPECT_TRUE(testing_support::RunUnprivileged([&] {
    keys_->type("y").type(" ");
    ASSERT_TRUE(run([] { DeleteFileConfirmed("locked\\keep.txt"); }));
    EXPECT_TRUE(dir.exists("locked/keep.txt"));
    EXPECT_TRUE(OnScreen("The file could not be deleted"));
  }));
  chmod(dir.file("locked").c_str(), 0755);
  EXPECT_EQ(dir.read("locked/keep.txt"), "data");
}

// --- ChangeToFileDirectory ---------------------------------------------------

TEST_F(ProgramLaunchTest, ChangesToTheDirectoryOfAFile) {
  std::filesystem::create_directories(dir.file("sub/deeper"));
  const std::string home = platform::GetCurrentDir();
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {dos("sub/prog.exe"), dos("sub")},
      {dos("sub/deeper/x.bat"), dos("sub/deeper")},
      {"c:/" + dir.path().substr(1) + "/sub/a.c", dos("sub")},  // DOS accepts "/" too
      {"C:\\AUTOEXEC.BAT", "C:\\"},                             // a file in the root
      {"C:a.c", "C:\\"},                                        // no directory: the root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(run([&] { ChangeToFileDirectory(c.path); }));  // no key: no message
    EXPECT_EQ(platform::GetCurrentDir(), c.expected);
    EXPECT_FALSE(OnScreen("does not exist"));
    platform::ChangeDir(home);
  }
}

TEST_F(ProgramLaunchTest, ChangeToAMissingDirectoryIsReported) {
  const std::string home = platform::GetCurrentDir();
  keys_->press(keys::F2);
  ASSERT_TRUE(run([&] { ChangeToFileDirectory(dos("gone/prog.exe")); }));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_EQ(platform::GetCurrentDir(), home);
  EXPECT_TRUE(OnScreen("The specified directory does not exist"));  // left on the screen
}

// --- WorkingDirectoryDialog ------------------------------------------------

class WorkingDirectoryTest : public ProgramLaunchTest {
 protected:
  void SetUp() override {
    ProgramLaunchTest::SetUp();
    std::filesystem::create_directory(dir.file("sub"));
    home = platform::GetCurrentDir();
    before = Snapshot();
  }
  // Empties the field (the cursor starts on its first character) and types.
  void retype(const std::string& text) {
    for (int i = 0; i < 80; ++i) keys_->press(keys::Del);
    keys_->type(text);
  }
  bool dialog() {
    return run([] { WorkingDirectoryDialog(); });
  }
  std::string home;
  std::string before;
};

TEST_F(WorkingDirectoryTest, BoxLabelAndFieldWithTheCurrentDirectory) {
  EXPECT_FALSE(dialog());  // stops at the first key read, the dialog shown
  EXPECT_EQ(platform::CellChar(3, 10), BorderChar(topLeft));
  EXPECT_EQ(platform::CellChar(77, 14), BorderChar(bottomRight));
  EXPECT_EQ(AttrAt(3, 10), Attr(colors.mainBorder, colors.mainBackground));
  EXPECT_EQ(RowText(10, 30, 49), " Working Directory  ");
  EXPECT_EQ(AttrAt(31, 10), Attr(colors.mainHighlight, colors.mainBackground));
  EXPECT_EQ(RowText(12, 4, 18), "   Change to : ");
  EXPECT_EQ(AttrAt(7, 12), Attr(colors.mainForeground, colors.mainBackground));
  EXPECT_EQ(RowText(12, 19, 18 + static_cast<int>(home.size())), home);
  EXPECT_EQ(AttrAt(19, 12), Attr(colors.dataForeground, colors.dataBackground));
  EXPECT_EQ(AttrAt(73, 12), Attr(colors.dataForeground, colors.dataBackground));  // 55 wide
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
  EXPECT_EQ(workingDirectory.view(), home);
}

TEST_F(WorkingDirectoryTest, InvalidDirectoryResetsTheFieldAndEditingGoesOn) {
  retype(dir.path() + "/nowhere");
  keys_->key(keys::Enter).type(" ").key(keys::Esc);
  ASSERT_TRUE(dialog());
  EXPECT_EQ(keys_->keysLeft(), 0u);
  int error = keys_->find("Invalid Directory");
  ASSERT_GE(error, 0);
  EXPECT_TRUE(keys_->shots[static_cast<std::size_t>(error)].has("Resetting default directory"));
  // At the next key read the box is gone and the field shows the current
  // directory again.
  ASSERT_LT(error + 1, static_cast<int>(keys_->shots.size()));
  const testing_support::Shot& after = keys_->shots[static_cast<std::size_t>(error + 1)];
  EXPECT_FALSE(after.has("Invalid Directory"));
  EXPECT_EQ(after.row(12, 19, 18 + static_cast<int>(home.size())), home);
  // Esc then: no change, the dialog removed, the typed text dropped.
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(platform::GetCurrentDir(), home);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(workingDirectory.view(), home);

  // After the reset the field can be edited into a valid directory.
  keys_->shots.clear();
  retype("nowhere");
  keys_->key(keys::Enter).type(" ");
  retype("sub");
  keys_->key(keys::Enter);
  ASSERT_TRUE(dialog());
  EXPECT_GE(keys_->find("Invalid Directory"), 0);
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(platform::GetCurrentDir(), home + "\\sub");
}

TEST_F(WorkingDirectoryTest, KeysThatTryTheChange) {
  struct Case {
    const char* name;
    std::string typed;
    bool extended;
    uint8_t key;
    std::string expected;
  } cases[] = {
      {"Enter, relative", "sub", false, keys::Enter, home + "\\sub"},
      {"Tab, absolute", dos("sub"), false, keys::Tab, home + "\\sub"},
      {"F3, drive and root", "C:\\", true, keys::F3, "C:\\"},
      {"lower-case drive", "c:" + dir.path() + "/sub", false, keys::Enter, home + "\\sub"},
      {"drive alone", "C:", false, keys::Enter, home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ChangeDir(home);
    keys_->shots.clear();
    retype(c.typed);
    if (c.extended)
      keys_->press(c.key);
    else
      keys_->key(c.key);
    ASSERT_TRUE(dialog());
    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(platform::GetCurrentDir(), c.expected);
    EXPECT_LT(keys_->find("Invalid Directory"), 0);
    EXPECT_EQ(Snapshot(), before);
  }
  platform::ChangeDir(home);
}

TEST_F(WorkingDirectoryTest, AnotherDriveIsAnInvalidDirectory) {
  for (const char* typed : {"D:", "D:\\", "Z:\\tmp", ""}) {
    SCOPED_TRACE(typed);
    keys_->shots.clear();
    retype(typed);
    keys_->key(keys::Enter).type(" ").key(keys::Esc);
    ASSERT_TRUE(dialog());
    EXPECT_GE(keys_->find("Invalid Directory"), 0);
    EXPECT_EQ(platform::GetCurrentDir(), home);
  }
}

TEST_F(WorkingDirectoryTest, MovementKeysDoNotTryAChange) {
  for (uint8_t key : {keys::Up, keys::Down, keys::Left, keys::Right, keys::Home, keys::End,
                      keys::PgUp, keys::PgDn}) {
    SCOPED_TRACE(static_cast<int>(key));
    keys_->shots.clear();
    retype("sub");
    keys_->press(key).type("x").key(keys::Esc);  // still editing after the key
    ASSERT_TRUE(dialog());
    EXPECT_EQ(keys_->keysLeft(), 0u);
    EXPECT_LT(keys_->find("Invalid Directory"), 0);
    EXPECT_EQ(platform::GetCurrentDir(), home);
    EXPECT_TRUE(escapePressed);
  }
}

// --- RunProgram ----------------------------------------------------------------

TEST_F(ProgramLaunchTest, MissingProgramIsReportedAndWaitsForAKey) {
  for (std::string path : {dos("no-such-program"), dos("gone/prog"), std::string()}) {
    SCOPED_TRACE(path);
    platform::ClrScr();
    keys_->press(keys::F10);
    ASSERT_TRUE(run([&] { RunProgram(path, "x"); }));
    EXPECT_EQ(keys_->keysLeft(), 0u);
    // The box stays for the caller.
    EXPECT_TRUE(OnScreen("File not found"));
    EXPECT_TRUE(OnScreen("Please check path or file name"));
  }
}

TEST_F(ProgramLaunchTest, ProgramThatCannotStartIsNamedWithTheHostsReason) {
  dir.write("plain.txt", "echo never\n");  // no execute permission
  std::filesystem::create_directory(dir.file("tools"));
  // Scripts that are there but whose interpreter is not: named, not "File
  // not found"; a DOS line end makes the CR part of the name.
  dir.write("tool.sh", "#!/nonexistent/tool -x\necho never\n");
  dir.write("crlf.sh", "#! /bin/sh\r\necho never\r\n");
  for (const char* script : {"tool.sh", "crlf.sh"}) chmod(dir.file(script).c_str(), 0755);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dos("plain.txt"), "Permission denied"},
      {dos("tools"), "Is a directory"},
      {dos("tool.sh"), "Interpreter /nonexistent/tool not found"},
      {dos("crlf.sh"), "Interpreter /bin/sh^M not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::ClrScr();
    keys_->press(keys::F10);
    ASSERT_TRUE(run([&] { RunProgram(c.path, ""); }));
    EXPECT_EQ(keys_->keysLeft(), 0u);  // one whole key press
    EXPECT_TRUE(OnScreen("Cannot start " + c.path)) << screenText();
    EXPECT_TRUE(OnScreen(c.reason)) << screenText();
    EXPECT_FALSE(OnScreen("File not found")) << screenText();
  }
  // A UTF-8 name too long for the box: its letters, cut between two of them.
  {
    std::string name = "\xC5\x82";  // l with stroke: the name keeps its UTF-8 bytes
    for (int i = 0; i < 60; ++i) name += "\xC3\xA9";
    dir.write(name + ".txt", "echo never\n");
    const std::string path = platform::HostToDos(dir.file(name + ".txt"));
    const std::string shown = platform::ShownText(path);
    platform::ClrScr();
    keys_->type(" ");
    ASSERT_TRUE(run([&] { RunProgram(path, ""); }));
    EXPECT_TRUE(OnScreen("Cannot start ..." + shown.substr(shown.size() - 57))) << screenText();
  }
  // A name too long for the box keeps its end and the box stays on the screen.
  std::string deep = "d" + std::string(90, 'x');
  std::filesystem::create_directories(dir.file(deep));
  dir.write(deep + "/plain.txt", "echo never\n");
  keys_->type(" ");
  ASSERT_TRUE(run([&] { RunProgram(dos(deep + "/plain.txt"), ""); }));
  EXPECT_TRUE(OnScreen("Cannot start ...")) << screenText();
  EXPECT_TRUE(OnScreen("xxx\\plain.txt")) << screenText();
  EXPECT_TRUE(OnScreen("Permission denied")) << screenText();
  for (int row = 1; row <= platform::ScreenRows; ++row)
    EXPECT_EQ(RowText(row).find("Cannot start C:"), std::string::npos) << screenText();
}

TEST_F(ProgramLaunchTest, ArgumentsTooLargeToStartAreLackOfMemory) {
  // The host refuses an argument list this large as it would refuse a
  // program without memory to run in.
  keys_->type(" ");
  ASSERT_TRUE(run([] { RunProgram("C:\\bin\\true", std::string(200000, 'x')); }));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(OnScreen("Not enough memory to run this program"));
}

TEST_F(ProgramLaunchTest, CommandLineBecomesTheArguments) {
  dir.write("args.sh", "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                           dir.file("args.out") + "\n");
  chmod(dir.file("args.sh").c_str(), 0755);
  // The leading blank that RunProgram puts ahead of the command line never
  // turns into an empty argument: an empty command line gives none.
  struct Case {
    std::string commandLine;
    std::string recorded;
  } cases[] = {
      {"", ""},
      {" ", ""},
      {"one", "[one]\n"},
      {"  a.c   b.c ", "[a.c]\n[b.c]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.commandLine + "\"");
    ASSERT_TRUE(run([&] { RunProgram(dos("args.sh"), c.commandLine); }));
    EXPECT_EQ(dir.read("args.out"), dir.path() + "\n" + c.recorded);
    EXPECT_FALSE(OnScreen("File not found"));
  }
  EXPECT_FALSE(watchdog.fired());
}

}  // namespace
