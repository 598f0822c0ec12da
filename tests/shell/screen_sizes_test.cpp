// Tarveno's own screens at every size of at least 80x25: the bar and the
// status line across the width, the desktop between, every centred box
// moved as a whole by ((W-80)/2, (H-25)/2), pop-ups under their bar items,
// lists that use the room, and a layout again at once on every resize.
// Boxes are found by their titles and checked relative to the terminal; at
// 80x25 the existing tests pin every cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/views/output_view.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::RecordingBackend;
using testing_support::Shot;
using toolkit::colors;

struct Size {
  int columns, rows;
};
constexpr Size Sizes[] = {{80, 25}, {132, 43}, {200, 60}, {81, 26}};

std::string sizeName(const Size& s) { return std::to_string(s.columns) + "x" + std::to_string(s.rows); }

// Where a centred box moves to.
int dx(const Size& s) { return (s.columns - 80) / 2; }
int dy(const Size& s) { return (s.rows - 25) / 2; }

struct Place {
  int column = 0, row = 0;
  bool found() const { return row > 0; }
};

// The first place the text shows in the shot (row by row).
Place find(const Shot& shot, const std::string& text) {
  for (int r = 1; r <= shot.rows; ++r) {
    std::size_t at = shot.row(r).find(text);
    if (at != std::string::npos) return {static_cast<int>(at) + 1, r};
  }
  return {};
}

class ScreenSizesTest : public ::testing::Test {
 protected:
  void start(const Size& size) {
    keys = &testing_support::UseRecording();
    keys->setTerminalSize(size.rows, size.columns);
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::installDesktopPainter();
    shell::loadSettings();
    shell::drawDesktop();
  }
  void TearDown() override { toolkit::backgroundPainter = nullptr; }
  // Runs the main loop until the script runs out (it ends waiting for a
  // key), and records the screen as it is then (a resize at the end of the
  // script is laid out, but not presented, before the wait gives up).
  void run() {
    testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
    keys->present();
  }
  const Shot& last() const { return keys->shots.back(); }
  // Typed keys ('\x50' is Down) and a last key (F1 is pressed, any other typed).
  void script(const std::string& typed, uint8_t lastKey) {
    for (char k : typed) {
      if (k == '\x50')
        keys->press(keys::Down);
      else
        keys->key(static_cast<uint8_t>(k));
    }
    if (lastKey == keys::F1)
      keys->press(keys::F1);
    else
      keys->key(lastKey);
  }

  // The cells of the 80x25 frame's rows 2-24 of a reference shot, and the
  // same rows of a shot moved by the centring offset, are the same.
  static std::string frameDifference(const Shot& reference, const Shot& shot, const Size& size) {
    for (int r = 2; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c) {
        const int x = c + dx(size), y = r + dy(size);
        if (reference.row(r, c, c) != shot.row(y, x, x) || reference.attr(c, r) != shot.attr(x, y))
          return "cell " + std::to_string(c) + "," + std::to_string(r) + " of the frame differs at " +
                 std::to_string(x) + "," + std::to_string(y) + ":\n" + shot.text;
      }
    return "";
  }

  testing_support::TempDir dir;
  RecordingBackend* keys = nullptr;
};

TEST_F(ScreenSizesTest, TheBarAndTheStatusLineSpanTheWidthAndTheDesktopFillsBetween) {
  for (const Size& size : Sizes) {
    SCOPED_TRACE(sizeName(size));
    start(size);
    shell::drawMenuBar();
    const int w = size.columns, h = size.rows, cell = w / 9;
    EXPECT_EQ(platform::ScreenWidth(), w);
    EXPECT_EQ(platform::ScreenHeight(), h);
    // Each item owns its ninth of the row; the bar's colours to the end.
    EXPECT_EQ(testing_support::RowText(1, 2 + 8 * cell, 5 + 8 * cell), "Quit");
    EXPECT_EQ(testing_support::RowText(1, 2 + 6 * cell, 5 + 6 * cell), "Misc");
    EXPECT_EQ(testing_support::AttrAt(w, 1), Attr(colors.menuForeground, colors.menuBackground));
    for (int r = 2; r < h; ++r)
      ASSERT_EQ(testing_support::RowText(r), std::string(static_cast<std::size_t>(w), '\xB1')) << r;
    EXPECT_EQ(testing_support::RowText(h, 2, 8), "Tarveno");
    EXPECT_EQ(testing_support::AttrAt(w, h) >> 4, colors.menuBackground);
    const std::string dirShown = toolkit::CutFromLeft(platform::GetCurrentDir(), static_cast<std::size_t>(w - 49));
    EXPECT_EQ(testing_support::Trimmed(testing_support::RowText(h, 50)), dirShown);
  }
}

