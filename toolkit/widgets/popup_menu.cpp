#include "toolkit/widgets/popup_menu.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

void paintEntry(int k, bool highlighted) {
  int row = windowOrigin.top + k;
  if (highlighted) {
    PaintCells(windowOrigin.textLeft, row, windowOrigin.textWidth, colors.selectBarForeground,
               colors.selectBarBackground);
    PaintCells(windowOrigin.textLeft + 1, row, 1, colors.selectBarHighlight,
               colors.selectBarBackground);
  } else {
    PaintCells(windowOrigin.textLeft, row, windowOrigin.textWidth, colors.menuForeground,
               colors.menuBackground);
    PaintCells(windowOrigin.textLeft + 1, row, 1, colors.menuHighlight, colors.menuBackground);
  }
}

// What a click means to a menu of n entries on the screen: the entry it
// chose (1..n), 0 for a click that closes the menu as Esc does (outside the
// box), -1 for one that does nothing (the frame, a disabled entry).
int entryClicked(const platform::Key& click, int n) {
  int left = windowOrigin.textLeft - 1, right = windowOrigin.textLeft + windowOrigin.textWidth;
  int top = windowOrigin.top, bottom = windowOrigin.top + n + 1;
  if (click.column < left || click.column > right || click.row < top || click.row > bottom)
    return 0;
  int k = click.row - top;
  bool onText = click.column > left && click.column < right && k >= 1 && k <= n;
  return onText && !popupDisabled[k] ? k : -1;
}

// The start of an entry that stays whole when the entry is cut: the label
// of an entry that names a file, up to " - " ("Main File      - "), or else
// a hot key with the blanks after it ("4  " of a program entry), so that
// the user still sees which key chooses it. 0 when there is neither.
std::size_t entryLabel(std::string_view text) {
  constexpr std::string_view labelEnd = " - ";
  if (const std::size_t name = text.find(labelEnd); name != std::string_view::npos)
    return name + labelEnd.size();
  std::size_t blanks = 1;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  return text.size() > 1 && text[0] != ' ' && blanks > 1 ? blanks : 0;
}

// An entry as it fits into `room` columns: its label whole and the rest cut
// keeping its end; an entry without a label, or with one that leaves no
// room, cut keeping its end.
std::string fitEntry(std::string_view text, std::size_t room) {
  const std::size_t label = entryLabel(text);
  if (label > 0 && label + 4 <= room)
    return std::string(text.substr(0, label)) + CutFromLeft(text.substr(label), room - label);
  return CutFromLeft(text, room);
}

}  // namespace

void ResetPopupTables() {
  for (auto& item : popupItems) item.clear();
  popupDisabled.fill(false);
  popupStartEntry = 1;
}

void PopupMenu(int column, int row, int slot, std::string_view title) {
  menuAutoOpen = false;
  lastChoiceText.clear();
  SetCursorShape(0);
  escapePressed = false;

  int n = 0;
  int longest = 0;
  while (n < 23 && !popupItems[n + 1].empty()) {
    ++n;
    longest = std::max(longest, static_cast<int>(popupItems[n].length()));
  }
  if (n == 0) {  // nothing to show
    popupChoice = 0;
    ResetPopupTables();
    return;
  }

  // A box that would pass the screen's edge with its shadow is made
  // narrower, its entries cut to fit; one too tall shows fewer entries.
  int width = longest + 4;
  while (width > 5 && !BoxOnScreen(column, 1, width, 1, true)) --width;
  while (n > 1 && !BoxOnScreen(column, row, width, n + 2, true)) --n;
  const auto room = static_cast<std::size_t>(width - 4);

  OpenMenuWindow(column, row, width, n + 2, true, true, slot);
  WriteInWindow(0, AlignCentre, colors.menuHighlight, colors.menuBackground,
                CutFromLeft(title, static_cast<std::size_t>(width - 2)));

  char hot[25] = {};
  for (int k = 1; k <= n; ++k) {
    std::string text(popupItems[k].view());
    int textColor = colors.menuForeground;
    int hotColor = colors.menuHighlight;
    if (popupDisabled[k]) textColor = hotColor = colors.menuDisable;
    if (text == separatorMark) {
      popupDisabled[k] = true;
      textColor = hotColor = colors.menuBorder;
      text.assign(room, static_cast<char>(0xC4));
    } else if (text.size() > room) {
      text = fitEntry(text, room);
    }
    // The hot letter is the entry's own first character, also when the
    // entry had to be cut at its start.
    hot[k] = popupItems[k].view()[0];
    WriteInWindow(k, AlignLeft, textColor, colors.menuBackground, " " + text);
    WriteInWindow(k, AlignLeft, hotColor, colors.menuBackground, std::string(" ") + text[0]);
  }

  // The highlight starts on the start entry, or the first enabled one after
  // it, so that a menu whose first entries are disabled still works.
  int current = popupStartEntry >= 1 && popupStartEntry <= n ? popupStartEntry : 1;
  bool anyEnabled = false;
  for (int k = 1; k <= n; ++k) anyEnabled = anyEnabled || !popupDisabled[k];
  if (anyEnabled)
    while (popupDisabled[current]) current = current % n + 1;
  popupChoice = static_cast<int16_t>(current);
  paintEntry(current, true);
  // F1 tells of the highlighted entry.
  HelpPlace help;
  help.moveTo(popupItems[current].view());

  bool done = false;
  while (!done) {
    platform::Key input = ReadStageInput();
    if (input.resized) continue;  // the box moved with its stage
    if (input.isMouse()) {
      int k = input.isClick() ? entryClicked(input, n) : -1;
      if (k >= 0) {
        popupChoice = static_cast<int16_t>(k);
        done = true;
      }
      continue;
    }
    uint8_t key = input.extended ? 0 : input.code;
    if (key == platform::keys::Esc) {
      popupChoice = 0;
      done = true;
    } else if (key == platform::keys::Enter) {
      popupChoice = anyEnabled ? static_cast<int16_t>(current) : 0;
      done = true;
    } else if (key == 0) {
      uint8_t code = input.code;
      if ((code == platform::keys::Up || code == platform::keys::Down) && anyEnabled) {
        int next = current;
        do {
          if (code == platform::keys::Up)
            next = next == 1 ? n : next - 1;
          else
            next = next == n ? 1 : next + 1;
        } while (popupDisabled[next]);
        paintEntry(current, false);
        current = next;
        popupChoice = static_cast<int16_t>(current);
        paintEntry(current, true);
        help.moveTo(popupItems[current].view());
      } else if ((code == platform::keys::Left || code == platform::keys::Right) &&
                 menuNeighbourSwitch && menuBarCount > 0) {
        int next = menuBarCurrent + (code == platform::keys::Right ? 1 : -1);
        if (next >= menuBarCount) next = 0;
        if (next < 0) next = menuBarCount - 1;
        menuBarCurrent = static_cast<int16_t>(next);
        popupChoice = 0;
        menuAutoOpen = true;
        done = true;
      }
    } else {
      int match = 0;
      for (int k = 1; k <= n; ++k)
        if (!popupDisabled[k] && HotLetterMatches(key, hot[k])) match = k;
      if (match) {
        popupChoice = static_cast<int16_t>(match);
        done = true;
      }
    }
  }

  if (popupChoice != 0) lastChoiceText = popupItems[popupChoice].view();
  ResetPopupTables();
  RestoreScreen(slot);
}

}  // namespace toolkit
