// The switch table: "Switch.Dat" read and written byte for byte, the
// CONFIGURE SWITCHES and SET SWITCHES dialogs, and switchString.
#include "shell/switch_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/settings.h"
#include "shell/tool_menus.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/widgets.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_state.h"

namespace {
using shell::switchString;
using shell::switchTable;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

// A Switch.Dat built by hand: row r's description at byte 41 (r - 1), its
// switch text at 615 + 16 (r - 1), its flag at 855 + (r - 1); a length
// byte, the characters, zeros after them.
class Record {
 public:
  Record() : bytes_(870, '\0') {}
  Record& description(int r, const std::string& text) { return put(41 * (r - 1), 40, text); }
  Record& switchText(int r, const std::string& text) { return put(615 + 16 * (r - 1), 15, text); }
  Record& flag(int r, unsigned char value) {
    bytes_[static_cast<std::size_t>(855 + r - 1)] = static_cast<char>(value);
    return *this;
  }
  Record& byte(std::size_t at, unsigned char value) {
    bytes_[at] = static_cast<char>(value);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  Record& put(int at, std::size_t capacity, const std::string& text) {
    bytes_.replace(static_cast<std::size_t>(at), capacity + 1, capacity + 1, '\0');
    bytes_[static_cast<std::size_t>(at)] = static_cast<char>(text.size());
    bytes_.replace(static_cast<std::size_t>(at + 1), text.size(), text);
    return *this;
  }
  std::string bytes_;
};

// A table with something in every row, flags on in rows 1, 4 and 15 (the
// last one a flag byte of 1 again), cp437 letters in row 2.
Record fullFixture() {
  Record r;
  for (int row = 1; row <= 15; ++row) {
    r.description(row, "Switch row " + std::to_string(row));
    r.switchText(row, "/s" + std::to_string(row) + " ");
  }
  r.description(2, "Gr\x81\xe1""e \x9b\xfb\x01");  // bytes outside 0x20-0x7F are kept
  r.description(3, std::string(40, 'D'));
  r.switchText(3, std::string(15, 'S'));
  r.description(5, "");
  r.switchText(6, "");
  r.flag(1, 1).flag(4, 1).flag(15, 1);
  return r;
}

class SwitchTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    switchTable = shell::SwitchTable{};
    switchString.clear();
  }
  // Run a dialog; false when it read more keys than the script held.
  bool run(void (*dialog)()) { return testing_support::RunUntilScriptEnds(dialog); }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(SwitchTableTest, HandBuiltRecordIsReadAndWrittenBackByteForByte) {
  const std::string fixture = fullFixture().bytes();
  dir.write("Switch.Dat", fixture);
  shell::readSwitchTable();
  EXPECT_EQ(switchTable.description[0], "Switch row 1");
  EXPECT_EQ(switchTable.description[1], "Gr\x81\xe1""e \x9b\xfb\x01");
  EXPECT_EQ(switchTable.description[2], std::string(40, 'D'));
  EXPECT_EQ(switchTable.description[4], "");
  EXPECT_EQ(switchTable.switchText[0], "/s1 ");
  EXPECT_EQ(switchTable.switchText[2], std::string(15, 'S'));
  EXPECT_EQ(switchTable.switchText[5], "");
  EXPECT_EQ(switchTable.switchText[14], "/s15 ");
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(switchTable.enabled[r - 1], r == 1 || r == 4 || r == 15) << r;

  std::filesystem::remove(dir.file("Switch.Dat"));
  ASSERT_TRUE(shell::writeSwitchTable());
  EXPECT_EQ(dir.read("Switch.Dat"), fixture);

  // The same table always gives the same file: leftovers after a string's
  // end and a flag byte other than 1 do not come back.
  dir.write("Switch.Dat", Record(fullFixture()).byte(1 + 12 + 3, 'x').flag(4, 0x80).bytes());
  shell::readSwitchTable();
  EXPECT_TRUE(switchTable.enabled[3]);
  ASSERT_TRUE(shell::writeSwitchTable());
  EXPECT_EQ(dir.read("Switch.Dat"), fixture);
}

TEST_F(SwitchTableTest, MissingOrBadFilesGiveDefinedTables) {
  // Without the file the table is cleared and nothing is written.
  switchTable.description[0] = "left over";
  switchTable.enabled[0] = true;
  shell::loadSettings();
  EXPECT_EQ(switchTable.description[0], "");
  EXPECT_FALSE(switchTable.enabled[0]);
  EXPECT_EQ(switchString, "");
  EXPECT_FALSE(dir.exists("Switch.Dat"));

  // Length bytes above their capacity count as the capacity.
  Record tooLong = fullFixture();
  tooLong.byte(0, 200).byte(615, 16).byte(615 + 16, 255);
  // A short file: rows 1 and 2 whole, row 3's description cut off by the
  // end of the file after 5 of its 40 characters, the rest empty and off.
  const std::string shortFile = fullFixture().bytes().substr(0, 41 * 2 + 6);
  std::string megabyte = fullFixture().bytes();
  megabyte.resize(1 << 20, '\xff');
  std::mt19937 random(4711);
  std::string noise(870, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"empty file", ""},
                        {"short file", shortFile},
                        {"one byte", "\x28"},
                        {"length bytes too large", tooLong.bytes()},
                        {"random bytes", noise},
                        {"one megabyte", megabyte}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switchTable.description[7] = "stale";
    switchTable.enabled[7] = true;
    dir.write("Switch.Dat", c.bytes);
    shell::readSwitchTable();
    // What the file holds of each string and flag, read independently.
    const std::string& b = c.bytes;
    auto expect = [&](std::size_t at, std::size_t capacity) {
      if (at >= b.size()) return std::string();
      std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(b[at]), capacity);
      return b.substr(at + 1, std::min(n, b.size() - at - 1));
    };
    for (std::size_t r = 0; r < 15; ++r) {
      EXPECT_EQ(switchTable.description[r], expect(41 * r, 40)) << r;
      EXPECT_EQ(switchTable.switchText[r], expect(615 + 16 * r, 15)) << r;
      EXPECT_EQ(switchTable.enabled[r], 855 + r < b.size() && b[855 + r] != 0) << r;
    }
  }
  // Spot checks of what the model above says.
  dir.write("Switch.Dat", shortFile);
  shell::readSwitchTable();
  EXPECT_EQ(switchTable.description[2], "DDDDD");
  EXPECT_EQ(switchTable.description[3], "");
  EXPECT_FALSE(switchTable.enabled[0]);
  dir.write("Switch.Dat", tooLong.bytes());
  shell::readSwitchTable();
  EXPECT_EQ(switchTable.description[0].size(), 40u);
  EXPECT_EQ(switchTable.switchText[0].size(), 15u);
  dir.write("Switch.Dat", megabyte);
  shell::readSwitchTable();
  ASSERT_TRUE(shell::writeSwitchTable());
  EXPECT_EQ(dir.read("Switch.Dat"), fullFixture().bytes());

  // A directory in the file's place is no table.
  std::filesystem::remove(dir.file("Switch.Dat"));
  std::filesystem::create_directory(dir.file("Switch.Dat"));
  switchTable.enabled[0] = true;
  shell::readSwitchTable();
  EXPECT_FALSE(switchTable.enabled[0]);
}