// The bar reading its keys lays itself out again across the new width,
// every item whole.
TEST_F(ScreenSizesTest, TheBarSpreadsAgainWhileItReadsKeys) {
  for (const Size& size : Sizes) {
    SCOPED_TRACE(sizeName(size));
    const int cell = size.columns / 9;
    start(Sizes[1]);
    keys->resize(size.rows, size.columns);
    run();
    EXPECT_EQ(last().row(1, 2 + cell, 5 + cell), "Exec") << last().text;
    EXPECT_EQ(last().row(1, 2 + 8 * cell, 5 + 8 * cell), "Quit");
    EXPECT_EQ(testing_support::Trimmed(last().row(size.rows, 2, 8)), "Tarveno");
    // and a click on an item finds it there
    keys->click(2 + 6 * cell, 1);
    testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
    keys->present();
    EXPECT_EQ(find(last(), "System Info...").column, 6 * cell + 3);
  }
}

// The File Names dialog with half-typed text: at every size the 80x25
// frame's cells, the typed text and the cursor are those of 80x25, moved by
// the offset, and nothing of the dialog is left at its 80x25 place. A
// resize in the middle of the typing changes nothing of that.
TEST_F(ScreenSizesTest, ADialogSitsAtTheCentredOffsetAndKeepsItsTextAcrossResizes) {
  start(Sizes[0]);
  keys->type("f").key(keys::Enter).type("half");
  run();
  const Shot reference = last();
  const Place title = find(reference, "SET FILE NAMES");
  ASSERT_TRUE(title.found());
  for (const Size& size : Sizes) {
    SCOPED_TRACE(sizeName(size));
    start(size);
    keys->type("f").key(keys::Enter).type("half");
    run();
    EXPECT_EQ(frameDifference(reference, last(), size), "");
    EXPECT_EQ(last().cursorColumn, reference.cursorColumn + dx(size));
    EXPECT_EQ(last().cursorRow, reference.cursorRow + dy(size));
    const Place moved = find(last(), "SET FILE NAMES");
    EXPECT_EQ(moved.column, title.column + dx(size));
    EXPECT_EQ(moved.row, title.row + dy(size));
    if (dy(size) > 0) {
      EXPECT_EQ(last().row(title.row, title.column, title.column + 3), "\xB1\xB1\xB1\xB1");
    }

    // From another size, through a resize in the middle of the name.
    start(Sizes[1]);
    keys->type("f").key(keys::Enter).type("ha").resize(size.rows, size.columns).type("lf");
    run();
    EXPECT_EQ(frameDifference(reference, last(), size), "");
    EXPECT_EQ(last().cursorColumn, reference.cursorColumn + dx(size));
    EXPECT_EQ(last().cursorRow, reference.cursorRow + dy(size));
    EXPECT_EQ(testing_support::Trimmed(last().row(last().rows, 2, 8)), "Tarveno");
  }
}

// A pop-up hangs under its bar item as the items spread over the width,
// and after a resize under the item's new place.
TEST_F(ScreenSizesTest, APopupHangsUnderItsItemAndFollowsItOnResize) {
  for (const Size& size : Sizes) {
    SCOPED_TRACE(sizeName(size));
    const int cell = size.columns / 9;
    start(size);
    keys->type("m");
    run();
    // Misc is item 6: its pop-up's frame starts under the item's cell.
    EXPECT_EQ(find(last(), "System Info...").column, 6 * cell + 3) << last().text;
    EXPECT_EQ(find(last(), "System Info...").row, 3);
    start(size);
    keys->key(keys::Esc);  // the Quit pop-up, moved left to fit as at 80 columns
    run();
    EXPECT_EQ(find(last(), "Quit program").column, 62 + std::min(8 * (cell - 8), size.columns - 79) + 2);
    // Resized with the pop-up open: under the item's new place.
    start(Sizes[1]);
    keys->type("m").resize(size.rows, size.columns);
    run();
    EXPECT_EQ(find(last(), "System Info...").column, 6 * cell + 3);
    EXPECT_EQ(testing_support::Trimmed(last().row(last().rows, 2, 8)), "Tarveno");
    EXPECT_EQ(last().row(2, size.columns, size.columns), "\xB1");
  }
}

