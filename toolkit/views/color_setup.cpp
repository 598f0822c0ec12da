#include "toolkit/views/color_setup.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

// One pop-up entry: its text and the setting it adjusts (none for the
// entries that only close the pop-up or act on the file).
struct ColorEntry {
  const char* text;
  int16_t ColorScheme::*field;
};

constexpr ColorEntry ForegroundEntries[] = {
    {"A- Main foreground", &ColorScheme::mainForeground},
    {"B- Menu foreground", &ColorScheme::menuForeground},
    {"C- Data foreground", &ColorScheme::dataForeground},
    {"D- Select Bar foreground", &ColorScheme::selectBarForeground},
    {"E- Shadow foreground", &ColorScheme::shadowForeground},
    {"F- Error foreground", &ColorScheme::errorForeground},
    {"G- Menu Disable", &ColorScheme::menuDisable},
    {"H- Help foreground", &ColorScheme::helpForeground},
    {"X- Cancel", nullptr},
};
constexpr ColorEntry BackgroundEntries[] = {
    {"A- Main background", &ColorScheme::mainBackground},
    {"B- Menu background", &ColorScheme::menuBackground},
    {"C- Data background", &ColorScheme::dataBackground},
    {"D- Select Bar background", &ColorScheme::selectBarBackground},
    {"E- Shadow background", &ColorScheme::shadowBackground},
    {"F- Error background", &ColorScheme::errorBackground},
    {"G- Help background", &ColorScheme::helpBackground},
    {"X- Cancel", nullptr},
};
constexpr ColorEntry HighlightEntries[] = {
    {"A- Main highlight", &ColorScheme::mainHighlight},
    {"B- Menu highlight", &ColorScheme::menuHighlight},
    {"C- Select Bar highlight", &ColorScheme::selectBarHighlight},
    {"D- Error highlight", &ColorScheme::errorHighlight},
    {"E- Help highlight", &ColorScheme::helpHighlight},
    {"F- Help key words", &ColorScheme::helpKeyWords},
    {"X- Cancel", nullptr},
};
constexpr ColorEntry EdgeEntries[] = {
    {"A- Main border color", &ColorScheme::mainBorder},
    {"B- Menu border color", &ColorScheme::menuBorder},
    {"C- Error border color", &ColorScheme::errorBorder},
    {"D- Help border color", &ColorScheme::helpBorder},
    {"E- Border Type", &ColorScheme::borderType},
    {"X- Cancel", nullptr},
};

constexpr int BorderTypeHigh = 5;  // the shade types 6 and 7 come only from a file

enum BarItem { Foregrd, Backgrd, Hilite, Edges, Save, Load, Default, Quit };

constexpr const char* BarItems[8] = {"Foregrd", "Backgrd", "Hilite", "Edges",
                                     "Save",    "Load",    "Default", "Quit"};
// The first six pop-ups open under their cells; the last two further left,
// so that they and their shadows stay on the screen.
constexpr int PopupColumns[8] = {1, 11, 21, 31, 41, 51, 53, 69};

// Opens the pop-up of a setting group and adjusts the chosen setting.
template <std::size_t N>
void adjustFromPopup(const ColorEntry (&entries)[N], int column, int16_t high) {
  for (std::size_t i = 0; i < N; ++i) popupItems[i + 1] = entries[i].text;
  PopupMenu(column, 2, 2, "");
  if (popupChoice < 1 || popupChoice > static_cast<int>(N)) return;
  const ColorEntry& entry = entries[popupChoice - 1];
  if (!entry.field) return;
  if (entry.field == &ColorScheme::borderType) high = BorderTypeHigh;
  HelpPlace help(HelpBelow, entry.text);  // the value box tells of its setting
  AdjustColorValue(colors.*entry.field, 0, high);
}

// Opens a two-entry pop-up (the action and "Cancel"); true for the action.
bool confirmed(int column, const char* action) {
  popupItems[1] = action;
  popupItems[2] = "Cancel";
  PopupMenu(column, 2, 2, "");
  return popupChoice == 1;
}

}  // namespace

