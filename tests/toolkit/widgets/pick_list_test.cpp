#include "toolkit/widgets/pick_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "support/screen_recorder.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::RowText;
using testing_support::Snapshot;

constexpr int X = 10;  // box position used by the scenarios
constexpr int Y = 2;

// The 30 inner cells of inner row r of the box at (X, Y).
std::string innerRow(int r) { return RowText(Y + r, X + 1, X + 30); }

uint8_t attr(int fg, int bg) { return MakeAttr(fg, bg); }

// The inner rows (1-based) whose cells carry the selection bar colours.
std::vector<int> barRows(int visible) {
  std::vector<int> rows;
  for (int r = 1; r <= visible; ++r) {
    bool bar = true;
    for (int c = X + 1; c <= X + 30; ++c)
      bar = bar && platform::CellAttr(c, Y + r) ==
                       attr(colors.selectBarForeground, colors.selectBarBackground);
    if (bar) rows.push_back(r);
  }
  return rows;
}

// The text a row shows for a short name and its size text.
std::string rowFor(const std::string& name, const std::string& size) {
  return " " + name + std::string(30 - 1 - name.size() - size.size(), ' ') + size;
}

class PickList : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &platform::UseHeadless();
    InitToolkit();
    StartScreen();
  }

  // The temporary directory in DOS form, with its trailing backslash.
  std::string dosDir() const { return platform::HostToDos(dir_.path()) + "\\"; }
  void makeDir(const std::string& name) const { ::mkdir(dir_.file(name).c_str(), 0755); }

  testing_support::TempDir dir_;
  platform::HeadlessBackend* keys_ = nullptr;
};

// k with leading zeros to the given width.
std::string padded(int k, std::size_t width) {
  std::string digits = std::to_string(k);
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

std::string numbered(int k) { return "F" + padded(k, 3) + ".TXT"; }

// Files F001.TXT .. Fnnn.TXT; entry k of a "F*" listing is Fk, k bytes long.
void makeNumberedFiles(const testing_support::TempDir& dir, int count) {
  for (int k = 1; k <= count; ++k) dir.write(numbered(k), std::string(static_cast<std::size_t>(k), 'x'));
}

// --- sorting -------------------------------------------------------------

void loadNames(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    FileList[i + 1].name = names[i];
    FileList[i + 1].size = static_cast<int64_t>(i) * 1000;
  }
}

std::vector<std::string> listedNames(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back(FileList[i].name.str());
  return names;
}

TEST(SortFileList, OrdersNamesByTheirBytes) {
  struct Case {
    std::vector<std::string> input, sorted;
  };
  const Case cases[] = {
      {{}, {}},
      {{"ONE"}, {"ONE"}},
      {{".\\", "..\\"}, {"..\\", ".\\"}},
      // "." (0x2E) sorts before "\" (0x5C): the file comes before the directory.
      {{"A\\", "A.TXT"}, {"A.TXT", "A\\"}},
      {{"AB", "A"}, {"A", "AB"}},
      {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
      {{"\xE9t\xE9", "z", "~"}, {"z", "~", "\xE9t\xE9"}},
      {{"SUB\\", "zeta", ".\\", "MAIN.C", "..\\", "!x", "MAIN.H", "MAIN\\"},
       {"!x", "..\\", ".\\", "MAIN.C", "MAIN.H", "MAIN\\", "SUB\\", "zeta"}},
  };
  for (const Case& c : cases) {
    loadNames(c.input);
    SortFileList(static_cast<int>(c.input.size()));
    EXPECT_EQ(listedNames(static_cast<int>(c.input.size())), c.sorted);
  }
}

TEST(SortFileList, SizesMoveWithTheirNamesAndTheRestIsUntouched) {
  loadNames({"C", "A", "B", "UNSORTED"});
  SortFileList(3);
  EXPECT_EQ(listedNames(4), (std::vector<std::string>{"A", "B", "C", "UNSORTED"}));
  EXPECT_EQ(FileList[1].size, 1000);
  EXPECT_EQ(FileList[2].size, 2000);
  EXPECT_EQ(FileList[3].size, 0);
}

TEST(SortFileList, SortsEveryPermutationSizeUpToAFullTable) {
  std::mt19937 random(7);
  for (int n : {2, 3, 5, 18, 19, 20, 37, 64, 101, 500}) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("N" + std::to_string(random() % 100000) + "." + std::to_string(i));
    loadNames(names);
    SortFileList(n);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listedNames(n), names) << n << " names";
  }
}

