#include "platform/programs/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

// The 16 PC colours as a VGA shows them.
constexpr uint8_t PcRgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// ANSI colour order (black, red, green, yellow, blue ...) and PC order
// (black, blue, green, cyan, red ...) differ by swapping bits 0 and 2.
int swapRedBlue(int c) { return (c & ~5) | ((c & 1) << 2) | ((c & 4) >> 2); }

int nearestPc(int r, int g, int b, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    long dr = r - PcRgb[i][0], dg = g - PcRgb[i][1], db = b - PcRgb[i][2];
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void xtermRgb(int index, int& r, int& g, int& b) {
  if (index >= 232) {
    r = g = b = 8 + 10 * (index - 232);
    return;
  }
  static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  r = level[i / 36];
  g = level[(i / 6) % 6];
  b = level[i % 6];
}

// A colour of the program as one of the first `count` PC colours (16 for
// foregrounds, 8 for backgrounds).
int pcColor(const VTermColor& color, int count) {
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    int index = color.indexed.idx;
    if (index < 16) return (swapRedBlue(index & 7) | (index & 8)) & (count - 1);
    int r, g, b;
    xtermRgb(index, r, g, b);
    return nearestPc(r, g, b, count);
  }
  return nearestPc(color.rgb.red, color.rgb.green, color.rgb.blue, count);
}

// A cell's characters as UTF-8: an empty cell a blank, the right half of
// a wide character nothing.
void appendCellText(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == 0xFFFFFFFFu) return;
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out, cell.chars[i]);
}

// A row's cells as its text (appendCellText), up to its last cell written:
// written blanks at its end are kept, cells never written (or erased) are
// not. cellAt(col) gives the cell, or nullptr where there is none.
template <typename CellAt>
std::string rowCellsText(int cols, CellAt cellAt) {
  std::string text;
  text.reserve(static_cast<size_t>(cols) + 8);
  size_t written = 0;
  for (int col = 0; col < cols; ++col) {
    const VTermScreenCell* cell = cellAt(col);
    if (!cell) continue;
    appendCellText(text, *cell);
    if (cell->chars[0] != 0) written = text.size();
  }
  text.resize(written);
  return text;
}

// SGR that gives a cell the attribute `attr`. The current text colours
// become the terminal's default colours, so that cells in them are flagged
// "default" and stay in the text colours when they come back.
void appendSgr(std::string& out, uint8_t attr, uint8_t textAttr) {
  out += "\033[0";
  if ((attr & 0x7F) != (textAttr & 0x7F)) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    out += fg >= 8 ? ";9" : ";3";
    out += char('0' + swapRedBlue(fg & 7));
    out += ";4";
    out += char('0' + swapRedBlue(bg));
  }
  if (attr & 0x80) out += ";5";
  out += 'm';
}

}  // namespace

struct ChildScreen::Callbacks {
  // Keys and answers to the program's queries, queued for the terminal.
  // Called from inside libvterm: nothing may be thrown through it, so the
  // queue's room is reserved beforehand and what does not fit is dropped.
  static void onOutput(const char* bytes, size_t length, void* user) {
    static_cast<ChildScreen*>(user)->sendBytes(bytes, length);
  }

  static int onDamage(VTermRect rect, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    int top = std::max(rect.start_row, 0), bottom = std::min(rect.end_row, self->rows_);
    int left = std::max(rect.start_col, 0), right = std::min(rect.end_col, self->columns_);
    if (top >= bottom || left >= right) return 1;
    if (self->damageTop_ >= self->damageBottom_) {
      self->damageTop_ = top;
      self->damageBottom_ = bottom;
      self->damageLeft_ = left;
      self->damageRight_ = right;
      return 1;
    }
    self->damageTop_ = std::min(self->damageTop_, top);
    self->damageBottom_ = std::max(self->damageBottom_, bottom);
    self->damageLeft_ = std::min(self->damageLeft_, left);
    self->damageRight_ = std::max(self->damageRight_, right);
    return 1;
  }