TEST_F(SwitchTableTest, LoadingPutsTheStoredSwitchesInForce) {
  dir.write("Switch.Dat", Record()
                              .switchText(2, "-O2 ")
                              .switchText(3, "-x")
                              .switchText(5, "-g")
                              .flag(2, 1)
                              .flag(5, 7)
                              .bytes());
  dir.write("tea.cnf", "main.c\r\n");
  shell::loadSettings();
  EXPECT_EQ(switchString, "-O2 -g");
  EXPECT_EQ(shell::mainCompileCommand(), "-O2 -g main.c     ");
}

// Toggles in SET SWITCHES and the switchString they give.
TEST_F(SwitchTableTest, SwitchStringFromTheMarks) {
  struct Case {
    const char* name;
    std::vector<int> toggled;  // rows, in the order Space is pressed on them
    uint8_t exitKey;           // F3 or 0 for Esc
    std::string expected;
  };
  const Case cases[] = {
      {"row 2's text ends in a blank, row 5's follows it", {2, 5}, keys::F3, "-a -b"},
      {"texts without blanks run together", {5, 6}, keys::F3, "-b-c"},
      {"a row on with an empty text adds nothing", {4, 6}, keys::F3, "-c"},
      {"a row without description is used when on", {2, 9}, keys::F3, "-a /unused"},
      {"row order, not toggle order", {9, 5, 2}, keys::F3, "-a -b/unused"},
      {"a second Space turns a row off again", {2, 5, 2}, keys::F3, "-b"},
      {"Esc after a toggle: on for the run", {3}, 0, "-d"},
  };
  const std::string stored = Record()
                                 .description(2, "Space after")
                                 .switchText(2, "-a ")
                                 .description(3, "Three")
                                 .switchText(3, "-d")
                                 .description(4, "Empty text")
                                 .description(5, "Plain")
                                 .switchText(5, "-b")
                                 .description(6, "Plain too")
                                 .switchText(6, "-c")
                                 .switchText(9, "/unused")
                                 .bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("Switch.Dat", stored);
    shell::loadSettings();
    ASSERT_EQ(switchString, "");
    int at = 1;
    for (int row : c.toggled) {
      for (; at < row; ++at) keys_->press(keys::Down);
      for (; at > row; --at) keys_->press(keys::Up);
      keys_->type(" ");
    }
    if (c.exitKey) keys_->press(c.exitKey);
    else keys_->key(keys::Esc);
    ASSERT_TRUE(run(shell::setSwitches));
    EXPECT_EQ(switchString, c.expected);
    if (c.exitKey) {
      // Saved: read back, the same switches are on.
      shell::loadSettings();
      EXPECT_EQ(switchString, c.expected);
    } else {
      EXPECT_TRUE(switchTable.enabled[2]);
      EXPECT_EQ(dir.read("Switch.Dat"), stored);
    }
  }
}