// --- entries from search results ------------------------------------------

TEST(MakeFileEntry, MarksOnlyPlainDirectories) {
  struct Case {
    const char* name;
    uint8_t attr;
    const char* listed;
  };
  const Case cases[] = {
      {"SUB", 0x10, "SUB\\"},  {"SUB", 0x12, "SUB"},   {"SUB", 0x11, "SUB"},
      {"SUB", 0x30, "SUB"},    {"..", 0x10, "..\\"},   {"F.TXT", 0x20, "F.TXT"},
      {"RO.TXT", 0x21, "RO.TXT"},
  };
  for (const Case& c : cases) {
    platform::SearchRec rec{c.name, c.attr, 4096, c.name};
    FileEntry entry = MakeFileEntry(rec);
    EXPECT_EQ(entry.name.str(), c.listed) << c.name << " attr " << int(c.attr);
    EXPECT_EQ(entry.size, 4096);
  }
}

TEST(MakeFileEntry, KeepsLongNamesWholeAndSizesWide) {
  std::string longest(255, 'd');
  FileEntry dirEntry = MakeFileEntry({longest, 0x10, 0, longest});
  EXPECT_EQ(dirEntry.name.str(), longest + "\\");
  FileEntry big = MakeFileEntry({"DISK.IMG", 0x20, int64_t{5} << 32, "DISK.IMG"});
  EXPECT_EQ(big.size, int64_t{5} << 32);
}

// A hidden directory is stored without the mark, so its row shows the size
// and not "<DIR>".
TEST_F(PickList, ARowOfAHiddenDirectoryShowsItsSize) {
  FileList[1] = MakeFileEntry({"HID", 0x12, 4096, "HID"});
  FileList[2] = MakeFileEntry({"SUB", 0x10, 4096, "SUB"});
  OpenMenuWindow(X, Y, 32, 4, true, true, 1);
  DrawFileListRows(0, 3);
  EXPECT_EQ(innerRow(1), rowFor("HID", "4096"));
  EXPECT_EQ(innerRow(2), rowFor("SUB\\", "<DIR>       "));
}

// --- box sizes and the key loop -------------------------------------------

struct SizeCase {
  int files;
  int boxHeight;
  std::vector<uint8_t> keys;  // extended codes
  int index, row, firstShown;
};

TEST_F(PickList, BoxHeightAndKeysFollowTheNumberOfEntries) {
  const SizeCase cases[] = {
      {1, 3, {keys::Up, keys::Down, keys::Home, keys::End, keys::PgUp, keys::PgDn}, 1, 1, 1},
      {18, 20, {keys::PgDn}, 1, 1, 1},
      {18, 20, {keys::End, keys::PgUp}, 18, 18, 1},
      {18, 20, {keys::End, keys::Down, keys::Home}, 1, 1, 1},
      {19, 21, {keys::PgDn}, 19, 19, 1},
      {20, 21, {keys::PgDn}, 20, 19, 2},
      {20, 21, std::vector<uint8_t>(19, keys::Down), 20, 19, 2},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " entries, case for index " + std::to_string(c.index));
    testing_support::TempDir local;
    makeNumberedFiles(local, c.files);
    platform::SetVideoMode(platform::ColorMode);
    for (uint8_t k : c.keys) keys_->press(k);
    keys_->key(keys::Enter);
    PickFile(X, Y, "F*", ".*", false, "Pick");

    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(pickIndex, c.index);
    EXPECT_EQ(lastChoiceText.str(), numbered(c.index));
    EXPECT_EQ(platform::CellChar(X, Y + c.boxHeight - 1), BorderChar(bottomLeft));
    EXPECT_EQ(platform::CellChar(X + 31, Y + c.boxHeight - 1), BorderChar(bottomRight));
    const int visible = c.boxHeight - 2;
    EXPECT_EQ(barRows(visible), std::vector<int>{c.row});
    EXPECT_EQ(innerRow(1), rowFor(numbered(c.firstShown), std::to_string(c.firstShown)));
  }
}

