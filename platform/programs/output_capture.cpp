#include "platform/programs/output_capture.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/text/utf8.h"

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

// The output read as the terminal reads it (output_tokens.h), whose state
// survives from one piece of output to the next: a read can end in the
// middle of a sequence.
void OutputCapture::feed(const char* bytes, std::size_t length) {
  start_ = 0;
  bytes_ = bytes;
  for (std::size_t at = 0; at < length;) {
    const OutputTokens::Token token = tokens_.next(bytes, at, length);
    switch (token.kind) {
      case OutputTokens::Kind::Text:
        text(at, token.end);
        break;
      case OutputTokens::Kind::Control:
        control(bytes[token.end - 1]);
        break;
      case OutputTokens::Kind::Escape: {
        flushTo(token.end);
        const char final = tokens_.final();
        if (!tokens_.intermediate() && (final == 'c' || final == 'M' || final == 'D' || final == 'E'))
          rowsRearranged();
        resync();
        break;
      }
      case OutputTokens::Kind::Csi:
        // Colours and erasing in the line move no cursor.
        if (tokens_.final() != 'm' && tokens_.final() != 'K') {
          flushTo(token.end);
          if (rearrangesRows(tokens_.final())) rowsRearranged();
          resync();
        }
        break;
      default:
        break;
    }
    at = token.end;
  }
  flushTo(length);
  bytes_ = nullptr;
}

void OutputCapture::flushTo(std::size_t end) {
  if (end > start_) terminal_.receive(bytes_ + start_, end - start_);
  start_ = end;
}

void OutputCapture::control(char c) {
  if (c == '\r') {
    column_ = 0;
  } else if (c == '\n' || c == '\v' || c == '\f') {
    column_ = std::min(column_, columns_ - 1);
  } else if (c == '\b') {
    column_ = std::max(std::min(column_, columns_ - 1) - 1, 0);
  } else if (c == '\t') {
    column_ = std::min((std::min(column_, columns_ - 1) / TabWidth + 1) * TabWidth, columns_ - 1);
  }
}

// Printed text. An ASCII character takes one cell: one at the margin with
// a wrap pending starts the next row, which is noted once the terminal is
// where the wrap happens. What other characters take (none for a combining
// accent, two for a wide one) the terminal says: a run of them that cannot
// reach the last column is given to it in one go and its cursor read
// after; nearer the margin they go one at a time.
void OutputCapture::text(std::size_t from, std::size_t end) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
  // A character as the terminal is given it (vterm_guards.h): whole, or
  // what of it is no character.
  const auto characterEnd = [&](std::size_t i) {
    return i + DecodeUtf8(std::string_view(bytes_ + i, end - i)).length;
  };
  for (std::size_t i = from; i < end;) {
    if (byte(i) < 0x80) {
      if (column_ >= columns_) {
        flushTo(i);
        noteWrap();
        column_ = 0;
      }
      ++column_;
      ++i;
      continue;
    }
    std::size_t run = i;
    int most = column_;  // the furthest the run can reach
    while (run < end && most + (byte(run) < 0x80 ? 1 : 2) <= columns_ - 1) {
      most += byte(run) < 0x80 ? 1 : 2;
      run = byte(run) < 0x80 ? run + 1 : characterEnd(run);
    }
    if (run > i) {
      flushTo(run);
      column_ = std::clamp(terminal_.cursorColumn(), 0, columns_ - 1);
      i = run;
      continue;
    }
    const std::size_t next = characterEnd(i);
    oneCharacter(i, next);
    i = next;
  }
}