TEST_F(SwitchTableTest, ConfigureSwitchesMovesInRowsAndColumns) {
  // Left and Right between the pair of a row, Down on row 15 back to row 1
  // of the same column, Up on row 1 to row 15, Enter from a description to
  // its switch text and on to the next row's description.
  keys_->type("a").press(keys::Right).type("b").press(keys::Left).type("c");
  keys_->press(keys::Up).type("d").press(keys::Down).type("e");
  keys_->press(keys::Right).press(keys::Up).type("f").press(keys::Down).type("g");
  // Enter: row 1's switch text, row 2's description, row 2's switch text.
  keys_->key(keys::Enter).type("h").key(keys::Enter).type("i");
  keys_->press(keys::End).type("j").key(keys::Enter).type("k").press(keys::F3);
  ASSERT_TRUE(run(shell::configureSwitches));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_EQ(switchTable.description[0], "keca");  // typing goes in front: the cursor starts at 1
  EXPECT_EQ(switchTable.switchText[0], "gb");
  EXPECT_EQ(switchTable.description[14], "d");
  EXPECT_EQ(switchTable.switchText[14], "jf");
  EXPECT_EQ(switchTable.description[1], "h");
  EXPECT_EQ(switchTable.switchText[1], "i");
  EXPECT_EQ(switchString, "");  // no row is on
  // F3 saved the table.
  const std::string saved = dir.read("Switch.Dat");
  ASSERT_EQ(saved.size(), 870u);
  EXPECT_EQ(saved.substr(0, 5), "\x04keca");
  EXPECT_EQ(saved.substr(615 + 16, 2), "\x01i");

  // Esc keeps the typed values in memory only.
  keys_->type("z").key(keys::Esc);
  ASSERT_TRUE(run(shell::configureSwitches));
  EXPECT_EQ(switchTable.description[0], "zkeca");
  EXPECT_EQ(dir.read("Switch.Dat"), saved);
}

TEST_F(SwitchTableTest, ConfigureSwitchesPutsChangedTextsOfRowsThatAreOnInForce) {
  // Row 1 on with "-O2 ", row 2 off: the changed texts count from the next
  // compile, whether the dialog was left with F3 or with Esc.
  switchTable.switchText[0] = "-O2 ";
  switchTable.enabled[0] = true;
  switchTable.switchText[1] = "-g ";
  switchString = "-O2 ";
  keys_->press(keys::Right).press(keys::Del).press(keys::Del).press(keys::Del).type("-O3");
  keys_->press(keys::Down).type("-c ").key(keys::Esc);
  ASSERT_TRUE(run(shell::configureSwitches));
  EXPECT_EQ(switchTable.switchText[0], "-O3 ");
  EXPECT_EQ(switchString, "-O3 ");
  EXPECT_FALSE(dir.exists("Switch.Dat"));
}