struct PageCase {
  const char* what;
  std::vector<uint8_t> keys;  // extended codes; 'x' stands for an ordinary key
  int index, row, firstShown;
};

std::vector<uint8_t> repeat(uint8_t key, int times, std::vector<uint8_t> then = {}) {
  std::vector<uint8_t> v(static_cast<std::size_t>(times), key);
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

TEST_F(PickList, PagesThroughAHundredEntries) {
  makeNumberedFiles(dir_, 100);
  const PageCase cases[] = {
      {"PgDn on 1 shows 20..38", {keys::PgDn}, 20, 1, 20},
      {"PgDn on 64 jumps to the end", repeat(keys::Down, 63, {keys::PgDn}), 100, 19, 82},
      {"PgUp on 39 (row 19) shows 2..20", repeat(keys::Down, 38, {keys::PgUp}), 20, 19, 2},
      {"PgUp on 38 jumps to 1", repeat(keys::Down, 37, {keys::PgUp}), 1, 1, 1},
      {"PgDn four times", repeat(keys::PgDn, 4), 77, 1, 77},
      {"PgDn five times reaches the end", repeat(keys::PgDn, 5), 100, 19, 82},
      {"Down on row 19 scrolls by one", repeat(keys::Down, 19), 20, 19, 2},
      {"PgUp from the end keeps the row", {keys::End, keys::PgUp, keys::Up}, 80, 18, 63},
      {"Up on the first entry stays", {keys::Up}, 1, 1, 1},
      {"Down on the last entry stays", {keys::End, keys::Down}, 100, 19, 82},
      {"Home after End", {keys::End, keys::Home}, 1, 1, 1},
      {"other keys change nothing", {keys::Down, 'x', keys::F2, keys::Ins}, 2, 2, 1},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint8_t k : c.keys) {
      if (k == 'x')
        keys_->key('x');
      else
        keys_->press(k);
    }
    keys_->key(keys::Enter);
    PickFile(X, Y, "F*", ".*", false, "");
    EXPECT_EQ(pickIndex, c.index);
    EXPECT_EQ(barRows(19), std::vector<int>{c.row});
    EXPECT_EQ(innerRow(1), rowFor(numbered(c.firstShown), std::to_string(c.firstShown)));
    EXPECT_EQ(innerRow(19),
              rowFor(numbered(c.firstShown + 18), std::to_string(c.firstShown + 18)));
    EXPECT_EQ(keys_->keysLeft(), 0u);
  }
}

TEST_F(PickList, EndThenUpPastTheTopOfThePageScrollsByOne) {
  makeNumberedFiles(dir_, 100);
  // End shows 82..100 with 100 on row 19; 19 Ups reach 81 on row 1.
  for (int i = 0; i < 19; ++i) keys_->press(keys::Up);
  keys_->press(keys::End).press(keys::PgUp);  // 100 > 38: 81 on row 19
  for (int i = 0; i < 18; ++i) keys_->press(keys::Up);  // 63 on row 1
  keys_->press(keys::Up).key(keys::Enter);              // 62 on row 1, page from 62
  PickFile(X, Y, "F*", ".*", false, "");
  EXPECT_EQ(pickIndex, 62);
  EXPECT_EQ(barRows(19), std::vector<int>{1});
  EXPECT_EQ(innerRow(1), rowFor(numbered(62), "62"));
}