void DrawColorSamples() {
  DrawBox(5, 9, 70, 14, ' ', colors.mainBorder, colors.mainBackground, true, true);
  WriteInWindow(1, AlignLeft, colors.mainForeground, colors.mainBackground,
                "   This is the main foreground color");
  WriteInWindow(2, AlignLeft, colors.mainHighlight, colors.mainBackground,
                "   This is the main highlight color");
  WriteInWindow(6, AlignRight, colors.dataForeground, colors.dataBackground,
                "These are the 2 data entry colors");

  DrawBox(3, 13, 38, 12, ' ', colors.menuBorder, colors.menuBackground, true, true);
  WriteInWindow(2, AlignCentre, colors.menuForeground, colors.menuBackground,
                "This is the menu foreground color");
  WriteInWindow(3, AlignCentre, colors.menuHighlight, colors.menuBackground,
                "This is the menu highlight color");
  WriteInWindow(4, AlignCentre, colors.menuDisable, colors.menuBackground,
                "This is the menu disable color");
  WriteInWindow(8, AlignLeft, colors.selectBarForeground, colors.selectBarBackground,
                "     Select Bar colors");
  WriteInWindow(8, AlignLeft, colors.selectBarHighlight, colors.selectBarBackground, " A");

  // The sample error box saves nothing: slot 3 is where the value box
  // keeps the screen it must put back.
  DrawErrorBox(45, 18, "Error message foreground", "Error message highlight", false);

  DrawBox(43, 8, 30, 6, ' ', colors.helpBorder, colors.helpBackground, true, true);
  WriteInWindow(1, AlignCentre, colors.helpForeground, colors.helpBackground,
                "Help foreground color");
  WriteInWindow(2, AlignCentre, colors.helpKeyWords, colors.helpBackground,
                "Help key word color");
  WriteInWindow(3, AlignCentre, colors.helpHighlight, colors.helpBackground,
                "Help highlight color");
}

void AdjustColorValue(int16_t& setting, int16_t low, int16_t high) {
  OpenWindow(5, 3, 70, 5, false, false, 3, 0xB2);
  std::string arrows = "Use  \x1A  and  \x1B to change";
  WriteInWindow(1, AlignCentre, colors.mainForeground, colors.mainBackground, arrows);
  WriteInWindow(2, AlignCentre, colors.mainForeground, colors.mainBackground,
                lastChoiceText.view());
  WriteInWindow(3, AlignCentre, colors.mainForeground, colors.mainBackground,
                "Press ENTER when done");

  for (;;) {
    uint8_t extended = 0;
    uint8_t key = platform::OneKeyPress(&extended);
    if (key == platform::keys::Enter) break;
    if (key != 0 || (extended != platform::keys::Left && extended != platform::keys::Right))
      continue;  // Esc included: a value is only stepped back with the arrows
    // Each arrow wraps at its own end only: a value read from a file
    // outside the bounds steps towards them (20 and Left is 19).
    int value = setting;
    if (extended == platform::keys::Left && --value < low) value = high;
    if (extended == platform::keys::Right && ++value > high) value = low;
    setting = static_cast<int16_t>(value);
    DrawColorSamples();
  }

  RestoreScreen(3);
  DrawColorSamples();
}

void ColorSetup() {
  HelpPlace help("Change Colors");
  // The colour screen is an 80x25 screen of its own, centred like a box.
  StageScope centred(Stage::centre());
  OpenWindow(1, 1, 80, 25, false, false, 1, 0xB1);
  DrawColorSamples();

  // The bar comes first, whatever escapePressed held before.
  do {
    for (int i = 0; i < 8; ++i) menuBarItems[i] = BarItems[i];
    MenuBar(1, 1);
    if (escapePressed) break;
    HelpPlace item(HelpBelow, BarItems[menuBarChoice]);
    int column = PopupColumns[menuBarChoice];
    switch (menuBarChoice) {
      case Foregrd: adjustFromPopup(ForegroundEntries, column, 15); break;
      case Backgrd: adjustFromPopup(BackgroundEntries, column, 7); break;
      case Hilite: adjustFromPopup(HighlightEntries, column, 15); break;
      case Edges: adjustFromPopup(EdgeEntries, column, 15); break;
      case Save:
        if (confirmed(column, "Save colors to disk")) ReportSave(colorFileName.view(), SaveColorFile());
        break;
      case Load:
        // The panel keeps the old colours until it is drawn next.
        if (confirmed(column, "Load colors from disk")) LoadColorFile();
        break;
      case Default:
        if (confirmed(column, "Restore default colors")) {
          LoadDefaultColors();
          DrawColorSamples();
        }
        break;
      case Quit:
        if (confirmed(column, "Exit")) escapePressed = true;
        break;
    }
  } while (!escapePressed);

  escapePressed = false;
  RestoreScreen(1);
}

}  // namespace toolkit
