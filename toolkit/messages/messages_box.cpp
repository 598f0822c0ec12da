#include "toolkit/messages/messages_box.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

// The box's place on the screen: the terminal's width less 2 columns on
// each side (76 columns on 80, with its shadow inside the screen), from row
// 3, as tall as the terminal's height less 4 at the most (21 rows on 25, its
// shadow above the status line): the list, a parting line, the whole text
// of the entry under the bar, and the frames.
struct Geometry {
  int column, row, width, rowsAtMost;
  int inner() const { return width - 2; }
};
constexpr int Margin = 2;
constexpr int BoxRow = 3;
// The whole text of the highlighted entry takes up to four rows.
constexpr int TextRowsAtMost = 4;

Geometry geometry() {
  return {Margin + 1, BoxRow, platform::ScreenWidth() - 2 * Margin, platform::ScreenHeight() - 4};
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
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The row of the whole text: as many rows as it needs in `width` cells, up
// to TextRowsAtMost, broken at blanks where it can.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<int>(rows.size()) == TextRowsAtMost) {
      rows.back() = rows.back().substr(0, std::min(rows.back().size(), width - 3)) + "...";
      break;
    }
    std::size_t take = std::min(width, text.size() - at);
    if (at + take < text.size()) {
      std::size_t blank = text.rfind(' ', at + take);
      if (blank != std::string::npos && blank > at + width / 2) take = blank - at + 1;
    }
    rows.push_back(text.substr(at, take));
    while (!rows.back().empty() && rows.back().back() == ' ') rows.back().pop_back();
    at += take;
  }
  if (rows.empty()) rows.emplace_back();
  return rows;
}

}  // namespace

std::string MessageText(const Diagnostic& entry) {
  std::string text;
  if (!entry.name.empty()) {
    text = platform::ShownText(entry.name);
    if (entry.line > 0) text += ":" + std::to_string(entry.line);
    if (entry.line > 0 && entry.column > 0) text += ":" + std::to_string(entry.column);
    text += ": ";
  }
  if (!entry.kindWord.empty()) text += platform::ShownText(entry.kindWord) + ": ";
  return text + platform::ShownText(plainQuotes(entry.text));
}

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
  messagesAction = MessagesAction::Close;
  const int n = static_cast<int>(entries.size());
  if (n == 0) return;
  // The box is drawn on the terminal itself, whatever opened it.
  StageScope onScreen(Stage::screen());
  Geometry box{};
  int visible = 0, textRows = 1, firstTextRow = 0;
  std::size_t textWidth = 0;
  bool open = leftOpen != 0 && TopLayerId() == leftOpen;
  auto layOut = [&] {
    box = geometry();
    // The text rows: as many as the longest whole text needs, so that the
    // box keeps its size while the bar moves.
    textWidth = static_cast<std::size_t>(box.inner() - 2);
    textRows = 1;
    for (const Diagnostic& d : entries) {
      if (textRows == TextRowsAtMost) break;
      textRows = std::max(textRows, static_cast<int>(wrapped(MessageText(d), textWidth).size()));
    }
    visible = std::min(n, box.rowsAtMost - 3 - textRows);
    const int partRow = visible + 1, bottomRow = partRow + 1 + textRows;
    firstTextRow = partRow + 1;
    messagesIndex = std::clamp(messagesIndex, 0, n - 1);
    topEntry = std::clamp(topEntry, std::max(0, messagesIndex - visible + 1),
                          std::min(messagesIndex, n - visible));
    if (open) RestoreScreen(1);
    OpenMenuWindow(box.column, box.row, box.width, bottomRow + 1, true, true, 1);
    open = true;
    leftOpen = TopLayerId();
    WriteInWindow(0, AlignCentre, colors.menuHighlight, colors.menuBackground,
                  " " + DiagnosticCounts(entries) + " ");
    // The parting line joins the frame's sides, in the frame's style.
    const int partY = windowOrigin.top + partRow, left = windowOrigin.textLeft - 1;
    WriteInWindow(partRow, AlignLeft, colors.menuForeground, colors.menuBackground,
                  std::string(static_cast<std::size_t>(box.inner()), static_cast<char>(BorderChar(horizontal))));
    platform::PutCell(left, partY, BorderChar(leftTee), platform::CellAttr(left, partY));
    platform::PutCell(left + box.width - 1, partY, BorderChar(rightTee), platform::CellAttr(left + box.width - 1, partY));
    WriteInWindow(bottomRow, 101, colors.menuHighlight, colors.menuBackground, MessagesKeysText);
    if (droppedLines > 0)
      WriteInWindow(bottomRow, AlignRight, colors.menuHighlight, colors.menuBackground,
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
    std::vector<std::string> text = wrapped(MessageText(entries[static_cast<std::size_t>(messagesIndex)]), textWidth);
    for (int r = 0; r < textRows; ++r) {
      std::string row = " " + (r < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(r)] : "");
      row.resize(static_cast<std::size_t>(box.inner()), ' ');
      WriteAt(row, windowOrigin.textLeft, windowOrigin.top + firstTextRow + r, colors.menuForeground,
              colors.menuBackground);
    }
    uint8_t extended = 0;
    uint8_t key = ReadListKey(&extended, messagesIndex - topEntry + 1, visible, box.inner(), mouseKeys);
    if (key == platform::keys::Esc) return;
    if (key == platform::keys::Enter) messagesAction = MessagesAction::Open;
    if (key == 0 && extended == platform::keys::F7) messagesAction = MessagesAction::Previous;
    if (key == 0 && extended == platform::keys::F9) messagesAction = MessagesAction::Next;
    if (key == 0 && extended == platform::keys::F5) messagesAction = MessagesAction::BuildAgain;
    if (messagesAction != MessagesAction::Close) {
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