TEST_F(PickList, TitleAndColoursOfTheBox) {
  makeNumberedFiles(dir_, 3);
  keys_->press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "F*", ".*", false, "Delete");
  EXPECT_EQ(RowText(Y, X + 13, X + 18), "Delete");
  EXPECT_EQ(platform::CellAttr(X + 13, Y), attr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(platform::CellAttr(X + 1, Y + 1), attr(colors.menuForeground, colors.menuBackground));
  EXPECT_EQ(platform::CellAttr(X + 30, Y + 2),
            attr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(platform::CellAttr(X + 1, Y + 3), attr(colors.menuForeground, colors.menuBackground));
  EXPECT_EQ(platform::CellAttr(X + 31, Y + 2), attr(colors.menuBorder, colors.menuBackground));
  // The bottom frame shows the directory, centred, in the highlight colour.
  std::string path = dosDir();
  int start = X + 1 + (30 - static_cast<int>(path.size())) / 2;
  EXPECT_EQ(RowText(Y + 4, start, start + static_cast<int>(path.size()) - 1), path);
  EXPECT_EQ(platform::CellAttr(start, Y + 4), attr(colors.menuHighlight, colors.menuBackground));
}

TEST_F(PickList, ALongTitleIsCutToTheBoxKeepingItsEnd) {
  makeNumberedFiles(dir_, 1);
  keys_->key(keys::Esc);
  PickFile(X, Y, "F*", ".*", false, "Options for C:\\" + std::string(60, 'q') + "\\tool.exe");
  EXPECT_EQ(RowText(Y, X + 1, X + 30), "..." + std::string(18, 'q') + "\\tool.exe");
  EXPECT_EQ(platform::CellChar(X + 31, Y), BorderChar(topRight));
}

// --- directories -----------------------------------------------------------

TEST_F(PickList, ListsParentAndSelfFirstAndWalksDownAndUp) {
  dir_.write("B.TXT", "12345");
  dir_.write("SUB.TXT", "");
  makeDir("SUB");
  dir_.write("SUB/A.TXT", "abc");

  // Top level: ..\ .\ B.TXT SUB.TXT SUB\ ; Down 4 and Enter steps into SUB.
  // There: ..\ .\ A.TXT ; Enter on ..\ goes back up; Down 2 chooses B.TXT.
  keys_->press(keys::Down).press(keys::Down).press(keys::Down).press(keys::Down).key(keys::Enter);
  keys_->key(keys::Enter);
  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "*", ".*", false, "");

  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(pickDirectory.str(), dosDir());
  EXPECT_EQ(FileList[pickIndex].name.str(), "B.TXT");
  EXPECT_EQ(innerRow(1), rowFor("..\\", "<DIR>       "));
  EXPECT_EQ(innerRow(2), rowFor(".\\", "<DIR>       "));
  EXPECT_EQ(innerRow(3), rowFor("B.TXT", "5"));
  EXPECT_EQ(innerRow(4), rowFor("SUB.TXT", "0"));
  EXPECT_EQ(innerRow(5), rowFor("SUB\\", "<DIR>       "));
  EXPECT_NE(RowText(Y + 6, 1, 80).find(dosDir()), std::string::npos);
}

TEST_F(PickList, ASubDirectoryShowsItsPathAndAShorterBoxLeavesNothingBehind) {
  dir_.write("B.TXT", "");
  dir_.write("C.TXT", "");
  makeDir("SUB");
  dir_.write("SUB/A.TXT", "abc");
  const std::string before = Snapshot();

  // ..\ .\ B.TXT C.TXT SUB\  then in SUB: ..\ .\ A.TXT
  for (int i = 0; i < 4; ++i) keys_->press(keys::Down);
  keys_->key(keys::Enter).press(keys::Down).press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "*", ".*", false, "");

  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(pickDirectory.str(), dosDir() + "SUB\\");
  EXPECT_EQ(FileList[pickIndex].name.str(), "A.TXT");
  EXPECT_EQ(innerRow(3), rowFor("A.TXT", "3"));
  EXPECT_NE(RowText(Y + 4, X + 1, X + 30).find(CutFromLeft(dosDir() + "SUB\\", 30)),
            std::string::npos);
  // Rows 7 and 8 held the first level's box; they are as before the pick
  // (row 6 is the new box's shadow).
  const std::string after = Snapshot();
  for (int row : {Y + 6, Y + 7})
    EXPECT_EQ(after.substr(static_cast<std::size_t>((row - 1) * 160), 160),
              before.substr(static_cast<std::size_t>((row - 1) * 160), 160))
        << "row " << row;
  // Slot 1 still holds the screen from before the pick.
  RestoreScreen(1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PickList, ChoosingTheSelfEntryListsTheSameDirectoryAgain) {
  dir_.write("A.TXT", "");
  keys_->press(keys::Down).key(keys::Enter);  // the self entry
  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "*", ".*", false, "");
  EXPECT_EQ(pickDirectory.str(), dosDir());
  EXPECT_EQ(FileList[pickIndex].name.str(), "A.TXT");
  EXPECT_NE(RowText(Y + 4, 1, 80).find(dosDir()), std::string::npos);
}

