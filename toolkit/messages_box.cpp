#include "toolkit/messages_box.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"
#include "toolkit/drawing.h"
#include "toolkit/help.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_layout.h"
#include "toolkit/screen_state.h"

namespace toolkit {
namespace {

// The box's place on the screen: the terminal's width less 2 columns on
// each side (76 columns on 80, with its shadow inside the screen), from row
// 3, with as many list rows as the terminal's height less 6 (19 on 25).
struct Geometry {
  int column, row, width, pageRows;
  int inner() const { return width - 2; }
};
constexpr int Margin = 2;
constexpr int BoxRow = 3;

Geometry geometry() {
  return {Margin + 1, BoxRow, platform::ScreenWidth() - 2 * Margin, platform::ScreenHeight() - 6};
}

// The first entry shown: kept between calls, so a box opened again scrolls
// as it did.
int topEntry = 0;
// The layer of the box the last call left on the screen: a call while it
// is still the top one (the caller showed an error over it and asks again)
// takes it off first rather than piling a box on it.
int leftOpen = 0;

void drawRow(const Diagnostic& entry, int row, int innerWidth, bool highlighted) {
  std::size_t kindStart = 0, kindLength = 0;
  // One blank on either side of the text.
  std::string text = " " + MessageRow(entry, static_cast<std::size_t>(innerWidth - 2), kindStart, kindLength);
  text.resize(static_cast<std::size_t>(innerWidth), ' ');
  int fg = highlighted ? colors.selectBarForeground : colors.menuForeground;
  int bg = highlighted ? colors.selectBarBackground : colors.menuBackground;
  int hi = highlighted ? colors.selectBarHighlight : colors.menuHighlight;
  const int column = windowOrigin.textLeft, y = windowOrigin.top + row;
  WriteAt(text, column, y, fg, bg);
  if (kindLength > 0) PaintCells(column + 1 + static_cast<int>(kindStart), y, static_cast<int>(kindLength), hi, bg);
}

// Quotation marks that code page 437 lacks, as tools write them in a UTF-8
// locale (gcc puts them around names), become the plain ones.
std::string plainQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size()) {
      auto c = static_cast<unsigned char>(text[i + 2]);
      if (c == 0x98 || c == 0x99 || c == 0x9C || c == 0x9D) {
        out += c <= 0x99 ? '\'' : '"';
        // With the loop's own step this passes all three bytes, so one quotation mark gives one
        // character.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string MessageRow(const Diagnostic& entry, std::size_t width, std::size_t& kindStart,
                       std::size_t& kindLength) {
  std::string place;
  if (!entry.name.empty()) {
    std::string suffix = entry.line > 0 ? ":" + std::to_string(entry.line) + ": " : ": ";
    std::size_t nameRoom = width / 2 > suffix.size() ? width / 2 - suffix.size() : 1;
    place = FitName(entry.name, nameRoom) + suffix;
  }
  std::string kind = platform::ShownText(entry.kindWord);
  std::string rest = kind.empty() ? "" : kind + ": ";
  rest += platform::ShownText(plainQuotes(entry.text));
  std::string row = place + rest;
  if (row.size() > width) row = row.substr(0, width - 3) + "...";
  kindStart = place.size();
  kindLength = std::min(kind.size(), row.size() > kindStart ? row.size() - kindStart : 0);
  return row;
}

void MessagesBox(const std::vector<Diagnostic>& entries, std::size_t droppedLines) {
  escapePressed = true;
  const int n = static_cast<int>(entries.size());
  if (n == 0) return;
  // The box is drawn on the terminal itself, whatever opened it.
  StageScope onScreen(Stage::screen());
  Geometry box{};
  int visible = 0;
  bool open = leftOpen != 0 && TopLayerId() == leftOpen;
  auto layOut = [&] {
    box = geometry();
    visible = std::min(n, box.pageRows);
    messagesIndex = std::clamp(messagesIndex, 0, n - 1);
    topEntry = std::clamp(topEntry, std::max(0, messagesIndex - visible + 1),
                          std::min(messagesIndex, n - visible));
    if (open) RestoreScreen(1);
    OpenMenuWindow(box.column, box.row, box.width, visible + 2, true, true, 1);
    open = true;
    leftOpen = TopLayerId();
    WriteInWindow(0, AlignCentre, colors.menuHighlight, colors.menuBackground,
                  " " + DiagnosticCounts(entries) + " ");
    if (droppedLines > 0)
      WriteInWindow(visible + 1, AlignCentre, colors.menuHighlight, colors.menuBackground,
                    " " + std::to_string(droppedLines) + " lines were dropped ");
  };
  layOut();
  SetCursorShape(0);

  HelpPlace help("messages");
  ListInput mouseKeys;
  for (;;) {
    for (int r = 0; r < visible; ++r)
      drawRow(entries[static_cast<std::size_t>(topEntry + r)], r + 1, box.inner(),
              topEntry + r == messagesIndex);
    uint8_t extended = 0;
    uint8_t key = ReadListKey(&extended, messagesIndex - topEntry + 1, visible, box.inner(), mouseKeys);
    if (key == platform::keys::Esc) return;
    if (key == platform::keys::Enter) {
      escapePressed = false;
      return;
    }
    if (key != 0) continue;
    switch (extended) {
      case ListResized: layOut(); break;
      case platform::keys::Up: --messagesIndex; break;
      case platform::keys::Down: ++messagesIndex; break;
      case platform::keys::PgUp: messagesIndex -= visible; topEntry -= visible; break;
      case platform::keys::PgDn: messagesIndex += visible; topEntry += visible; break;
      case platform::keys::Home: messagesIndex = 0; break;
      case platform::keys::End: messagesIndex = n - 1; break;
      default: break;
    }
    messagesIndex = std::clamp(messagesIndex, 0, n - 1);
    topEntry = std::clamp(topEntry, 0, n - visible);
    if (messagesIndex < topEntry) topEntry = messagesIndex;
    if (messagesIndex >= topEntry + visible) topEntry = messagesIndex - visible + 1;
  }
}

}  // namespace toolkit