TEST_F(SwitchTableTest, FailedSaveIsReportedAndKeepsTheOldFileAndMemory) {
  // A save that cannot finish (a file-size limit, which binds root too)
  // leaves the old file as it was.
  const std::string old = Record().description(1, "old").bytes().substr(0, 100);
  dir.write("Switch.Dat", old);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = 200;
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  shell::readSwitchTable();
  keys_->type("new ").press(keys::F3).type("x");  // the key that closes the error box
  bool ended = run(shell::configureSwitches);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(ended);
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(keys_->wasShown("Cannot save Switch.Dat"));
  EXPECT_TRUE(keys_->wasShown(std::strerror(EFBIG)));
  EXPECT_EQ(dir.read("Switch.Dat"), old);
  EXPECT_EQ(switchTable.description[0], "new old");

  // The name is a directory: both dialogs say so and keep their values.
  std::filesystem::remove(dir.file("Switch.Dat"));
  std::filesystem::create_directory(dir.file("Switch.Dat"));
  keys_->shots.clear();
  keys_->type(" ").press(keys::F3).type("x");
  ASSERT_TRUE(run(shell::setSwitches));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(keys_->wasShown("Cannot save Switch.Dat"));
  EXPECT_TRUE(keys_->wasShown("Is a directory"));
  EXPECT_TRUE(switchTable.enabled[0]);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Switch.Dat")));
  keys_->shots.clear();
  keys_->type("more ").press(keys::F3).type("x");
  ASSERT_TRUE(run(shell::configureSwitches));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(keys_->wasShown("Is a directory"));
  EXPECT_EQ(switchTable.description[0], "more new old");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Switch.Dat")));

  // A save that works shows no box.
  std::filesystem::remove(dir.file("Switch.Dat"));
  keys_->shots.clear();
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::setSwitches));
  EXPECT_FALSE(keys_->wasShown("ERROR"));
  EXPECT_EQ(dir.read("Switch.Dat").size(), 870u);
}

// Distinct colours, so that every colour checked below tells its element.
void distinctColours() {
  using toolkit::colors;
  colors.mainForeground = 15;
  colors.mainBackground = 1;
  colors.mainHighlight = 14;
  colors.mainBorder = 11;
  colors.menuDisable = 8;
  colors.dataForeground = 0;
  colors.dataBackground = 7;
}

TEST_F(SwitchTableTest, ConfigureSwitchesScreen) {
  using toolkit::colors;
  distinctColours();
  switchTable.description[0] = "Warnings \x82";
  switchTable.switchText[0] = "-Wall";
  switchTable.switchText[14] = std::string(15, 's');
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::configureSwitches));

  EXPECT_EQ(platform::CellChar(6, 2), toolkit::BorderChar(toolkit::topLeft));
  EXPECT_EQ(platform::CellChar(75, 23), toolkit::BorderChar(toolkit::bottomRight));
  EXPECT_EQ(AttrAt(6, 10), Attr(colors.mainBorder, colors.mainBackground));
  EXPECT_EQ(AttrAt(76, 3), Attr(colors.shadowForeground, colors.shadowBackground));
  const uint8_t highlight = Attr(colors.mainHighlight, colors.mainBackground);
  const uint8_t plain = Attr(colors.mainForeground, colors.mainBackground);
  const uint8_t data = Attr(colors.dataForeground, colors.dataBackground);
  const uint8_t fill = Attr(colors.mainBorder, colors.mainBackground);  // the box's blanks
  const std::string line(1, static_cast<char>(toolkit::BorderChar(toolkit::horizontal)));
  EXPECT_EQ(RowText(2, 29, 52), line + "< CONFIGURE SWITCHES >" + line);
  EXPECT_EQ(AttrAt(30, 2), highlight);
  EXPECT_EQ(RowText(4, 7, 74),
            "    Switch Desciption" + std::string(25, ' ') + "Switch Characters     ");
  EXPECT_EQ(AttrAt(11, 4), plain);
  EXPECT_EQ(AttrAt(53, 4), plain);
  EXPECT_EQ(RowText(22, 27, 53), "F3 to save      ESC to Exit");
  EXPECT_EQ(AttrAt(27, 22), highlight);
  EXPECT_EQ(RowText(3, 7, 74), std::string(68, ' '));
  EXPECT_EQ(RowText(20, 7, 74), std::string(68, ' '));
  for (int r = 1; r <= 15; ++r) {
    SCOPED_TRACE(r);
    int row = 4 + r;
    std::string number = std::to_string(r);
    EXPECT_EQ(RowText(row, 7, 10), std::string(4 - number.size(), ' ') + number);
    EXPECT_EQ(AttrAt(10, row), highlight);
    // Description field at columns 11-50, switch text at 53-67.
    EXPECT_EQ(AttrAt(11, row), data);
    EXPECT_EQ(AttrAt(50, row), data);
    EXPECT_EQ(AttrAt(51, row), fill);
    EXPECT_EQ(AttrAt(52, row), fill);
    EXPECT_EQ(AttrAt(53, row), data);
    EXPECT_EQ(AttrAt(67, row), data);
    EXPECT_EQ(AttrAt(68, row), fill);
  }
  EXPECT_EQ(RowText(5, 11, 20), "Warnings \x82");
  EXPECT_EQ(RowText(5, 53, 57), "-Wall");
  EXPECT_EQ(RowText(19, 53, 67), std::string(15, 's'));
}