TEST_F(PickList, OnlyMatchingEntriesAreListed) {
  dir_.write("A.COM", "");
  dir_.write("B.EXE", "");
  makeDir("TOOLS.COM");
  makeDir("OTHER");
  keys_->key(keys::Esc);
  PickFile(X, Y, "*", ".COM", false, "");
  EXPECT_EQ(listedNames(3), (std::vector<std::string>{"A.COM", "TOOLS.COM\\", ""}));
}

TEST_F(PickList, ChangeDirectoryMovesToTheChosenFilesDirectory) {
  makeDir("SUB");
  dir_.write("SUB/A.TXT", "");
  const std::string start = platform::GetCurrentDir();

  keys_->key(keys::Esc);
  PickFile(X, Y, "*", ".*", true, "");
  EXPECT_EQ(platform::GetCurrentDir(), start) << "a cancel changes nothing";

  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);  // SUB\ (after ..\ .\ )
  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);  // A.TXT
  PickFile(X, Y, "*", ".*", false, "");
  EXPECT_EQ(platform::GetCurrentDir(), start) << "not asked to change";

  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);
  keys_->press(keys::Down).press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "*", ".*", true, "");
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(platform::GetCurrentDir(), dosDir() + "SUB");
}

// Sorted entries of a directory as the pick list stores them.
std::vector<std::string> sortedListing(const std::string& dosDirectory) {
  std::vector<std::string> names;
  platform::DirSearch search;
  platform::SearchRec rec;
  if (search.findFirst(dosDirectory + "*.*", platform::AttrAnyFile, rec) != 0) return names;
  do names.push_back(MakeFileEntry(rec).name.str());
  while (search.findNext(rec) == 0);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PickList, AFileChosenInTheRootMakesTheRootCurrent) {
  // Start one level below the root and go up through "..\".
  ASSERT_EQ(platform::ChangeDir("C:\\usr"), 0);
  std::vector<std::string> usr = sortedListing("C:\\usr\\");
  std::vector<std::string> root = sortedListing("C:\\");
  auto parent = std::find(usr.begin(), usr.end(), "..\\");
  auto file = std::find_if(root.begin(), root.end(),
                           [](const std::string& n) { return n.find('\\') == std::string::npos; });
  ASSERT_NE(parent, usr.end());
  if (file == root.end()) GTEST_SKIP() << "no file in the root to choose";
  ASSERT_LE(usr.size(), 500u);
  ASSERT_LE(root.size(), 500u);

  for (auto i = usr.begin(); i != parent; ++i) keys_->press(keys::Down);
  keys_->key(keys::Enter);
  for (auto i = root.begin(); i != file; ++i) keys_->press(keys::Down);
  keys_->key(keys::Enter);
  PickFile(X, Y, "*", ".*", true, "");

  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(pickDirectory.str(), "C:\\");
  EXPECT_EQ(FileList[pickIndex].name.str(), *file);
  EXPECT_EQ(platform::GetCurrentDir(), "C:\\");
  // The fixture's directory puts the process's current directory back.
}

// --- cancelling and failing --------------------------------------------------

TEST_F(PickList, EscCancelsAtAnyLevel) {
  makeDir("SUB");
  dir_.write("SUB/A.TXT", "");
  dir_.write("B.TXT", "");
  const std::string start = platform::GetCurrentDir();

  keys_->press(keys::Down).key(keys::Esc);
  PickFile(X, Y, "*", ".*", true, "");
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(pickIndex, 1);

  // ..\ .\ B.TXT SUB\ : into SUB, then Esc there.
  keys_->press(keys::End).key(keys::Enter).press(keys::Down).press(keys::Down).key(keys::Esc);
  PickFile(X, Y, "*", ".*", true, "");
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(pickIndex, 1);
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_EQ(platform::GetCurrentDir(), start);
}