  // Row 0 scrolled off the top: its text for the capture.
  static int onPushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    if (!self->capture_) return 0;
    std::string text;
    try {
      text = rowCellsText(cols, [&](int col) { return &cells[col]; });
    } catch (...) {
      text.clear();
    }
    self->capture_->rowScrolledOff(text);
    return 1;
  }

  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<ChildScreen*>(user)->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_MOUSE) static_cast<ChildScreen*>(user)->mouseWanted_ = value->number != VTERM_PROP_MOUSE_NONE;
    return 1;
  }
};

ChildScreen::~ChildScreen() {
  if (vt_) vterm_free(vt_);
}

bool ChildScreen::open() {
  rows_ = ScreenHeight();
  columns_ = ScreenWidth();
  vt_ = vterm_new(rows_, columns_);
  if (!vt_) return false;
  vtInput_.attach(vt_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::onOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  static const VTermScreenCallbacks callbacks = {
      &Callbacks::onDamage, nullptr, nullptr, &Callbacks::onTermProp,
      nullptr,              nullptr, nullptr, nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCREEN);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  textAttr_ = TextAttr();
  pending_.reserve(PendingLimit);
  seed();
  return true;
}

// How far the bytes are plain text (PlainTextEnd, output_capture.h).
size_t ChildScreen::plainPrefix(const char* bytes, size_t length) {
  for (size_t at = 0; at < length;) {
    const OutputTokens::Token token = plainTokens_.next(bytes, at, length);
    const size_t end = PlainTextEnd(plainTokens_, token, bytes, at);
    if (end < token.end) return end;
    at = token.end;
  }
  return length;
}

void ChildScreen::write(const char* bytes, size_t length) {
  if (plain_) {
    // The capture takes plain text's lines from the bytes, also of what is
    // held or skipped, and tells how far they are plain text; it may stop
    // short of that where it cannot follow the screen without the emulator.
    const size_t plainBytes = capture_ ? capture_->plainText(bytes, length) : plainPrefix(bytes, length);
    plain_ = plainBytes == length;
    if (plain_) {
      // Plain text is held until the screen is copied (or there is much of
      // it), so that what scrolls off meanwhile can be skipped in one go
      // however small the pieces are in which the program writes.
      if (pending_.size() + length > PendingLimit) flushPlainText();
      if (length > PendingLimit) {
        if (!skipScrolledText(bytes, length)) vtInput_.feed(bytes, length);
      } else {
        pending_.append(bytes, length);
      }
      return;
    }
    flushPlainText();
    if (capture_) {
      // From here on the rows are read.
      vtInput_.feed(bytes, plainBytes);
      capture_->leavePlainText();
      readScrolledRows();
      bytes += plainBytes;
      length -= plainBytes;
    }
  }
  passOn(bytes, length);
}

void ChildScreen::passOn(const char* bytes, size_t length) {
  if (capture_ && !capture_->plain()) capture_->feed(bytes, length);
  else vtInput_.feed(bytes, length);
}

void ChildScreen::startCapture(RunCapture* capture) {
  if (!capture || !vt_) return;
  OutputCapture::Terminal& terminal = *this;
  capture_ = std::make_unique<OutputCapture>(*capture, terminal, rows_, columns_);
  if (!plain_) {
    capture_->leavePlainText();
    readScrolledRows();
  }
}

// The rows that scroll off are handed over from here on.
void ChildScreen::readScrolledRows() {
  static const VTermScreenCallbacks callbacks = {
      &Callbacks::onDamage, nullptr, nullptr, &Callbacks::onTermProp,
      nullptr,              nullptr, &Callbacks::onPushLine, nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
}

void ChildScreen::finishCapture() {
  if (!capture_) return;
  flushPlainText();
  capture_->finish();
}

void ChildScreen::receive(const char* bytes, size_t length) { vtInput_.feed(bytes, length); }

int ChildScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row;
}

int ChildScreen::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col;
}