// A character that is not ASCII at the margin or near it, given to the
// terminal alone: whether it wrapped the row and where the cursor is now
// (a wrap pending when it filled the last column) are read from it.
void OutputCapture::oneCharacter(std::size_t from, std::size_t end) {
  flushTo(from);
  const int row = terminal_.cursorRow();
  const int last = columns_ - 1;
  const int column = std::min(column_, last);
  const bool pending = column_ >= columns_;
  flushTo(end);
  const int nowRow = terminal_.cursorRow(), nowColumn = terminal_.cursorColumn();
  if (nowRow != row || nowColumn < column) {
    // It went on on the next row; at the bottom the rows scrolled up.
    const int wrapped = nowRow == row ? row - 1 : row;
    if (wrapped >= 0 && wrapped < rows_) continues_[static_cast<std::size_t>(wrapped)] = 1;
    column_ = std::clamp(nowColumn, 0, last);
    return;
  }
  const std::string_view character(bytes_ + from, end - from);
  if (nowColumn > column) {
    // A wide character in the last two columns leaves a wrap pending.
    column_ = nowColumn == last && terminal_.cellWidth(nowRow, column) == 2 ? columns_ : nowColumn;
  } else if (!pending && column == last) {
    // Printed in the last column (a combining accent would not be alone
    // there); a cell that cannot be read for want of memory is taken for
    // an accent.
    try {
      if (terminal_.cellText(nowRow, last) == character) column_ = columns_;
    } catch (const std::bad_alloc&) {
    }
  }
}

void OutputCapture::endLine(std::string_view text, bool continues) noexcept {
  if (lineLost_) {
    lineLost_ = continues;
    return;
  }
  try {
    if (pending_.size() <= RunCapture::LineBytes)  // past it: cut by addLine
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
  partialColumn_ = partialCells_ = 0;
  multibyte_ = false;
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
// next tab stop, an erase in the line blanks its part of the cursor's row;
// colour changes are nothing. Erasing with a wrap pending is left to the
// emulator: the bytes from there on are not taken.
// Plain text: printable ASCII (and the characters of PlainNarrow, one cell
// each), CR, LF, tab and backspace, with colour changes (SGR) and erases in
// the line (EL) among them, which move no cursor. A sequence may still be
// under way at the end of a piece; what it turns out to be is judged when
// it ends.
std::size_t PlainTextEnd(const OutputTokens& tokens, OutputTokens::Token token, const char* bytes,
                         std::size_t at) {
  switch (token.kind) {
    case OutputTokens::Kind::Text:
      for (std::size_t i = at; i < token.end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) continue;
        // A character of PlainNarrow, whole in this piece.
        const Utf8Char ch = DecodeUtf8(std::string_view(bytes + i, token.end - i));
        if (ch.status != Utf8Status::Valid || !PlainNarrow(ch.ch)) return i;
        i += ch.length - 1;
      }
      return token.end;
    case OutputTokens::Kind::Control: {
      const char c = bytes[token.end - 1];
      return !tokens.inSequence() && (c == '\r' || c == '\n' || c == '\t' || c == '\b') ? token.end : at;
    }
    case OutputTokens::Kind::Csi:
      return tokens.leader() == 0 && !tokens.intermediate() && (tokens.final() == 'm' || tokens.final() == 'K')
                 ? token.end
                 : at;
    case OutputTokens::Kind::Partial:
    case OutputTokens::Kind::Ignored:
      return token.end;
    default:
      return at;
  }
}

std::size_t OutputCapture::plainText(const char* bytes, std::size_t length) noexcept {
  const auto columns = static_cast<std::size_t>(columns_);
  for (std::size_t at = 0; at < length;) {
    // What is not taken is read again by feed(): the state it starts from
    // is kept, a copy only where a sequence is under way.
    const bool ground = !tokens_.inSequence();
    OutputTokens before;
    if (!ground) before = tokens_;
    const OutputTokens::Token token = tokens_.next(bytes, at, length);
    std::size_t end = PlainTextEnd(tokens_, token, bytes, at);
    if (token.kind == OutputTokens::Kind::Csi && tokens_.final() == 'K' && end == token.end &&
        partialColumn_ > 0 && partialColumn_ % columns == 0)
      end = at;  // an erase with a wrap pending
    if (end < token.end) {
      if (token.kind == OutputTokens::Kind::Text && end > at) {
        try {
          plainRun(bytes + at, end - at);
        } catch (const std::bad_alloc&) {
          loseLine();
        }
        return end;  // the tokens stay outside a sequence, there as here
      }
      tokens_ = ground ? OutputTokens() : before;
      return at;
    }
    try {
      if (token.kind == OutputTokens::Kind::Text) {
        plainRun(bytes + at, token.end - at);
      } else if (token.kind == OutputTokens::Kind::Control) {
        plainCharacter(bytes[token.end - 1]);
      } else if (token.kind == OutputTokens::Kind::Csi && tokens_.final() == 'K' && !lineLost_) {
        const std::size_t rowStart = partialColumn_ - partialColumn_ % columns;
        const int mode = tokens_.argument(0);
        const std::size_t from = mode == 0 ? partialColumn_ : rowStart;
        const std::size_t to = std::min(mode == 1 ? partialColumn_ + 1 : rowStart + columns, partialCells_);
        for (std::size_t cell = from; cell < to; ++cell) putCell(cell, " ");
      }
    } catch (const std::bad_alloc&) {
      loseLine();
    }
    at = token.end;
  }
  return length;
}

// Text of the plain path: ASCII, and characters that take one cell in any
// terminal (PlainNarrow), each a cell of the line.
void OutputCapture::plainRun(const char* bytes, std::size_t n) {
  if (lineLost_) return;  // the rest of a line memory was lacking for
  std::size_t cells = 0;
  for (std::size_t i = 0; i < n; ++i) cells += !IsUtf8Continuation(bytes[i]);
  if (partialColumn_ == partialCells_ && partial_.size() + n <= RunCapture::LineBytes) {
    partial_.append(bytes, n);  // the common case: text at the end of the line
    partialColumn_ += cells;
    partialCells_ += cells;
    multibyte_ = multibyte_ || cells != n;
    return;
  }
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && IsUtf8Continuation(bytes[end])) ++end;
    if (partial_.size() <= RunCapture::LineBytes) {
      putCell(partialColumn_, std::string_view(bytes + i, end - i));
      ++partialColumn_;
    }
    i = end;
  }
}