TEST_F(PickList, NothingMatchingDrawsNothing) {
  dir_.write("A.TXT", "");
  escapePressed = false;
  pickIndex = 7;
  const std::string before = Snapshot();
  PickFile(X, Y, "NONE", ".XYZ", true, "Title");  // no key is read
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(pickIndex, 1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PickList, AnEmptySubDirectoryLevelLeavesThePreviousBox) {
  makeDir("EMPTY.DIR");  // matches "*.DIR" but holds nothing that does
  keys_->key(keys::Enter);
  PickFile(X, Y, "*", ".DIR", false, "");
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(pickIndex, 1);
  EXPECT_EQ(innerRow(1), rowFor("EMPTY.DIR\\", "<DIR>       "));
}

// --- long names, long paths, large directories ------------------------------

TEST_F(PickList, LongNamesAreCutBeforeTheSizeColumn) {
  const std::string longFile = "a_file_name_much_longer_than_its_row.txt";  // 40
  const std::string longDir = "a_directory_with_a_long_name";              // 28
  dir_.write(longFile, "12345");
  makeDir(longDir);
  // ..\ .\ a_directory...\ a_file...
  keys_->press(keys::End).key(keys::Enter);
  PickFile(X, Y, "a*", ".*", false, "");

  EXPECT_EQ(innerRow(1), " " + longDir.substr(0, 14) + "~\\ <DIR>       ");
  EXPECT_EQ(innerRow(2), " " + longFile.substr(0, 26) + "~ 5");
  EXPECT_EQ(platform::CellChar(X + 31, Y + 1), BorderChar(vertical));
  EXPECT_EQ(platform::CellChar(X + 31, Y + 2), BorderChar(vertical));
  // The choice keeps the whole name.
  EXPECT_EQ(FileList[pickIndex].name.str(), longFile);
  EXPECT_EQ(lastChoiceText.str(), longFile);
}

// A directory longer than the 30 inner columns, 40 or 200 characters,
// shows "..." and its end inside the bottom frame's corners; no cell
// outside the box changes.
TEST_F(PickList, ALongPathIsCutInsideTheBottomFrame) {
  std::string rel = std::string(40, 'd');
  makeDir(rel);
  dir_.write(rel + "/z.txt", "");
  rel += "/" + std::string(100, 'e');
  makeDir(rel);
  rel += "/" + std::string(60, 'f');
  makeDir(rel);
  dir_.write(rel + "/z.txt", "");
  for (int depth : {1, 3}) {
    SCOPED_TRACE(depth);
    std::string at = rel;
    for (int up = 3; up > depth; --up) at = at.substr(0, at.rfind('/'));
    ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir_.file(at))), 0);
    const std::string shown = platform::HostToDos(dir_.file(at)) + "\\";
    ASSERT_GE(shown.size(), depth == 3 ? 200u : 40u);
    const std::string before = Snapshot();
    keys_->press(keys::End).key(keys::Enter);  // z.txt, the last name
    PickFile(X, Y, "*", ".*", false, "");
    ASSERT_FALSE(escapePressed);
    ASSERT_EQ(pickDirectory.str(), shown);
    const int bottom = Y + (depth == 1 ? 4 : 3) + 1;  // ..\ .\ (eee\) z.txt
    EXPECT_EQ(RowText(bottom, X + 1, X + 30), "..." + shown.substr(shown.size() - 27));
    EXPECT_EQ(platform::CellChar(X, bottom), BorderChar(bottomLeft));
    EXPECT_EQ(platform::CellChar(X + 31, bottom), BorderChar(bottomRight));
    EXPECT_EQ(platform::CellAttr(X + 1, bottom), attr(colors.menuHighlight, colors.menuBackground));
    // The box, and its shadow two columns to the right and one row below.
    EXPECT_TRUE(testing_support::UnchangedOutside(before, X, Y, X + 33, bottom + 1));
  }
}