// The pick list shows the rows the terminal's height leaves, pages by
// them, and keeps the highlighted name in sight across a resize.
TEST_F(ScreenSizesTest, ThePickListShowsTheRowsThatFitAndKeepsTheHighlightOnResize) {
  for (int i = 1; i <= 70; ++i) dir.write("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".c", "");
  // The list's rows: those between its frame's sides, under the item.
  const std::string side(1, static_cast<char>(toolkit::BorderChar(toolkit::vertical)));
  auto rowsShown = [&](const Shot& shot) {
    const int left = 2 * (shot.columns / 9) + 1;
    int n = 0;
    for (int r = 3; r <= shot.rows; ++r)
      if (shot.row(r, left, left) == side && shot.row(r, left + 31, left + 31) == side) ++n;
    return n;
  };
  auto highlighted = [&](const Shot& shot) {
    const int left = 2 * (shot.columns / 9) + 1;
    for (int r = 3; r <= shot.rows; ++r)
      if (shot.attr(left + 1, r) == Attr(colors.selectBarForeground, colors.selectBarBackground))
        return testing_support::Trimmed(shot.row(r, left + 2, left + 12));
    return std::string();
  };
  for (const Size& size : Sizes) {
    SCOPED_TRACE(sizeName(size));
    const int pageRows = 19 + size.rows - 25;
    start(size);
    keys->type("/p");
    run();
    EXPECT_EQ(rowsShown(last()), pageRows);
    // The box hangs beside the Edit pop-up, under the item.
    EXPECT_EQ(find(last(), "f01.c").column, 2 * (size.columns / 9) + 1 + 2);
    EXPECT_EQ(highlighted(last()), "..\\");
    // PgDn moves by the page.
    start(size);
    keys->type("/p").press(keys::PgDn);
    run();
    int n = 0;
    while (n < toolkit::FileListCapacity && !toolkit::FileList[n + 1].name.empty()) ++n;
    // A whole page on, or to the end when less than two pages are left.
    const int expected = n - 2 * pageRows + 2 > 1 ? 1 + pageRows : n;
    EXPECT_EQ(highlighted(last()), toolkit::FileList[static_cast<std::size_t>(expected)].name.view()) << last().text;
  }
  // 30 rows down at 132x43, then down to 80x25: the 31st name stays
  // highlighted and in sight in the 19 rows.
  start(Sizes[1]);
  keys->type("/p");
  for (int i = 0; i < 30; ++i) keys->press(keys::Down);
  keys->resize(25, 80);
  run();
  EXPECT_EQ(rowsShown(last()), 19);
  EXPECT_EQ(highlighted(last()), toolkit::FileList[31].name.view()) << last().text;
  EXPECT_EQ(testing_support::Trimmed(last().row(25, 2, 8)), "Tarveno");
  // Resized while help is over it: the list lays itself out once help is
  // closed.
  start(Sizes[1]);
  keys->type("/p").press(keys::F1).resize(25, 80).key(keys::Esc);
  run();
  EXPECT_EQ(rowsShown(last()), 19) << last().text;
  EXPECT_EQ(highlighted(last()), "..\\");
}

// System Info, help and the colour screen are centred boxes: a resize
// moves them with the offset and draws the desktop again around them.
TEST_F(ScreenSizesTest, SystemInfoHelpAndTheColourScreenMoveWithTheOffsetOnResize) {
  struct Case {
    const char* name;
    std::string keys;
    uint8_t extended;
    const char* title;
  } cases[] = {
      {"System Info", "m", keys::Enter, " System Information "},
      {"help", "", keys::F1, "Esc Close"},
      {"colour screen", "m\x50", keys::Enter, "Foregrd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Sizes[0]);
    // Each ends with Esc, which closes the box: what it showed is the last
    // screen presented with its title.
    auto shown = [&]() -> const Shot& {
      for (auto it = keys->shots.rbegin(); it != keys->shots.rend(); ++it)
        if (it->has(c.title)) return *it;
      return keys->shots.front();
    };
    script(c.keys, c.extended);
    keys->key(keys::Esc);
    run();
    const Place at80 = find(shown(), c.title);
    ASSERT_TRUE(at80.found()) << last().text;
    for (const Size& size : Sizes) {
      SCOPED_TRACE(sizeName(size));
      start(Sizes[0]);
      script(c.keys, c.extended);
      keys->resize(size.rows, size.columns).key(keys::Esc);
      run();
      const Shot& at = shown();
      const Place moved = find(at, c.title);
      EXPECT_EQ(at.columns, size.columns);
      EXPECT_EQ(moved.column, at80.column + dx(size)) << at.text;
      EXPECT_EQ(moved.row, at80.row + dy(size)) << at.text;
      if (size.rows > 25 || std::string(c.name) != "colour screen") {
        EXPECT_EQ(testing_support::Trimmed(at.row(at.rows, 2, 8)), "Tarveno");
      }
    }
  }
}

// The mouse follows the new places: a click on a spread bar item opens its
// pop-up, a click on a pop-up entry chooses it, a click on a list row moves
// the highlight there.
TEST_F(ScreenSizesTest, TheMouseFollowsTheNewPlaces) {
  const Size size = Sizes[1];
  const int cell = size.columns / 9;
  start(size);
  keys->click(6 * cell + 3, 1);  // Misc
  run();
  ASSERT_EQ(find(last(), "System Info...").column, 6 * cell + 3);
  start(size);
  keys->click(6 * cell + 3, 1).click(6 * cell + 5, 3).key(keys::Esc);  // System Info...
  run();
  const int info = keys->find(" System Information ");
  ASSERT_GE(info, 0) << last().text;
  EXPECT_EQ(find(keys->shots[static_cast<std::size_t>(info)], " System Information ").row, 6 + dy(size));
  // A dialog's field takes the click where it now is (where it is on
  // 80x25, moved by the offset).
  const std::string label = "EXECUTE file name   - ";
  start(Sizes[0]);
  keys->type("f").key(keys::Enter);
  run();
  const Place at80 = find(last(), label);
  ASSERT_TRUE(at80.found());
  const int field = at80.column + static_cast<int>(label.size());
  start(size);
  keys->type("f").key(keys::Enter).click(field + dx(size), at80.row + dy(size)).type("QQ");
  run();
  const Place typed = find(last(), "QQ");
  EXPECT_EQ(typed.row, at80.row + dy(size)) << last().text;
  EXPECT_EQ(typed.column, field + dx(size));
}

// With the screen fixed at 80x25 every screen is today's, in the corner of
// a larger terminal, and a resize changes nothing.
TEST_F(ScreenSizesTest, AFixedScreenKeepsTheCorner) {
  start(Sizes[0]);
  keys->type("f").key(keys::Enter).type("half");
  run();
  const Shot reference = last();
  platform::FixScreenSize(true);
  start(Sizes[1]);
  keys->type("f").key(keys::Enter).type("ha").resize(60, 200).type("lf");
  run();
  platform::FixScreenSize(false);
  EXPECT_EQ(last().columns, 80);
  EXPECT_EQ(last().rows, 25);
  EXPECT_EQ(last().text, reference.text);
  EXPECT_EQ(last().attrs, reference.attrs);
  EXPECT_EQ(last().cursorColumn, reference.cursorColumn);
}

}  // namespace

namespace {

// The output view resized and left with Esc: the desktop is laid out at the
// new size whatever was opened before it, its bar spread across row 1 and
// no copy of the old screen anywhere in the shading.
TEST_F(ScreenSizesTest, TheDesktopAfterTheOutputViewIsLaidOutForTheNewSize) {
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {{"from the desktop", ""}, {"after the colour screen", "m\x50\r\x1b"},
               {"after System Info", "m\r\x1b"}, {"after a dialog", "f\r\x1b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Sizes[0]);
    toolkit::lastRun = toolkit::LastRun{};
    toolkit::lastRun.rows = 25;
    toolkit::lastRun.columns = 80;
    toolkit::lastRun.screen.assign(80 * 25 * 2, 7);
    toolkit::lastRun.capture.addLine("done");
    toolkit::lastRun.kept = true;
    for (char k : c.before) {
      if (k == '\x50') keys->press(keys::Down);
      else keys->key(static_cast<uint8_t>(k));
    }
    keys->press(keys::F5).resize(43, 132).key(keys::Esc);
    run();
    const Shot& shot = last();
    ASSERT_EQ(shot.columns, 132);
    EXPECT_EQ(find(shot, "Quit").row, 1) << shot.text;
    EXPECT_EQ(find(shot, "Quit").column, 2 + 8 * (132 / 9)) << shot.text;
    for (int r = 2; r < 43; ++r) ASSERT_EQ(shot.row(r), std::string(132, '\xB1')) << r << "\n" << shot.text;
  }
}

}  // namespace
