#include "toolkit/widgets/menu_bar.h"

#include <algorithm>
#include <string>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/screen/screen_layout.h"

namespace toolkit {
namespace {

void paintItem(int column, int row, int width, int k, bool highlighted) {
  int length = static_cast<int>(menuBarItems[k].length());
  int start = column + width * k;
  if (highlighted) {
    PaintCells(start, row, length + 2, colors.selectBarForeground, colors.selectBarBackground);
    PaintCells(start + 1, row, 1, colors.selectBarHighlight, colors.selectBarBackground);
  } else {
    PaintCells(start, row, length + 2, colors.menuForeground, colors.menuBackground);
    PaintCells(start + 1, row, 1, colors.menuHighlight, colors.menuBackground);
  }
}

// The item whose cell of the bar a click hit, or -1: each item owns its
// width's share of the row, the last one the rest of it.
int itemClicked(const platform::Key& click, int column, int row, int width, int n) {
  if (!click.isClick() || click.row != row || click.column < column || width <= 0) return -1;
  int i = (click.column - column) / width;
  return i < n ? i : n - 1;
}

// The items in use and their hot letters.
int countItems(char hot[13]) {
  int n = 0;
  while (n < 13 && !menuBarItems[n].empty()) {
    hot[n] = menuBarItems[n][0];
    ++n;
  }
  return n;
}

// The bar of n items (n > 0) across the stage (the whole width of the
// terminal for the desktop's bar) with menuBarCurrent highlighted; sets the
// count and the cell width.
void drawBar(int column, int row, int n, const char hot[13]) {
  menuBarCount = static_cast<uint8_t>(n);
  const int width = StageWidth();
  int w = width / n;
  int r = width % n;
  menuBarCellWidth = w;
  if (menuBarCurrent >= n) menuBarCurrent = static_cast<int16_t>(n - 1);

  // The bar, written with the teletype output in the bar colours.
  std::string bar = " ";
  for (int i = 0; i < n; ++i) {
    bar += menuBarItems[i].view();
    int pad = w - static_cast<int>(menuBarItems[i].length());
    if (i == n - 1) pad += r - 1;
    if (pad > 0) bar.append(static_cast<std::size_t>(pad), ' ');
  }
  // Written straight into the row rather than through the cursor, so that a
  // bar reaching the last column of the last row can never scroll the screen.
  WriteAt(bar.substr(0, static_cast<std::size_t>(width + 1 - column)), column, row,
          colors.menuForeground, colors.menuBackground);
  GotoCell(column + static_cast<int>(std::min<std::size_t>(bar.size(), width - column)), row);
  for (int i = 0; i < n; ++i)
    WriteAt(std::string(1, hot[i]), column + 1 + i * w, row, colors.menuHighlight,
            colors.menuBackground);
  paintItem(column, row, w, menuBarCurrent, true);
}

}  // namespace

void ResetMenuBar() {
  menuAutoOpen = false;
  menuBarCommandKeys = {};
  menuBarCommandKey = 0;
}

int BarItemColumn(int item) {
  return item * (platform::ScreenColumns / std::max<int>(1, menuBarCount)) + 1;
}

bool HotLetterMatches(uint8_t key, char hot) {
  return platform::SameIgnoringCase(static_cast<char>(key), hot);
}

void DrawMenuBar(int column, int row) {
  if (menuBarCurrent < 0) menuBarCurrent = 0;
  char hot[13] = {};
  if (const int n = countItems(hot); n > 0) drawBar(column, row, n, hot);
}

void MenuBar(int column, int row) {
  lastChoiceText.clear();
  menuBarCommandKey = 0;
  const auto commandKeys = menuBarCommandKeys;
  menuBarCommandKeys = {};
  SetCursorShape(0);
  escapePressed = false;
  if (menuBarCurrent < 0) menuBarCurrent = 0;

  char hot[13] = {};
  const int n = countItems(hot);
  if (n == 0) {  // nothing to choose from: behave as Esc
    escapePressed = true;
    menuBarChoice = -1;
    lastChoiceText = "Escape";
    return;
  }
  drawBar(column, row, n, hot);
  int w = menuBarCellWidth;
  menuBarChoice = menuBarCurrent;
  // F1 tells of the highlighted item.
  HelpPlace help;
  help.moveTo(menuBarItems[menuBarCurrent].view());

  bool escaped = false;
  int chosen = -1;
  while (chosen < 0 && !escaped && menuBarCommandKey == 0) {
    // An automatic opening takes the remembered item itself rather than its
    // hot letter, which a later item could share. The request is used up
    // here, so a branch that opens no pop-up cannot make the bar reopen it
    // for ever.
    if (menuAutoOpen) {
      menuAutoOpen = false;
      chosen = menuBarCurrent;
      break;
    }
    platform::Key input = ReadStageInput();
    if (input.resized) {
      // The bar spreads over the new width.
      drawBar(column, row, n, hot);
      w = menuBarCellWidth;
      continue;
    }
    if (input.isMouse()) {
      chosen = itemClicked(input, column, row, w, n);
      continue;
    }
    uint8_t key = input.extended ? 0 : input.code;
    if (key == platform::keys::Esc) {
      escaped = true;
    } else if (key == platform::keys::Enter) {
      chosen = menuBarCurrent;
    } else if (key == 0) {
      uint8_t code = input.code;
      if (code == platform::keys::Left || code == platform::keys::Right) {
        paintItem(column, row, w, menuBarCurrent, false);
        int next = menuBarCurrent + (code == platform::keys::Left ? -1 : 1);
        if (next < 0) next = n - 1;
        if (next >= n) next = 0;
        menuBarCurrent = static_cast<int16_t>(next);
        menuBarChoice = static_cast<int16_t>(next);
        paintItem(column, row, w, next, true);
        help.moveTo(menuBarItems[next].view());
      }
      for (uint8_t command : commandKeys) {
        if (command == 0) break;
        if (command == code) menuBarCommandKey = code;
      }
    } else {
      for (int i = 0; i < n; ++i)
        if (HotLetterMatches(key, hot[i])) chosen = i;
    }
  }

  if (escaped) {
    escapePressed = true;
    menuBarChoice = -1;
  } else if (menuBarCommandKey != 0) {
    menuBarChoice = -1;
  } else {
    paintItem(column, row, w, menuBarCurrent, false);
    paintItem(column, row, w, chosen, true);
    menuBarCurrent = static_cast<int16_t>(chosen);
    menuBarChoice = static_cast<int16_t>(chosen);
    lastChoiceText = menuBarItems[chosen].view();
  }
  for (int i = 1; i < 13; ++i) menuBarItems[i].clear();
  if (escaped) lastChoiceText = "Escape";
}

}  // namespace toolkit
