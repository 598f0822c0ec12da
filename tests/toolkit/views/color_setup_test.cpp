// The colour configuration screen: stepping a value, the sample panel, and
// the screen's bar and pop-ups with Save, Load, Default and Quit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "temp_dir.h"
#include "toolkit/views/color_setup.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
using platform::CellChar;
using platform::keys::Enter;
using platform::keys::Esc;
using platform::keys::Left;
using platform::keys::Right;
using platform::keys::Up;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;
using testing_support::Snapshot;

// The recording backend with a start mode of the test's choosing.
struct ModeBackend : testing_support::RecordingBackend {
  int mode = platform::ColorMode;
  int startMode() override { return mode; }
};

class ColorSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start(int mode = platform::ColorMode) {
    auto backend = std::make_unique<ModeBackend>();
    keys = backend.get();
    backend->mode = mode;
    platform::InstallBackend(std::move(backend));
    InitToolkit();
    StartScreen();
    menuAutoOpen = false;
  }
  // Runs the screen with the keys given so far; every key must be used.
  void runSetup() {
    if (!testing_support::RunUntilScriptEnds(ColorSetup)) ADD_FAILURE() << "the colour screen read more keys than the script held";
    EXPECT_EQ(keys->keysLeft(), 0u);
  }
  // Runs the screen until it waits for a key past the script, leaving the
  // screen as it was at that moment.
  void runSetupUntilKeysRunOut() { EXPECT_THROW(ColorSetup(), platform::ScriptExhausted); }

  testing_support::TempDir dir;
  ModeBackend* keys = nullptr;
};

TEST_F(ColorSetupTest, AdjustStepsAndWrapsAtBothEnds) {
  struct Case {
    const char* name;
    int16_t ColorScheme::*field;
    int16_t start, low, high;
    std::function<void(platform::HeadlessBackend&)> script;
    int16_t expected;
  } cases[] = {
      {"foreground 15 -> 0", &ColorScheme::mainForeground, 15, 0, 15,
       [](auto& k) { k.press(Right); }, 0},
      {"background 0 -> 7", &ColorScheme::mainBackground, 0, 0, 7, [](auto& k) { k.press(Left); },
       7},
      {"border type 0 -> 5", &ColorScheme::borderType, 0, 0, 5, [](auto& k) { k.press(Left); }, 5},
      {"background 7 -> 0", &ColorScheme::menuBackground, 7, 0, 7,
       [](auto& k) { k.press(Right); }, 0},
      {"steps both ways", &ColorScheme::menuHighlight, 4, 0, 15,
       [](auto& k) { k.press(Right).press(Right).press(Right).press(Left); }, 6},
      {"Esc, letters and other keys do nothing", &ColorScheme::errorBorder, 3, 0, 15,
       [](auto& k) { k.key(Esc).type("x+").press(Up).press(platform::keys::F3); }, 3},
      // Values read from a file outside the bounds: each arrow wraps at its
      // own end only.
      {"foreground 20 and Left", &ColorScheme::mainForeground, 20, 0, 15,
       [](auto& k) { k.press(Left); }, 19},
      {"foreground 20 and Right", &ColorScheme::mainForeground, 20, 0, 15,
       [](auto& k) { k.press(Right); }, 0},
      {"background 12 and Left", &ColorScheme::dataBackground, 12, 0, 7,
       [](auto& k) { k.press(Left); }, 11},
      {"background 12 and Right", &ColorScheme::dataBackground, 12, 0, 7,
       [](auto& k) { k.press(Right); }, 0},
      {"border type 7 and Left", &ColorScheme::borderType, 7, 0, 5, [](auto& k) { k.press(Left); },
       6},
      {"foreground -3 and Right", &ColorScheme::menuForeground, -3, 0, 15,
       [](auto& k) { k.press(Right); }, -2},
      {"foreground -3 and Left", &ColorScheme::menuForeground, -3, 0, 15,
       [](auto& k) { k.press(Left); }, 15},
      {"the 16-bit ends", &ColorScheme::helpForeground, 32767, 0, 15,
       [](auto& k) { k.press(Right); }, 0},
      {"the 16-bit ends", &ColorScheme::helpForeground, -32768, 0, 15,
       [](auto& k) { k.press(Left); }, 15},
  };
  for (auto& c : cases) {
    start();
    colors.*c.field = c.start;
    c.script(*keys);
    keys->key(Enter);
    AdjustColorValue(colors.*c.field, c.low, c.high);
    EXPECT_EQ(colors.*c.field, c.expected) << c.name;
    EXPECT_EQ(keys->keysLeft(), 0u) << c.name;
  }
}