TEST_F(SwitchTableTest, SetSwitchesScreen) {
  using toolkit::colors;
  distinctColours();
  switchTable.description[0] = "Warnings";
  switchTable.enabled[0] = true;
  switchTable.description[2] = std::string(39, 'w') + "\xe1";
  switchTable.switchText[3] = "-n";  // row 4: no description
  switchTable.enabled[3] = true;
  keys_->press(keys::Down).press(keys::Down).type(" ").key(keys::Esc);
  ASSERT_TRUE(run(shell::setSwitches));

  EXPECT_EQ(platform::CellChar(16, 3), toolkit::BorderChar(toolkit::topLeft));
  EXPECT_EQ(platform::CellChar(65, 23), toolkit::BorderChar(toolkit::bottomRight));
  EXPECT_EQ(AttrAt(65, 12), Attr(colors.mainBorder, colors.mainBackground));
  EXPECT_EQ(AttrAt(66, 4), Attr(colors.shadowForeground, colors.shadowBackground));
  const uint8_t highlight = Attr(colors.mainHighlight, colors.mainBackground);
  const uint8_t plain = Attr(colors.mainForeground, colors.mainBackground);
  const uint8_t disabled = Attr(colors.menuDisable, colors.mainBackground);
  const uint8_t data = Attr(colors.dataForeground, colors.dataBackground);
  const std::string line(1, static_cast<char>(toolkit::BorderChar(toolkit::horizontal)));
  EXPECT_EQ(RowText(3, 32, 49), line + "< SET SWITCHES >" + line);
  EXPECT_EQ(AttrAt(33, 3), highlight);
  EXPECT_EQ(RowText(4, 17, 64), std::string(15, ' ') + "Switch Desciption" + std::string(16, ' '));
  EXPECT_EQ(AttrAt(32, 4), highlight);
  EXPECT_EQ(RowText(20, 17, 64), std::string(48, ' '));
  EXPECT_EQ(RowText(21, 29, 51), "<SPACE> - Toggle switch");
  EXPECT_EQ(AttrAt(29, 21), highlight);
  EXPECT_EQ(RowText(22, 28, 52), "F3 - Save      ESC - Exit");
  EXPECT_EQ(AttrAt(28, 22), highlight);

  EXPECT_EQ(RowText(5, 17, 28), " \xfb  Warnings");
  EXPECT_EQ(AttrAt(17, 5), plain);
  EXPECT_EQ(AttrAt(21, 5), plain);
  EXPECT_EQ(RowText(6, 17, 35), "        ( Not used)");
  EXPECT_EQ(AttrAt(25, 6), disabled);
  EXPECT_EQ(AttrAt(19, 6), disabled);
  EXPECT_EQ(RowText(7, 17, 60), " \xfb  " + std::string(39, 'w') + "\xe1");  // toggled on
  EXPECT_EQ(RowText(8, 17, 35), " \xfb      ( Not used)");
  for (int row = 5; row <= 19; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(AttrAt(18, row), data);  // the check-mark field
    EXPECT_EQ(AttrAt(21, row), row == 5 || row == 7 ? plain : disabled);
  }
  EXPECT_EQ(AttrAt(60, 7), plain);
  EXPECT_EQ(platform::CellChar(18, 6), ' ');
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
}

}  // namespace
