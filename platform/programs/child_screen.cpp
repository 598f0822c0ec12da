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

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// A cell's characters as UTF-8: an empty cell a blank, the right half of
// a wide character nothing.
void appendCellText(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == 0xFFFFFFFFu) return;
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(out, cell.chars[i]);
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
    auto* self = static_cast<ChildScreen*>(user);
    std::string& queue = *self->input_;
    if (queue.size() + length <= queue.capacity()) queue.append(bytes, length);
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
      text.reserve(static_cast<size_t>(cols) + 8);
      for (int col = 0; col < cols; ++col) appendCellText(text, cells[col]);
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

void ChildScreen::write(const char* bytes, size_t length) {
  if (plain_) {
    size_t plainBytes = 0;
    for (; plainBytes < length; ++plainBytes) {
      auto c = static_cast<unsigned char>(bytes[plainBytes]);
      if (!((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == '\b')) {
        plain_ = false;
        break;
      }
    }
    // The capture takes plain text's lines from the bytes, also of what is
    // held or skipped.
    if (capture_) capture_->plainText(bytes, plainBytes);
    if (plain_) {
      // Plain text is held until the screen is copied (or there is much of
      // it), so that what scrolls off meanwhile can be skipped in one go
      // however small the pieces are in which the program writes.
      if (pending_.size() + length > PendingLimit) flushPlainText();
      if (length > PendingLimit) {
        if (!skipScrolledText(bytes, length)) feed(bytes, length);
      } else {
        pending_.append(bytes, length);
      }
      return;
    }
    flushPlainText();
    if (capture_) {
      // From the first escape sequence on the rows are read.
      feed(bytes, plainBytes);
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
  else feed(bytes, length);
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

void ChildScreen::receive(const char* bytes, size_t length) { feed(bytes, length); }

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
  std::string text;
  VTermScreenCell cell;
  for (int col = 0; col < columns_; ++col)
    if (vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) appendCellText(text, cell);
  return text;
}

void ChildScreen::flushPlainText() {
  if (pending_.empty()) return;
  if (!skipScrolledText(pending_.data(), pending_.size())) feed(pending_.data(), pending_.size());
  pending_.clear();
}

// The output to libvterm, with the column-mode switches acted on where
// they are in it and the controls inside string sequences left out.
void ChildScreen::feed(const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    auto found = OutputScanner::Found::Nothing;
    size_t end = scanner_.next(bytes, done, length, &found);
    input(bytes + done, end - done);
    done = end;
    if (found == OutputScanner::Found::ColumnMode) columnModeSwitched();
    if (found == OutputScanner::Found::Ignored) ++done;
  }
}

// Everything libvterm reads goes through here, for two faults of libvterm
// 0.1.4: it decodes a UTF-8 character split between two writes as two
// wrong ones, so the start of a character at the end waits for the rest;
// and it reads two bytes past the end of what it is given when that ends
// in a string sequence closed by ESC, a control and "\\", so the last bytes
// are given from a copy with room after it (deliver).
void ChildScreen::input(const char* bytes, size_t length) {
  if (carried_ > 0) {
    size_t more = 0;
    while (more < length && more + carried_ < sizeof carry_ &&
           (static_cast<unsigned char>(bytes[more]) & 0xC0) == 0x80)
      ++more;
    char joined[sizeof carry_];
    std::memcpy(joined, carry_, carried_);
    std::memcpy(joined + carried_, bytes, more);
    const size_t joinedLength = carried_ + more;
    carried_ = 0;
    bytes += more;
    length -= more;
    if (length == 0 && incompleteEnd(joined, joinedLength) == joinedLength) {
      std::memcpy(carry_, joined, joinedLength);  // still waiting for its end
      carried_ = joinedLength;
      return;
    }
    deliver(joined, joinedLength);
  }
  carried_ = incompleteEnd(bytes, length);
  std::memcpy(carry_, bytes + length - carried_, carried_);
  deliver(bytes, length - carried_);
}

// How many bytes at the end are the start of a UTF-8 character whose
// other bytes have not come yet.
size_t ChildScreen::incompleteEnd(const char* bytes, size_t length) {
  for (size_t back = 1; back <= 3 && back <= length; ++back) {
    auto c = static_cast<unsigned char>(bytes[length - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (c < 0xC0) return 0;
    size_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return size > back ? back : 0;
  }
  return 0;
}

void ChildScreen::deliver(const char* bytes, size_t length) {
  if (length == 0) return;
  if (length > InputTail) {
    // Cut before a character, not inside one.
    size_t cut = length - InputTail;
    while (cut > 0 && length - cut < InputTail + 3 &&
           (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
      --cut;
    vterm_input_write(vt_, bytes, cut);
    bytes += cut;
    length -= cut;
  }
  std::memcpy(tail_, bytes, length);
  vterm_input_write(vt_, tail_, length);
}

// A VT100 switching between 80 and 132 columns clears the screen, resets
// the scrolling region and homes the cursor. The program keeps the size it
// has: the terminal's.
void ChildScreen::columnModeSwitched() {
  static constexpr char Reset[] = "\033[r\033[2J\033[H";
  input(Reset, sizeof Reset - 1);
}

bool ChildScreen::followImageSize() {
  if (ScreenHeight() == rows_ && ScreenWidth() == columns_) return false;
  flushPlainText();  // written before the resize, at the old size
  rows_ = ScreenHeight();
  columns_ = ScreenWidth();
  vterm_set_size(vt_, rows_, columns_);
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

size_t ChildScreen::OutputScanner::next(const char* bytes, size_t from, size_t length,
                                        Found* found) {
  // CAN and SUB end any sequence; inside a string, the other controls but
  // BEL (an end) and ESC are ignored, and so are NUL and DEL.
  auto ignoredInString = [](unsigned char c) {
    return (c < 0x20 && c != 0x07 && c != 0x18 && c != 0x1A && c != 0x1B) || c == 0x7F;
  };
  for (size_t i = from; i < length; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::Ground: {
        const void* esc = std::memchr(bytes + i, 0x1B, length - i);
        if (!esc) return length;
        i = size_t(static_cast<const char*>(esc) - bytes);
        state_ = State::Escape;
        break;
      }
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          private_ = intermediate_ = modeThree_ = tooMany_ = false;
          parameter_ = separators_ = 0;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
          state_ = State::String;
        } else if (c == 0x18 || c == 0x1A || (c >= 0x30 && c < 0x7F)) {
          state_ = State::Ground;
        }
        // Intermediates (ESC ( B), controls, another ESC, DEL and bytes
        // from 0x80 up keep it going, as libvterm takes them.
        break;
      case State::Csi:
        // libvterm 0.1.4 writes arguments past the 16th beyond its array:
        // they are left out, as a terminal ignores arguments it has no
        // room for.
        if (separators_ >= MaxCsiArguments - 1 &&
            ((c >= '0' && c <= '9' && tooMany_) || c == ';' || c == ':')) {
          tooMany_ = true;
          *found = Found::Ignored;
          return i;
        }
        if (c >= '0' && c <= '9') {
          parameter_ = std::min(parameter_ * 10 + (c - '0'), 10000);
        } else if (c == ';' || c == ':') {
          modeThree_ = modeThree_ || parameter_ == 3;
          parameter_ = 0;
          ++separators_;
        } else if (c == '?' || c == '<' || c == '=' || c == '>') {
          private_ = c == '?';
        } else if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = true;
        } else if (c >= 0x40 && c <= 0x7E) {
          state_ = State::Ground;
          modeThree_ = modeThree_ || parameter_ == 3;
          if (private_ && !intermediate_ && modeThree_ && (c == 'h' || c == 'l')) {
            *found = Found::ColumnMode;
            return i + 1;
          }
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A || c >= 0x80) {
          state_ = State::Ground;  // as libvterm ends it there
        }
        break;
      case State::String:
        if (ignoredInString(c)) {
          *found = Found::Ignored;
          return i;
        }
        if (c == 0x07 || c == 0x18 || c == 0x1A) state_ = State::Ground;
        if (c == 0x1B) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        if (ignoredInString(c)) {
          *found = Found::Ignored;
          return i;
        }
        // ESC \ ends the string, another ESC leaves it waiting for the byte
        // after that; anything else ends it and begins a sequence.
        if (c == 0x1B) break;
        state_ = c == '\\' ? State::Ground : State::Escape;
        if (c != '\\') --i;  // read again as the byte after ESC (wraps at 0, as size_t does)
        break;
    }
  }
  return length;
}

void ChildScreen::key(Key k) {
  if (k.isMouse()) return mouse(k);
  if (!k.extended) {
    switch (k.code) {
      case keys::Enter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); return;
      case keys::Backspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); return;
      case keys::Tab: vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE); return;
      case keys::Esc: vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE); return;
      default: break;
    }
    char32_t c = k.code < 0x80 ? char32_t(k.code) : Cp437ToUnicode[k.code];
    vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
    return;
  }
  extendedKey(k.code);
}

