#include "platform/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "platform/keyboard.h"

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
    self->damageTop_ = std::min(self->damageTop_, std::max(rect.start_row, 0));
    self->damageBottom_ = std::max(self->damageBottom_, std::min(rect.end_row, ScreenRows));
    self->damageLeft_ = std::min(self->damageLeft_, std::max(rect.start_col, 0));
    self->damageRight_ = std::max(self->damageRight_, std::min(rect.end_col, ScreenColumns));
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
  vt_ = vterm_new(ScreenRows, ScreenColumns);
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
  seed();
  return true;
}

void ChildScreen::startCapture(RunCapture* capture) {
  if (!capture || !vt_) return;
  OutputCapture::Terminal& terminal = *this;
  capture_ = std::make_unique<OutputCapture>(*capture, terminal, ScreenRows, ScreenColumns);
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
  if (capture_) capture_->finish();
}

void ChildScreen::feed(const char* bytes, size_t length) {
  if (capture_ && !capture_->plain()) capture_->feed(bytes, length);
  else vterm_input_write(vt_, bytes, length);
}

void ChildScreen::receive(const char* bytes, size_t length) { vterm_input_write(vt_, bytes, length); }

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
  for (int col = 0; col < ScreenColumns; ++col)
    if (vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) appendCellText(text, cell);
  return text;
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
    if (plain_) {
      if (capture_) capture_->plainText(bytes, length);
      if (!skipScrolledText(bytes, length)) vterm_input_write(vt_, bytes, length);
      return;
    }
    if (capture_) {
      // The plain text before the first escape sequence still counts as
      // plain; from there on the rows are read.
      capture_->plainText(bytes, plainBytes);
      vterm_input_write(vt_, bytes, plainBytes);
      capture_->leavePlainText();
      readScrolledRows();
      bytes += plainBytes;
      length -= plainBytes;
    }
  }
  feed(bytes, length);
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
  vterm_screen_flush_damage(screen_);
  if (damageTop_ < damageBottom_) {
    for (int row = damageTop_; row < damageBottom_; ++row)
      for (int col = damageLeft_; col < damageRight_; ++col) copyCell(row, col);
    damageTop_ = damageLeft_ = ScreenRows + ScreenColumns;
    damageBottom_ = damageRight_ = 0;
  }
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  GotoXY(pos.col + 1, pos.row + 1);
}

// Writes the image into the terminal: per row a cursor position (a CR LF
// on the last row would scroll), then the cells as SGR and glyphs; the
// cursor goes where ours is.
void ChildScreen::seed() {
  const uint8_t* image = ScreenBuffer();
  std::string out;
  out.reserve(ScreenBytes * 3);
  for (int row = 0; row < ScreenRows; ++row) {
    out += "\033[" + std::to_string(row + 1) + ";1H";
    int pen = -1;
    for (int col = 0; col < ScreenColumns; ++col) {
      const uint8_t* cell = image + (row * ScreenColumns + col) * 2;
      if (cell[1] != pen) {
        appendSgr(out, cell[1], textAttr_);
        pen = cell[1];
      }
      appendUtf8(out, Cp437ToUnicode[cell[0]]);
    }
  }
  int x = WhereX(), y = WhereY();
  out += "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
  // A cursor parked after a character in the last column: writing that
  // character again leaves the terminal waiting to wrap, as we were.
  if (PendingWrap() && x == ScreenColumns) {
    const uint8_t* cell = image + ((y - 1) * ScreenColumns + x - 1) * 2;
    appendSgr(out, cell[1], textAttr_);
    appendUtf8(out, Cp437ToUnicode[cell[0]]);
  }
  out += "\033[0m";
  vterm_input_write(vt_, out.data(), out.size());
  // The seed is in the image already.
  vterm_screen_flush_damage(screen_);
  damageTop_ = damageLeft_ = ScreenRows + ScreenColumns;
  damageBottom_ = damageRight_ = 0;
}

// Text that scrolls off the screen before anyone can see it need not be
// drawn. While everything the program wrote so far is plain text (no
// escape sequences, so the whole screen scrolls and the colours are the
// default ones), a block with more than 25 lines after a point where the
// cursor is certainly at the start of the bottom row leaves the screen
// exactly as those last lines alone would: the lines between can be left
// out. The cut points follow a CR LF, where the column is 0 whatever came
// before, and the first one follows at least 25 line feeds, after which
// the cursor is on the bottom row.
bool ChildScreen::skipScrolledText(const char* bytes, size_t length) {
  constexpr int Rows = ScreenRows;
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
  vterm_input_write(vt_, bytes, first + 1);
  vterm_input_write(vt_, bytes + last + 1, length - last - 1);
  return true;
}

void ChildScreen::copyCell(int row, int col) {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return;
  uint8_t* out = ScreenBuffer() + (row * ScreenColumns + col) * 2;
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