std::string ChildScreen::rowText(int row) const {
  VTermScreenCell cell;
  return rowCellsText(columns_, [&](int col) -> const VTermScreenCell* {
    return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) ? &cell : nullptr;
  });
}

std::string ChildScreen::cellText(int row, int column) const {
  std::string text;
  VTermScreenCell cell;
  if (vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell) && cell.chars[0] != 0) appendCellText(text, cell);
  return text;
}

int ChildScreen::cellWidth(int row, int column) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell) ? cell.width : 1;
}

void ChildScreen::flushPlainText() {
  if (pending_.empty()) return;
  if (!skipScrolledText(pending_.data(), pending_.size())) vtInput_.feed(pending_.data(), pending_.size());
  pending_.clear();
}

bool ChildScreen::followImageSize() {
  if (ScreenHeight() == rows_ && ScreenWidth() == columns_) return false;
  flushPlainText();  // written before the resize, at the old size
  rows_ = ScreenHeight();
  columns_ = ScreenWidth();
  vterm_set_size(vt_, rows_, columns_);
  vtInput_.resized(rows_, columns_);
  if (capture_) capture_->resized(rows_, columns_);
  vterm_screen_flush_damage(screen_);
  // The image kept what fitted of the old size; the terminal's cells are
  // what counts, so all of them are copied.
  damageTop_ = damageLeft_ = 0;
  damageBottom_ = rows_;
  damageRight_ = columns_;
  return true;
}

void ChildScreen::resetDamage() { damageTop_ = damageBottom_ = damageLeft_ = damageRight_ = 0; }

void ChildScreen::copyToImage() {
  flushPlainText();
  vterm_screen_flush_damage(screen_);
  if (damageTop_ < damageBottom_) {
    for (int row = damageTop_; row < damageBottom_; ++row)
      for (int col = damageLeft_; col < damageRight_; ++col) copyCell(row, col);
    resetDamage();
  }
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  GotoXY(pos.col + 1, pos.row + 1);
}

// Writes the image into the terminal: per row a cursor position (a CR LF
// on the last row would scroll), then the cells as SGR and glyphs, blanks
// erased; the cursor goes where ours is.
void ChildScreen::seed() {
  const uint8_t* image = ScreenBuffer();
  std::string out;
  out.reserve(size_t(rows_) * size_t(columns_) * 6);
  // libvterm 0.1.4 loops for ever on a REP (CSI b) before any character
  // was printed; one printed here (and erased or overwritten below) keeps
  // a program's REP from hanging us however blank the screen is.
  out += ' ';
  for (int row = 0; row < rows_; ++row) {
    out += "\033[" + std::to_string(row + 1) + ";1H";
    int pen = -1;
    const uint8_t* line = image + size_t(row) * columns_ * 2;
    for (int col = 0; col < columns_;) {
      const uint8_t* cell = line + col * 2;
      if (cell[1] != pen) {
        appendSgr(out, cell[1], textAttr_);
        pen = cell[1];
      }
      if (cell[0] != ' ') {
        AppendUtf8(out, Cp437ToUnicode[cell[0]]);
        ++col;
        continue;
      }
      // Blanks are erased (ECH) in their colours rather than written: the
      // terminal then knows them for empty, and a resize to fewer rows
      // drops empty rows at the bottom before it scrolls text away.
      int run = 1;
      while (col + run < columns_ && line[(col + run) * 2] == ' ' && line[(col + run) * 2 + 1] == pen)
        ++run;
      out += "\033[" + std::to_string(run) + "X";
      if (col + run < columns_) out += "\033[" + std::to_string(run) + "C";
      col += run;
    }
  }
  int x = WhereX(), y = WhereY();
  out += "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
  // A cursor parked after a character in the last column: writing that
  // character again leaves the terminal waiting to wrap, as we were.
  if (PendingWrap() && x == columns_) {
    const uint8_t* cell = image + (size_t(y - 1) * columns_ + x - 1) * 2;
    appendSgr(out, cell[1], textAttr_);
    AppendUtf8(out, Cp437ToUnicode[cell[0]]);
  }
  out += "\033[0m";
  vtInput_.input(out.data(), out.size());
  // The seed is in the image already.
  vterm_screen_flush_damage(screen_);
  resetDamage();
}