// Only a program that asked for the mouse gets its events, encoded by
// libvterm in the reporting mode and form the program chose.
void ChildScreen::mouse(Key k) {
  if (!mouseWanted_) return;
  vterm_mouse_move(vt_, k.row - 1, k.column - 1, VTERM_MOD_NONE);
  switch (k.mouse) {
    case MouseAction::Press: vterm_mouse_button(vt_, k.button, true, VTERM_MOD_NONE); break;
    case MouseAction::Release: vterm_mouse_button(vt_, k.button, false, VTERM_MOD_NONE); break;
    case MouseAction::WheelUp: vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); break;
    case MouseAction::WheelDown: vterm_mouse_button(vt_, 5, true, VTERM_MOD_NONE); break;
    case MouseAction::None: break;
  }
}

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
        appendUtf8(out, Cp437ToUnicode[cell[0]]);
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
    appendUtf8(out, Cp437ToUnicode[cell[0]]);
  }
  out += "\033[0m";
  input(out.data(), out.size());
  // The seed is in the image already.
  vterm_screen_flush_damage(screen_);
  resetDamage();
}

// Text that scrolls off the screen before anyone can see it need not be
// drawn. While everything the program wrote so far is plain text (no
// escape sequences, so the whole screen scrolls and the colours are the
// default ones), a block with more lines than the screen has rows after a
// point where the cursor is certainly at the start of the bottom row leaves
// the screen exactly as those last lines alone would: the lines between can
// be left out. The cut points follow a CR LF, where the column is 0
// whatever came before, and the first one follows at least as many line
// feeds as there are rows, after which the cursor is on the bottom row.
// The lines left out are bytes[first + 1, last + 1); plain text holds no
// escape sequence, so the column-mode scanner need not see them.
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
  input(bytes, first + 1);
  input(bytes + last + 1, length - last - 1);
  return true;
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