TEST_F(PickList, KeepsTheFirstFiveHundredNamesOfALargerDirectory) {
  // More than twice the table, so that the listing is trimmed while it is read.
  for (int k = 1099; k >= 0; --k) dir_.write("N" + padded(k, 4) + ".TXT", "");
  keys_->press(keys::End).key(keys::Enter);
  PickFile(X, Y, "*", ".*", false, "");
  // The parent and self entries and N0000..N0497: the first 500 in name order.
  EXPECT_EQ(pickIndex, 500);
  EXPECT_EQ(FileList[1].name.str(), "..\\");
  EXPECT_EQ(FileList[2].name.str(), ".\\");
  for (int i = 3; i <= 500; ++i) ASSERT_EQ(FileList[i].name.str(), "N" + padded(i - 3, 4) + ".TXT");
  EXPECT_EQ(innerRow(19), rowFor("N0497.TXT", "0"));
  EXPECT_EQ(innerRow(1), rowFor("N0479.TXT", "0"));
}

// Host names in UTF-8 read as their code page 437 letters; a letter 437
// lacks shows as '?'; a name that is not UTF-8 shows byte for byte. Each
// entry chosen opens the file it stands for.
TEST_F(PickList, HostNamesShowAsTheirLettersAndOpenTheirFiles) {
  dir_.write("caf\xC3\xA9.c", "utf8");
  dir_.write("caf\xE9.c", "latin1");
  dir_.write("plain.c", "plain");
  dir_.write("z\xC5\x82oty.c", "zloty");
  const std::string lodz = "\xC5\x82\xC3\xB3" "d\xC5\xBA";  // l-stroke, o-acute, d, z-acute
  makeDir(lodz);
  dir_.write(lodz + "/in.c", "inside");

  struct Case {
    int row;
    std::string shown;  // the row's name
    std::string size;
    std::string content;
  };
  const Case cases[] = {
      {3, "caf\x82.c", "4", "utf8"},
      {4, "caf\xE9.c", "6", "latin1"},
      {5, "plain.c", "5", "plain"},
      {6, "z?oty.c", "5", "zloty"},
  };
  for (const auto& c : cases) {
    for (int i = 1; i < c.row; ++i) keys_->press(keys::Down);
    keys_->key(keys::Enter);
    PickFile(X, Y, "*", ".*", false, "");
    ASSERT_FALSE(escapePressed) << c.shown;
    for (const auto& other : cases) EXPECT_EQ(innerRow(other.row), rowFor(other.shown, other.size));
    EXPECT_EQ(innerRow(7), rowFor("?\xA2" "d?\\", "<DIR>       "));
    platform::TextReader reader;
    ASSERT_TRUE(reader.open(pickDirectory.str() + FileList[pickIndex].name.str())) << c.shown;
    std::string line;
    reader.readLine(line);
    EXPECT_EQ(line, c.content);
  }

  // Into the directory whose name 437 cannot show, and a file in it.
  for (int i = 1; i < 7; ++i) keys_->press(keys::Down);
  keys_->key(keys::Enter).press(keys::Down).press(keys::Down).key(keys::Enter);
  PickFile(X, Y, "*", ".*", false, "");
  ASSERT_FALSE(escapePressed);
  EXPECT_EQ(innerRow(3), rowFor("in.c", "6"));
  EXPECT_NE(RowText(Y + 4, 1, 80).find("\\?\xA2" "d?\\"), std::string::npos);  // the bottom frame
  EXPECT_EQ(platform::ProbeOpen(pickDirectory.str() + FileList[pickIndex].name.str()), 0);
}