// Text that scrolls off the screen before anyone can see it need not be
// drawn. While everything the program wrote so far is plain text (see
// plainPrefix: the whole screen scrolls, nothing moves the cursor but the
// text, CR, LF, tab and backspace), a block with more lines than the
// screen has rows after a point where the cursor is certainly at the start
// of the bottom row leaves the screen exactly as those last lines alone
// would, given the colours the lines between leave set: the lines between
// can be left out, but for their colour changes since the last reset of
// the colours. The cut points follow a CR LF, where the column is 0
// whatever came before, and the first one follows at least as many line
// feeds as there are rows, after which the cursor is on the bottom row.
// The lines left out are bytes[first + 1, last + 1); a control in plain
// text is never inside a sequence, so at both cut points none is under
// way.
bool ChildScreen::skipScrolledText(const char* bytes, size_t length) {
  const int Rows = rows_;
  auto crlfAt = [&](size_t i) { return bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r'; };
  size_t first = 0;
  int feeds = 0;
  for (; first < length; ++first) {
    if (bytes[first] == '\n' && ++feeds >= Rows && crlfAt(first)) break;
  }
  if (first >= length) return false;
  size_t last = length;
  feeds = 0;
  for (size_t i = length; i-- > first + 1;) {
    if (bytes[i] == '\n') {
      if (feeds >= Rows && crlfAt(i)) {
        last = i;
        break;
      }
      ++feeds;
    }
  }
  if (last == length) return false;
  vtInput_.feed(bytes, first + 1);
  replayColours(bytes + first + 1, last - first);
  vtInput_.feed(bytes + last + 1, length - last - 1);
  return true;
}

// The colour changes of plain text left out, from the last that reset the
// colours on: what they leave set is what the whole text would. In plain
// text every ESC starts a whole CSI sequence, so the last reset (ESC [ m,
// ESC [ 0 m) is found from the end, and only what follows it is read.
void ChildScreen::replayColours(const char* bytes, size_t length) {
  size_t from = 0;
  for (size_t end = length; end > 0;) {
    const void* esc = memrchr(bytes, 0x1B, end);
    if (!esc) break;
    const size_t at = size_t(static_cast<const char*>(esc) - bytes);
    const std::string_view rest(bytes + at, length - at);
    if (rest.starts_with("\033[m") || rest.starts_with("\033[0m")) {
      from = at;
      break;
    }
    end = at;
  }
  if (from == 0 && !std::memchr(bytes, 0x1B, length)) return;
  OutputTokens tokens;
  for (size_t at = from; at < length;) {
    const size_t start = at;
    const OutputTokens::Token token = tokens.next(bytes, at, length);
    if (token.kind == OutputTokens::Kind::Csi && tokens.isSgr()) vtInput_.feed(bytes + start, token.end - start);
    at = token.end;
  }
}

void ChildScreen::copyCell(int row, int col) {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return;
  uint8_t* out = ScreenBuffer() + (size_t(row) * columns_ + col) * 2;
  uint32_t ch = cell.chars[0];
  uint8_t byte;
  if (ch == 0 || ch == 0xFFFFFFFFu) {
    byte = ' ';  // empty, or the right half of a wide character
  } else if (ch >= 0x20 && ch < 0x7F) {
    byte = static_cast<uint8_t>(ch);
  } else {
    byte = Cp437CellFor(ch);
  }
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? (textAttr_ & 0x0F) : pcColor(cell.fg, 16);
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? ((textAttr_ >> 4) & 0x07) : pcColor(cell.bg, 8);
  if (cell.attrs.reverse) std::swap(fg, bg);
  if (cell.attrs.bold) fg |= 8;
  uint8_t attr = static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (cell.attrs.blink ? 0x80 : 0));
  out[0] = byte;
  out[1] = attr;
}

}  // namespace platform