void ChildScreen::extendedKey(uint8_t code) {
  struct Named {
    uint8_t code;
    VTermKey key;
    VTermModifier mod;
  };
  static constexpr Named named[] = {
      {keys::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
      {keys::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
      {keys::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
      {keys::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
      {keys::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
      {keys::End, VTERM_KEY_END, VTERM_MOD_NONE},
      {keys::PgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
      {keys::PgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
      {keys::Ins, VTERM_KEY_INS, VTERM_MOD_NONE},
      {keys::Del, VTERM_KEY_DEL, VTERM_MOD_NONE},
      {keys::CtrlLeft, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
      {keys::CtrlRight, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
      {keys::CtrlEnd, VTERM_KEY_END, VTERM_MOD_CTRL},
      {keys::CtrlHome, VTERM_KEY_HOME, VTERM_MOD_CTRL},
      {keys::CtrlPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
      {keys::CtrlPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
      {141, VTERM_KEY_UP, VTERM_MOD_CTRL},
      {145, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
      {146, VTERM_KEY_INS, VTERM_MOD_CTRL},
      {147, VTERM_KEY_DEL, VTERM_MOD_CTRL},
      {151, VTERM_KEY_HOME, VTERM_MOD_ALT},
      {152, VTERM_KEY_UP, VTERM_MOD_ALT},
      {153, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},
      {155, VTERM_KEY_LEFT, VTERM_MOD_ALT},
      {157, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
      {159, VTERM_KEY_END, VTERM_MOD_ALT},
      {160, VTERM_KEY_DOWN, VTERM_MOD_ALT},
      {161, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
      {162, VTERM_KEY_INS, VTERM_MOD_ALT},
      {163, VTERM_KEY_DEL, VTERM_MOD_ALT},
      {keys::ShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
      {14, VTERM_KEY_BACKSPACE, VTERM_MOD_ALT},
      {28, VTERM_KEY_ENTER, VTERM_MOD_ALT},
      {1, VTERM_KEY_ESCAPE, VTERM_MOD_ALT},
  };
  for (const Named& n : named) {
    if (n.code == code) {
      vterm_keyboard_key(vt_, n.key, n.mod);
      return;
    }
  }
  auto function = [&](int number, VTermModifier mod) {
    vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION(number)), mod);
  };
  if (code >= keys::F1 && code <= keys::F10) return function(code - keys::F1 + 1, VTERM_MOD_NONE);
  if (code >= keys::ShiftF1 && code < keys::ShiftF1 + 10)
    return function(code - keys::ShiftF1 + 1, VTERM_MOD_SHIFT);
  if (code >= keys::CtrlF1 && code < keys::CtrlF1 + 10)
    return function(code - keys::CtrlF1 + 1, VTERM_MOD_CTRL);
  if (code >= keys::AltF1 && code < keys::AltF1 + 10)
    return function(code - keys::AltF1 + 1, VTERM_MOD_ALT);
  if (code == keys::F11 || code == keys::F12) return function(code - keys::F11 + 11, VTERM_MOD_NONE);
  if (code >= 135 && code <= 140) {  // Shift, Ctrl, Alt + F11/F12
    static constexpr VTermModifier mods[3] = {VTERM_MOD_SHIFT, VTERM_MOD_CTRL, VTERM_MOD_ALT};
    return function(11 + (code - 135) % 2, mods[(code - 135) / 2]);
  }
  for (int i = 0; i < 26; ++i) {
    if (keys::AltLetterCodes[i] == code) {
      vterm_keyboard_unichar(vt_, 'a' + i, VTERM_MOD_ALT);
      return;
    }
  }
  if (code >= keys::AltDigit1 && code <= keys::AltDigit1 + 9) {
    int i = code - keys::AltDigit1;
    vterm_keyboard_unichar(vt_, i == 9 ? '0' : '1' + i, VTERM_MOD_ALT);
    return;
  }
  if (code == 130) return vterm_keyboard_unichar(vt_, '-', VTERM_MOD_ALT);
  if (code == 131) return vterm_keyboard_unichar(vt_, '=', VTERM_MOD_ALT);
  if (code == 3) return vterm_keyboard_unichar(vt_, 0, VTERM_MOD_NONE);  // Ctrl+@
}

}  // namespace platform