TEST_F(ColorSetupTest, ValueBoxLayout) {
  DrawBox(1, 1, 80, 25, 0xB1, colors.mainBorder, colors.mainBackground, false, false);
  lastChoiceText = "A- Main foreground";
  int16_t value = 3;
  EXPECT_THROW(AdjustColorValue(value, 0, 15), platform::ScriptExhausted);
  const uint8_t shade = Attr(colors.mainBorder, colors.mainBackground);
  const uint8_t text = Attr(colors.mainForeground, colors.mainBackground);
  // Rows 3-7, columns 5-74, dark shade; nothing around it is touched.
  for (int row = 3; row <= 7; ++row) {
    EXPECT_EQ(CellChar(4, row), 0xB1) << row;
    EXPECT_EQ(CellChar(75, row), 0xB1) << row;
  }
  EXPECT_EQ(RowText(2, 5, 74), std::string(70, '\xB1'));
  EXPECT_EQ(RowText(3, 5, 74), std::string(70, '\xB2'));
  EXPECT_EQ(RowText(7, 5, 74), std::string(70, '\xB2'));
  EXPECT_EQ(RowText(8, 5, 74), std::string(70, '\xB1'));
  EXPECT_EQ(AttrAt(5, 3), shade);
  // The texts centred in the 68 columns from column 6.
  EXPECT_EQ(RowText(4, 28, 51), "Use  \x1A  and  \x1B to change");
  EXPECT_EQ(RowText(4, 27, 27), "\xB2");
  EXPECT_EQ(RowText(5, 31, 48), "A- Main foreground");
  EXPECT_EQ(RowText(6, 29, 49), "Press ENTER when done");
  EXPECT_EQ(AttrAt(28, 4), text);
  EXPECT_EQ(AttrAt(31, 5), text);
  EXPECT_EQ(AttrAt(29, 6), text);
}

TEST_F(ColorSetupTest, EnterPutsBackTheScreenFromBeforeTheBoxDespiteTheSampleRedraws) {
  // A screen of its own under the box, then the samples over the rest.
  DrawBox(1, 1, 80, 25, 'Q', 3, 5, false, false);
  DrawColorSamples();
  std::string before = Snapshot();
  keys->press(Right).press(Right).press(Left).press(Left).key(Enter);
  AdjustColorValue(colors.mainHighlight, 0, 15);
  // The sample error box saved into slot 3 on each step; the box's own copy
  // is still the one put back.
  EXPECT_EQ(Snapshot(), before);
}

// A scheme in which every setting the panel shows differs from the others
// it is drawn beside, with double frames.
void distinctScheme() {
  colors.mainForeground = 15, colors.mainBackground = 1, colors.mainHighlight = 14;
  colors.mainBorder = 13;
  colors.menuForeground = 0, colors.menuBackground = 7, colors.menuHighlight = 4;
  colors.menuBorder = 9, colors.menuDisable = 8;
  colors.dataForeground = 2, colors.dataBackground = 6;
  colors.selectBarForeground = 11, colors.selectBarBackground = 0, colors.selectBarHighlight = 10;
  colors.shadowForeground = 12, colors.shadowBackground = 5;
  colors.errorForeground = 0, colors.errorBackground = 3, colors.errorHighlight = 4;
  colors.errorBorder = 1;
  colors.helpForeground = 5, colors.helpBackground = 2, colors.helpHighlight = 15;
  colors.helpKeyWords = 12, colors.helpBorder = 14;
  colors.borderType = 1;
}