// A directory that cannot be read says so and why, and the list it was
// chosen from comes back. The suite runs as root, which reads every
// directory: the pick runs as an unprivileged user.
TEST(PickListUnreadable, ShowsWhyAndReturnsToTheOpenList) {
  testing_support::RecordingBackend& keys = testing_support::UseRecording();
  InitToolkit();
  StartScreen();
  testing_support::TempDir dir;
  dir.openToOthers();
  dir.write("A.TXT", "abc");
  ::mkdir(dir.file("secret").c_str(), 0700);
  const std::string here = platform::HostToDos(dir.path()) + "\\";
  testing_support::RunUnprivileged([&] {
    // ..\ .\ A.TXT secret\ : into secret\, a key for the box, then A.TXT.
    keys.press(keys::Down).press(keys::Down).press(keys::Down).key(keys::Enter);
    keys.key('x');
    keys.press(keys::Down).press(keys::Down).key(keys::Enter);
    PickFile(X, Y, "*", ".*", false, "");
    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(pickDirectory.str(), here);
    EXPECT_EQ(FileList[pickIndex].name.str(), "A.TXT");
    EXPECT_EQ(keys.keysLeft(), 0u);
    int box = keys.find("Permission denied");
    ASSERT_GE(box, 0);
    EXPECT_TRUE(keys.shots[static_cast<std::size_t>(box)].has("Cannot read "));
    EXPECT_TRUE(keys.shots[static_cast<std::size_t>(box)].has("secret\\"));
    EXPECT_TRUE(keys.shots[static_cast<std::size_t>(box)].has("ERROR"));
    // The list is back, whole, with no trace of the box.
    EXPECT_EQ(innerRow(3), rowFor("A.TXT", "3"));
    EXPECT_FALSE(testing_support::OnScreen("Permission denied"));
  });
  // A start directory that cannot be read: the box, then a cancel.
  ::chmod(dir.file("secret").c_str(), 0711);  // enter, but not read
  testing_support::RunUnprivileged([&] {
    ASSERT_EQ(platform::ChangeDir(here + "secret"), 0);
    keys.shots.clear();
    keys.key('x');
    PickFile(X, Y, "*", ".*", false, "");
    EXPECT_TRUE(escapePressed);
    EXPECT_TRUE(keys.wasShown("Permission denied"));
    EXPECT_EQ(keys.keysLeft(), 0u);
  });
}

}  // namespace

namespace {

TEST_F(PickList, ClicksMoveTheBarDoubleClicksChooseAndTheWheelScrolls) {
  makeNumberedFiles(dir_, 100);
  struct MouseCase {
    const char* what;
    std::function<void(platform::HeadlessBackend&)> script;
    int index, row, firstShown;
  };
  const MouseCase cases[] = {
      {"a click moves the bar", [](auto& k) { k.click(X + 5, Y + 5).key(keys::Enter); }, 5, 5, 1},
      {"a click above the bar", [](auto& k) { k.click(X + 5, Y + 9).click(X + 30, Y + 2).key(keys::Enter); }, 2, 2, 1},
      {"a double click chooses", [](auto& k) { k.click(X + 5, Y + 7).click(X + 5, Y + 7, 2); }, 7, 7, 1},
      {"a double click's second click on another row only moves",
       [](auto& k) { k.click(X + 5, Y + 3, 2).key(keys::Enter); }, 3, 3, 1},
      {"clicks on the frame and outside do nothing",
       [](auto& k) { k.click(X, Y + 5).click(X + 31, Y + 5).click(X + 5, Y + 20).click(X + 5, Y).key(keys::Enter); },
       1, 1, 1},
      {"the wheel moves three rows a step",
       [](auto& k) { k.wheel(false, 1, 1).wheel(false, 1, 1).wheel(true, 1, 1).key(keys::Enter); }, 4, 4, 1},
      {"and scrolls the list at its edge",
       [](auto& k) { for (int i = 0; i < 7; ++i) k.wheel(false, X + 5, Y + 5); k.key(keys::Enter); }, 22, 19, 4},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.script(*keys_);
    PickFile(X, Y, "F*", ".*", false, "");
    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(pickIndex, c.index);
    EXPECT_EQ(barRows(19), std::vector<int>{c.row});
    EXPECT_EQ(innerRow(1), rowFor(numbered(c.firstShown), std::to_string(c.firstShown)));
    keys_ = &platform::UseHeadless();  // a release may be left unread
  }
}

}  // namespace