// Where a cell of the line being written starts in its bytes.
std::size_t OutputCapture::byteOfCell(std::size_t cell) const {
  if (!multibyte_) return std::min(cell, partial_.size());
  std::size_t i = 0;
  for (std::size_t n = 0; i < partial_.size(); ++i)
    if (!IsUtf8Continuation(partial_[i]) && n++ == cell) break;
  return i;
}

// Writes one character into a cell of the line: over what is there, or
// after its end (the cells between blank).
void OutputCapture::putCell(std::size_t cell, std::string_view character) {
  if (cell >= partialCells_) {
    partial_.append(cell - partialCells_, ' ');
    partial_.append(character);
    partialCells_ = cell + 1;
  } else if (!multibyte_ && character.size() == 1) {
    partial_[cell] = character[0];
  } else {
    const std::size_t at = byteOfCell(cell);
    partial_.replace(at, byteOfCell(cell + 1) - at, character);
  }
  multibyte_ = multibyte_ || character.size() > 1;
}

void OutputCapture::plainCharacter(char c) {
  const auto columns = static_cast<std::size_t>(columns_);
  if (lineLost_) {
    lineLost_ = c != '\n';
    return;
  }
  if (c == '\n') {
    endLine(partial_, false);
    partial_.clear();
    partialColumn_ = partialCells_ = 0;
    multibyte_ = false;
  } else if (c == '\r') {
    // Right after the last column of a row the cursor is still on it.
    if (partialColumn_ > 0 && partialColumn_ % columns == 0) partialColumn_ -= columns;
    else partialColumn_ -= partialColumn_ % columns;
  } else if (c == '\b') {
    if (partialColumn_ % columns != 0) --partialColumn_;
  } else if (c == '\t' && partial_.size() <= RunCapture::LineBytes) {
    std::size_t rowStart = partialColumn_ - partialColumn_ % columns;
    std::size_t next = std::min(partialColumn_ + TabWidth - partialColumn_ % TabWidth, rowStart + columns - 1);
    if (partialCells_ < next) {
      partial_.append(next - partialCells_, ' ');
      partialCells_ = next;
    }
    partialColumn_ = next;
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
    pending_ = partial_.substr(0, byteOfCell(rowsBefore * columns));
  } catch (const std::bad_alloc&) {
    loseLine();
  }
  std::fill(continues_.begin(), continues_.end(), 0);
  partial_.clear();
  partialColumn_ = partialCells_ = 0;
  multibyte_ = false;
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
    partialColumn_ = partialCells_ = 0;
    multibyte_ = false;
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