TEST_F(ColorSetupTest, SamplePanelBoxesPositionsColoursAndOrder) {
  DrawBox(1, 1, 80, 25, 0xB1, 14, 1, false, false);
  distinctScheme();
  const int layers = LayerCount();
  DrawColorSamples();
  const uint8_t shadow = Attr(colors.shadowForeground, colors.shadowBackground);

  // Main box: columns 5-74, rows 9-22.
  EXPECT_EQ(CellChar(5, 9), BorderStyles[topLeft][1]);
  EXPECT_EQ(AttrAt(5, 9), Attr(colors.mainBorder, colors.mainBackground));
  EXPECT_EQ(CellChar(74, 22), BorderStyles[bottomRight][1]);
  EXPECT_EQ(CellChar(5, 22), ' ');  // inside the menu box
  EXPECT_EQ(CellChar(74, 9), BorderStyles[topRight][1]);
  EXPECT_EQ(AttrAt(74, 9), shadow);  // the help box's shadow lies over it
  EXPECT_EQ(RowText(10, 6, 41), "   This is the main foreground color");
  EXPECT_EQ(AttrAt(9, 10), Attr(colors.mainForeground, colors.mainBackground));
  EXPECT_EQ(RowText(11, 6, 40), "   This is the main highlight color");
  EXPECT_EQ(AttrAt(9, 11), Attr(colors.mainHighlight, colors.mainBackground));
  EXPECT_EQ(RowText(15, 41, 73), "These are the 2 data entry colors");
  EXPECT_EQ(AttrAt(43, 15), Attr(colors.dataForeground, colors.dataBackground));
  EXPECT_EQ(AttrAt(41, 15), shadow);  // under the menu box's shadow
  EXPECT_EQ(CellChar(74, 15), BorderStyles[vertical][1]);
  EXPECT_EQ(AttrAt(76, 12), shadow);
  EXPECT_EQ(CellChar(76, 12), 0xB1);
  EXPECT_EQ(AttrAt(44, 23), shadow);
  EXPECT_EQ(AttrAt(76, 23), shadow);
  EXPECT_EQ(AttrAt(77, 12), Attr(14, 1));

  // Menu box: columns 3-40, rows 13-24, over the main box.
  EXPECT_EQ(CellChar(3, 13), BorderStyles[topLeft][1]);
  EXPECT_EQ(CellChar(5, 13), BorderStyles[horizontal][1]);
  EXPECT_EQ(AttrAt(3, 13), Attr(colors.menuBorder, colors.menuBackground));
  EXPECT_EQ(CellChar(40, 24), BorderStyles[bottomRight][1]);
  EXPECT_EQ(RowText(15, 5, 37), "This is the menu foreground color");
  EXPECT_EQ(AttrAt(5, 15), Attr(colors.menuForeground, colors.menuBackground));
  EXPECT_EQ(RowText(16, 6, 37), "This is the menu highlight color");
  EXPECT_EQ(AttrAt(6, 16), Attr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(RowText(17, 7, 36), "This is the menu disable color");
  EXPECT_EQ(AttrAt(7, 17), Attr(colors.menuDisable, colors.menuBackground));
  EXPECT_EQ(RowText(21, 4, 26), " A   Select Bar colors ");
  EXPECT_EQ(AttrAt(4, 21), Attr(colors.selectBarHighlight, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(5, 21), Attr(colors.selectBarHighlight, colors.selectBarBackground));
  for (int column = 6; column <= 25; ++column)
    EXPECT_EQ(AttrAt(column, 21), Attr(colors.selectBarForeground, colors.selectBarBackground))
        << column;
  EXPECT_EQ(AttrAt(26, 21), Attr(colors.menuBorder, colors.menuBackground));
  EXPECT_EQ(AttrAt(20, 25), shadow);
  EXPECT_EQ(AttrAt(42, 20), shadow);

  // Error box: columns 45-72, rows 18-23, inside the main box.
  EXPECT_EQ(CellChar(45, 18), BorderStyles[topLeft][1]);
  EXPECT_EQ(AttrAt(45, 18), Attr(colors.errorBorder, colors.errorBackground));
  EXPECT_EQ(RowText(18, 56, 60), "ERROR");
  EXPECT_EQ(AttrAt(56, 18), Attr(colors.errorHighlight, colors.errorBackground));
  EXPECT_EQ(RowText(20, 47, 70), "Error message foreground");
  EXPECT_EQ(RowText(21, 47, 69), "Error message highlight");
  EXPECT_EQ(AttrAt(47, 20), Attr(colors.errorForeground, colors.errorBackground));
  EXPECT_EQ(RowText(23, 49, 67), "> Press any key ..<");
  EXPECT_EQ(CellChar(72, 23), BorderStyles[bottomRight][1]);
  EXPECT_EQ(AttrAt(73, 20), shadow);

  // Help box: columns 43-72, rows 8-13, last: over the main box's frame.
  EXPECT_EQ(CellChar(43, 8), BorderStyles[topLeft][1]);
  EXPECT_EQ(CellChar(43, 9), BorderStyles[vertical][1]);
  EXPECT_EQ(AttrAt(43, 9), Attr(colors.helpBorder, colors.helpBackground));
  EXPECT_EQ(CellChar(72, 13), BorderStyles[bottomRight][1]);
  EXPECT_EQ(RowText(9, 47, 67), "Help foreground color");
  EXPECT_EQ(AttrAt(47, 9), Attr(colors.helpForeground, colors.helpBackground));
  EXPECT_EQ(RowText(10, 48, 66), "Help key word color");
  EXPECT_EQ(AttrAt(48, 10), Attr(colors.helpKeyWords, colors.helpBackground));
  EXPECT_EQ(RowText(11, 48, 67), "Help highlight color");
  EXPECT_EQ(AttrAt(48, 11), Attr(colors.helpHighlight, colors.helpBackground));
  EXPECT_EQ(AttrAt(60, 14), shadow);

  // The sample error box saved nothing: slot 3 is the value box's.
  EXPECT_EQ(LayerCount(), layers);
}

TEST_F(ColorSetupTest, OpensOnTheSharedBarPositionAndEscLeavesWithTheScreenBack) {
  DrawBox(1, 1, 80, 25, 'Z', 2, 4, false, false);
  std::string before = Snapshot();
  menuBarCurrent = 6;  // "Misc" on the shell's bar
  EXPECT_THROW(ColorSetup(), platform::ScriptExhausted);
  EXPECT_EQ(RowText(1), " Foregrd   Backgrd   Hilite    Edges     Save      Load      Default   Quit     ");
  // "Default" highlighted: columns 61-69.
  EXPECT_EQ(AttrAt(61, 1), Attr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(62, 1), Attr(colors.selectBarHighlight, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(69, 1), Attr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(70, 1), Attr(colors.menuForeground, colors.menuBackground));
  EXPECT_EQ(AttrAt(12, 1), Attr(colors.menuHighlight, colors.menuBackground));
  // The shaded background wherever the panel leaves it.
  for (int row = 2; row <= 7; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(CellChar(column, row), 0xB1) << column << "," << row;
      ASSERT_EQ(AttrAt(column, row), Attr(colors.mainBorder, colors.mainBackground));
    }

  // Esc on the bar: the screen from before, the position kept.
  start();
  DrawBox(1, 1, 80, 25, 'Z', 2, 4, false, false);
  menuBarCurrent = 6;
  escapePressed = true;  // left over from before: the bar still comes first
  keys->key(Esc);
  runSetup();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(menuBarCurrent, 6);
}

TEST_F(ColorSetupTest, EachEntryStepsItsOwnSettingWithinItsBounds) {
  // Each setting starts at its upper bound, so Right must give 0.
  struct Case {
    const char* keys;
    int16_t ColorScheme::*field;
    int16_t high;
  } cases[] = {
      {"fa", &ColorScheme::mainForeground, 15},      {"fb", &ColorScheme::menuForeground, 15},
      {"fc", &ColorScheme::dataForeground, 15},      {"fd", &ColorScheme::selectBarForeground, 15},
      {"fe", &ColorScheme::shadowForeground, 15},    {"ff", &ColorScheme::errorForeground, 15},
      {"fg", &ColorScheme::menuDisable, 15},         {"fh", &ColorScheme::helpForeground, 15},
      {"ba", &ColorScheme::mainBackground, 7},       {"bb", &ColorScheme::menuBackground, 7},
      {"bc", &ColorScheme::dataBackground, 7},       {"bd", &ColorScheme::selectBarBackground, 7},
      {"be", &ColorScheme::shadowBackground, 7},     {"bf", &ColorScheme::errorBackground, 7},
      {"bg", &ColorScheme::helpBackground, 7},       {"ha", &ColorScheme::mainHighlight, 15},
      {"hb", &ColorScheme::menuHighlight, 15},       {"hc", &ColorScheme::selectBarHighlight, 15},
      {"hd", &ColorScheme::errorHighlight, 15},      {"he", &ColorScheme::helpHighlight, 15},
      {"hf", &ColorScheme::helpKeyWords, 15},        {"ea", &ColorScheme::mainBorder, 15},
      {"eb", &ColorScheme::menuBorder, 15},          {"ec", &ColorScheme::errorBorder, 15},
      {"ed", &ColorScheme::helpBorder, 15},          {"ee", &ColorScheme::borderType, 5},
  };
  for (const auto& c : cases) {
    start();
    colors.*c.field = c.high;
    ColorScheme expected = colors;
    expected.*c.field = 0;
    keys->type(c.keys).press(Right).key(Enter).key(Esc);
    runSetup();
    for (auto field : ColorFileOrder) EXPECT_EQ(colors.*field, expected.*field) << c.keys;
  }
  // "X- Cancel" in each setting pop-up changes nothing and reads no more keys.
  for (const char* keys_ : {"fx", "bx", "hx", "ex"}) {
    start();
    ColorScheme expected = colors;
    keys->type(keys_).key(Esc);
    runSetup();
    for (auto field : ColorFileOrder) EXPECT_EQ(colors.*field, expected.*field) << keys_;
  }
}

TEST_F(ColorSetupTest, PopupColumnsAndEntries) {
  struct Case {
    char key;
    int column;
    int lastRow;  // of the frame: row 2 + entries + 1
    const char* first;
    const char* last;
  } cases[] = {
      {'f', 1, 12, "A- Main foreground", "X- Cancel"},
      {'b', 11, 11, "A- Main background", "X- Cancel"},
      {'h', 21, 10, "A- Main highlight", "X- Cancel"},
      {'e', 31, 9, "A- Main border color", "X- Cancel"},
      {'s', 41, 5, "Save colors to disk", "Cancel"},
      {'l', 51, 5, "Load colors from disk", "Cancel"},
      {'d', 53, 5, "Restore default colors", "Cancel"},
      {'q', 69, 5, "Exit", "Cancel"},
  };
  for (const auto& c : cases) {
    start();
    keys->key(static_cast<uint8_t>(c.key));
    runSetupUntilKeysRunOut();
    EXPECT_EQ(CellChar(c.column, 2), BorderChar(topLeft)) << c.key;
    EXPECT_EQ(CellChar(c.column, c.lastRow), BorderChar(bottomLeft)) << c.key;
    if (c.column > 1) {
      EXPECT_EQ(CellChar(c.column - 1, 2), 0xB1) << c.key;
    }
    std::string first = c.first, last = c.last;
    EXPECT_EQ(RowText(3, c.column + 2, c.column + 1 + static_cast<int>(first.size())), first)
        << c.key;
    EXPECT_EQ(RowText(c.lastRow - 1, c.column + 2, c.column + 1 + static_cast<int>(last.size())),
              last)
        << c.key;
  }
  // The pop-ups with their shadows stay on the screen.
  start();
  keys->key('d');
  runSetupUntilKeysRunOut();
  EXPECT_EQ(CellChar(78, 2), BorderChar(topRight));
  EXPECT_EQ(AttrAt(80, 4), Attr(colors.shadowForeground, colors.shadowBackground));
}

TEST_F(ColorSetupTest, EnterRemovesTheValueBoxAndTheShadingShowsAgain) {
  keys->type("fa").press(Right).key(Enter);
  runSetupUntilKeysRunOut();
  for (int row = 2; row <= 7; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(CellChar(column, row), 0xB1) << column << "," << row;
      ASSERT_EQ(AttrAt(column, row), Attr(colors.mainBorder, colors.mainBackground));
    }
  // The panel shows the new value.
  EXPECT_EQ(colors.mainForeground, 0);
  EXPECT_EQ(AttrAt(9, 10), Attr(0, colors.mainBackground));
}

TEST_F(ColorSetupTest, EscInAPopupStaysAndNeighboursSwitch) {
  // Esc in the pop-up returns to the bar: "q" and "e" still reach Exit.
  keys->type("f").key(Esc).type("qe");
  runSetup();

  // Left and Right in a pop-up open the neighbouring item's pop-up.
  start();
  menuNeighbourSwitch = true;
  keys->type("f").press(Right).type("a").press(Right).key(Enter);  // "A- Main background"
  keys->type("b").press(Left).type("a").press(Left).key(Enter);     // "A- Main foreground"
  keys->key(Esc);
  runSetup();
  EXPECT_EQ(colors.mainBackground, 2);
  EXPECT_EQ(colors.mainForeground, 14);
  EXPECT_EQ(menuBarCurrent, 0);
}

TEST_F(ColorSetupTest, DefaultRedrawsTheSamplesAndLeavesTheFileAlone) {
  const std::string file = "5\r\n5\r\n5\r\n";
  dir.write("colors.dat", file);
  start();
  distinctScheme();
  keys->type("dr");
  runSetupUntilKeysRunOut();
  EXPECT_EQ(colors.mainForeground, 15);
  EXPECT_EQ(colors.errorForeground, 0);
  EXPECT_EQ(colors.borderType, 0);
  EXPECT_EQ(AttrAt(9, 10), Attr(15, 1));                // main foreground
  EXPECT_EQ(AttrAt(47, 9), Attr(8, 7));                 // help foreground
  EXPECT_EQ(CellChar(5, 9), BorderStyles[topLeft][0]);  // single frames again
  EXPECT_EQ(dir.read("colors.dat"), file);

  // "Cancel" restores nothing.
  start();
  colors.mainForeground = 3;
  keys->type("dc").key(Esc);
  runSetup();
  EXPECT_EQ(colors.mainForeground, 3);
}

TEST_F(ColorSetupTest, SaveThenRestartShowsTheSavedColours) {
  struct Case {
    int mode;
    const char* written;
    const char* untouched;
  } cases[] = {{platform::ColorMode, "colors.dat", "mono.dat"},
               {platform::MonoMode, "mono.dat", "colors.dat"}};
  for (const auto& c : cases) {
    start(c.mode);
    keys->type("ba").press(Right).key(Enter).type("ss").type("qe");
    runSetup();
    int16_t background = colors.mainBackground;
    ASSERT_TRUE(dir.exists(c.written)) << c.written;
    EXPECT_FALSE(dir.exists(c.untouched)) << c.written;
    // The next start loads it.
    start(c.mode);
    EXPECT_EQ(colors.mainBackground, background) << c.written;
    EXPECT_EQ(colors.mainBackground, c.mode == platform::MonoMode ? 1 : 2) << c.written;
    std::remove(dir.file(c.written).c_str());
  }
  // "Cancel" in the Save pop-up writes nothing.
  start();
  keys->type("sc").key(Esc);
  runSetup();
  EXPECT_FALSE(dir.exists("colors.dat"));
}

TEST_F(ColorSetupTest, AFailedSaveIsShownAndTheColoursStay) {
  mkdir(dir.file("colors.dat").c_str(), 0755);  // cannot be replaced by a file
  keys->type("ba").press(Right).key(Enter).type("ss").key(' ');
  runSetupUntilKeysRunOut();
  EXPECT_TRUE(keys->wasShown("Cannot save colors.dat"));
  EXPECT_TRUE(keys->wasShown("Is a directory"));
  EXPECT_EQ(colors.mainBackground, 2);
  // The key press took the box away: the bar waits over the samples.
  EXPECT_EQ(RowText(10, 6, 41), "   This is the main foreground color");
  EXPECT_EQ(RowText(11, 27, 54).find("Cannot save"), std::string::npos);
}

TEST_F(ColorSetupTest, LoadTakesTheFileAndAMissingFileChangesNothing) {
  start();
  colors.mainBackground = 5;
  keys->type("ll").key(Esc);
  runSetup();
  EXPECT_EQ(colors.mainBackground, 5);
  EXPECT_FALSE(keys->wasShown("Cannot"));

  std::string file = "0\r\n7\r\n4\r\n0\r\n11\r\n0\r\n7\r\n10\r\n0\r\n15\r\n3\r\n";  // background 3
  dir.write("colors.dat", file);
  keys->type("ll").key(Esc);
  runSetup();
  EXPECT_EQ(colors.mainBackground, 3);
  EXPECT_EQ(dir.read("colors.dat"), file);
}

}  // namespace
