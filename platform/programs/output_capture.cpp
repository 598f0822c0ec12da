#include "platform/programs/output_capture.h"

#include <algorithm>
#include <new>
#include <utility>

namespace platform {
namespace {

constexpr int TabWidth = 8;

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Escape sequences that change which text is on which row (erasing the
// display, inserting or deleting lines, scroll regions, the alternate
// screen, a reset): the wraps noted for the rows no longer hold.
bool rearrangesRows(char final) {
  switch (final) {
    case 'J': case 'L': case 'M': case 'S': case 'T': case 'r': case 'h': case 'l': case '@': return true;
    default: return false;
  }
}

}  // namespace

OutputCapture::OutputCapture(RunCapture& capture, Terminal& terminal, int rows, int columns)
    : capture_(capture), terminal_(terminal), rows_(rows), columns_(columns),
      continues_(static_cast<std::size_t>(rows), 0) {
  column_ = terminal_.cursorColumn();
  seedRows_ = std::clamp(terminal_.cursorRow(), 0, rows_);
}

// The program has cleared or moved the rows: they are its own now, and the
// wraps noted for them no longer hold.
void OutputCapture::rowsRearranged() {
  std::fill(continues_.begin(), continues_.end(), 0);
  seedRows_ = 0;
}

void OutputCapture::noteWrap() {
  int row = terminal_.cursorRow();
  if (row >= 0 && row < rows_) continues_[static_cast<std::size_t>(row)] = 1;
}

void OutputCapture::resync() {
  column_ = std::clamp(terminal_.cursorColumn(), 0, columns_ - 1);
}

// The state of an escape sequence survives from one piece of output to the
// next: a read can end in the middle of one.
void OutputCapture::feed(const char* bytes, std::size_t length) {
  std::size_t start = 0;  // bytes before it are with the terminal
  auto flushTo = [&](std::size_t end) {
    if (end > start) terminal_.receive(bytes + start, end - start);
    start = end;
  };
  for (std::size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    switch (escape_) {
      case Escape::None:
        break;
      case Escape::Esc:
        if (c == '[') {
          escape_ = Escape::Csi;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
          escape_ = Escape::String;
        } else if (c >= 0x20 && c <= 0x2F) {
          escape_ = Escape::EscIntermediate;  // a character set: moves nothing
        } else {
          escape_ = Escape::None;
          flushTo(i + 1);
          if (c == 'c' || c == 'M' || c == 'D' || c == 'E') rowsRearranged();
          resync();
        }
        continue;
      case Escape::EscIntermediate:
        if (c >= 0x30) escape_ = Escape::None;
        continue;
      case Escape::Csi:
        if (c >= 0x40 && c <= 0x7E) {
          escape_ = Escape::None;
          // Colours and erasing in the line move no cursor.
          if (c != 'm' && c != 'K') {
            flushTo(i + 1);
            if (rearrangesRows(static_cast<char>(c))) rowsRearranged();
            resync();
          }
        }
        continue;
      case Escape::String:
        if (c == 0x07) escape_ = Escape::None;
        else if (c == 0x1B) escape_ = Escape::StringEsc;
        continue;
      case Escape::StringEsc:
        escape_ = c == 0x1B ? Escape::StringEsc : Escape::None;
        continue;
    }
    if (c == 0x1B) {
      escape_ = Escape::Esc;
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\n' || c == '\v' || c == '\f') {
      column_ = std::min(column_, columns_ - 1);
    } else if (c == '\b') {
      column_ = std::max(std::min(column_, columns_ - 1) - 1, 0);
    } else if (c == '\t') {
      column_ = std::min((std::min(column_, columns_ - 1) / TabWidth + 1) * TabWidth, columns_ - 1);
    } else if (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xC0)) {
      // A character: one at the margin with a wrap pending starts the next
      // row, which is noted once the terminal is where the wrap happens.
      if (column_ >= columns_) {
        flushTo(i);
        noteWrap();
        column_ = 0;
      }
      ++column_;
    }
  }
  flushTo(length);
}

// Out of memory for a line's text, here as at every step that keeps text:
// the line is lost, what was kept of it and what is still to come of it,
// and the program's run goes on (loseLine).
void OutputCapture::endLine(std::string_view text, bool continues) noexcept {
  if (lineLost_) {
    lineLost_ = continues;
    return;
  }
  try {
    if (pending_.size() < RunCapture::LineBytes)
      pending_.append(continues ? text : trimmedRight(text));
    if (continues) return;
    capture_.addLine(std::move(pending_));
  } catch (...) {
    lineLost_ = continues;
  }
  pending_.clear();
}

void OutputCapture::loseLine() noexcept {
  pending_ = std::string();
  partial_ = std::string();
  partialColumn_ = 0;
  lineLost_ = true;
}

void OutputCapture::rowScrolledOff(std::string_view text) noexcept {
  bool continues = continues_.front() != 0;
  continues_.erase(continues_.begin());
  continues_.push_back(0);
  if (plain_) return;
  if (seedRows_ > 0) {
    --seedRows_;
    return;
  }
  endLine(text, continues);
}

void OutputCapture::rowsOnScreen(int count) noexcept {
  for (int row = seedRows_; row < count; ++row) {
    const bool continues = continues_[static_cast<std::size_t>(row)] != 0;
    try {
      endLine(terminal_.rowText(row), continues);
    } catch (const std::bad_alloc&) {
      loseLine();
      lineLost_ = continues;
    }
  }
}

// A line of plain text is what it shows: a CR goes back to the start of
// the row the cursor is on (of a line wider than the screen, its last row),
// later characters overwrite, a backspace steps back, a tab goes on to the
// next tab stop.
void OutputCapture::plainText(const char* bytes, std::size_t length) noexcept {
  const auto columns = static_cast<std::size_t>(columns_);
  for (std::size_t i = 0; i < length; ++i) {
    try {
      plainCharacter(bytes[i], columns);
    } catch (const std::bad_alloc&) {
      loseLine();
    }
  }
}

void OutputCapture::plainCharacter(char c, std::size_t columns) {
  if (lineLost_) {
    lineLost_ = c != '\n';
    return;
  }
  if (c == '\n') {
    endLine(partial_, false);
    partial_.clear();
    partialColumn_ = 0;
  } else if (c == '\r') {
    // Right after the last column of a row the cursor is still on it.
    if (partialColumn_ > 0 && partialColumn_ % columns == 0) partialColumn_ -= columns;
    else partialColumn_ -= partialColumn_ % columns;
  } else if (c == '\b') {
    if (partialColumn_ % columns != 0) --partialColumn_;
  } else if (partialColumn_ < RunCapture::LineBytes) {
    if (c == '\t') {
      std::size_t rowStart = partialColumn_ - partialColumn_ % columns;
      std::size_t next = std::min(partialColumn_ + TabWidth - partialColumn_ % TabWidth, rowStart + columns - 1);
      if (partial_.size() < next) partial_.resize(next, ' ');
      partialColumn_ = next;
      return;
    }
    if (partialColumn_ < partial_.size()) partial_[partialColumn_] = c;
    else partial_ += c;
    ++partialColumn_;
  }
}

void OutputCapture::leavePlainText() {
  if (!plain_) return;
  plain_ = false;
  // The rows above the cursor's hold lines kept already; the line being
  // written goes on from its rows before the cursor's row.
  seedRows_ = std::clamp(terminal_.cursorRow(), 0, rows_ - 1);
  const auto columns = static_cast<std::size_t>(columns_);
  std::size_t rowsBefore = partialColumn_ / columns;
  if (partialColumn_ > 0 && partialColumn_ % columns == 0) --rowsBefore;  // a wrap pending
  column_ = static_cast<int>(partialColumn_ - rowsBefore * columns);
  try {
    pending_ = partial_.substr(0, std::min(partial_.size(), rowsBefore * columns));
  } catch (const std::bad_alloc&) {
    loseLine();
  }
  std::fill(continues_.begin(), continues_.end(), 0);
  partial_.clear();
  partialColumn_ = 0;
}

// The wraps noted no longer hold once the terminal reflows to a new width;
// the rows that are the seed's stay so, as far as they are still there.
void OutputCapture::resized(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  continues_.assign(static_cast<std::size_t>(rows_), 0);
  seedRows_ = std::min(seedRows_, rows_ - 1);
  if (!plain_) resync();
}

void OutputCapture::finish() noexcept {
  if (plain_) {
    if (lineLost_ || !trimmedRight(partial_).empty()) endLine(partial_, false);
    partial_.clear();
    return;
  }
  // Blank rows below the last text are no lines: they are not added, so
  // that none of the program's lines is dropped for them. A row whose text
  // cannot be read for want of memory counts as text.
  int end = rows_;
  try {
    while (end > seedRows_ && trimmedRight(terminal_.rowText(end - 1)).empty() &&
           continues_[static_cast<std::size_t>(end - 1)] == 0)
      --end;
  } catch (const std::bad_alloc&) {
  }
  rowsOnScreen(end);
  if (!pending_.empty()) endLine("", false);
}

}  // namespace platform
