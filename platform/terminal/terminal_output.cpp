// The terminal backend's output: the image onto the terminal. Each present
// compares the image with the one presented last and sends, row by row, the
// part that changed, in one write: a cursor move to where it starts, then
// runs of one cell, each with at most one change of the pen (what of the
// colours and attributes differs from what the terminal has), blanks erased
// in their background and longer runs repeated where the terminal is known
// to repeat right. The screen sent is not ncurses': its own stay 80x25 and
// unused, so a large terminal costs only the image and its last copy; and
// nothing of the frames goes through ncurses, so that what the terminal has
// set is what the pen says.
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string_view>

#include "platform/terminal/terminal_backend.h"

#include <term.h>

#include "platform/text/cp437.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"

namespace platform {

void TerminalBackend::prepareGlyph(uint8_t ch) {
  glyphReady_[ch] = true;
  if (ascii_) {
    // acs_map holds the terminal's line-drawing character with
    // A_ALTCHARSET, or an ASCII stand-in where its entry has none.
    if (char acs = AcsForCp437(ch)) {
      chtype drawn = acs_map[static_cast<unsigned char>(acs)];
      glyph_[ch] = static_cast<wchar_t>(drawn & A_CHARTEXT);
      glyphAttr_[ch] = drawn & A_ALTCHARSET;
      if (glyph_[ch] == 0) glyph_[ch] = static_cast<wchar_t>(AsciiForCp437(ch));
    } else {
      glyph_[ch] = static_cast<wchar_t>(AsciiForCp437(ch));
    }
    glyphBytes_[ch].assign(1, static_cast<char>(glyph_[ch]));
    return;
  }
  // In UTF-8 every glyph goes as itself, frames and shading too: terminals
  // that ignore the line-drawing switch in UTF-8 (PuTTY's default, several
  // web terminals) would show its letters. A glyph the terminal would not
  // show one column wide would shift the rest of its row; it is shown as
  // '?'.
  wchar_t g = static_cast<wchar_t>(Cp437ToUnicode[ch]);
  glyph_[ch] = wcwidth(g) == 1 ? g : L'?';
  std::string& bytes = glyphBytes_[ch];
  bytes.clear();
  AppendUtf8(bytes, static_cast<uint32_t>(glyph_[ch]));
}

// With 256 colours the PC colours are the palette entries nearest to them,
// which no colour theme of the terminal changes: brown stays brown. With 16
// the bright forms are the terminal's colours 8-15; with 8, bold (which
// emitRun adds). setf/setb number the colours in PC order.
int TerminalBackend::terminalColour(int pc, bool foreground) const {
  if (!foreground) pc &= 7;
  if (palette_) return XtermIndexForPcColour(pc);
  const int bright = brightColours_ ? (pc & 8) : 0;
  return (penCaps_.pcOrder ? (pc & 7) : PcToCurses[pc & 7]) + bright;
}

void TerminalBackend::setUpPen() {
  PenCaps& p = penCaps_;
  p.sgr0 = TerminfoString("sgr0");
  p.bold = TerminfoString("bold");
  p.blink = TerminfoString("blink");
  p.reverse = TerminfoString("rev");
  p.underline = TerminfoString("smul");
  p.smacs = TerminfoString("smacs");
  p.rmacs = TerminfoString("rmacs");
  p.foreground = TerminfoString("setaf");
  p.background = TerminfoString("setab");
  if (!p.foreground || !p.background) {
    p.foreground = TerminfoString("setf");
    p.background = TerminfoString("setb");
    p.pcOrder = true;
  }
  p.defaultColours = TerminfoString("op");
  const std::string_view sgr0 = p.sgr0 ? p.sgr0 : "";
  p.sgr0EndsAcs = p.rmacs && sgr0.find(p.rmacs) != std::string_view::npos;
  // SGR 0 (ESC [ m, ESC [ 0 m) sets the terminal's own colours again.
  p.sgr0DefaultColours = sgr0.find("\033[m") != std::string_view::npos ||
                         sgr0.find("\033[0m") != std::string_view::npos ||
                         sgr0.find("\033[0;") != std::string_view::npos;
  penKnown_ = false;
}

// The frame's bytes go through here (tputs adds any padding the terminal
// asks for); one frame is one write.
namespace {
std::string* frameOut = nullptr;
int toFrame(int c) {
  frameOut->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

void TerminalBackend::emit(const char* capability) {
  if (!capability) return;
  frameOut = &frame_;
  tputs(capability, 1, toFrame);
}

// The pen from the one in force, sending only what changes: an attribute
// is ended only by sgr0 (which then ends them all, and may end the
// line-drawing set and the colours: what it does not end is ended on its
// own), each attribute and colour is set with its own capability.
void TerminalBackend::emitPen(attr_t attributes, int fg, int bg) {
  constexpr attr_t Modes = A_BOLD | A_BLINK | A_REVERSE | A_UNDERLINE;
  const PenCaps& p = penCaps_;
  if (penKnown_ && attributes == penAttr_ && fg == penFg_ && bg == penBg_) return;
  const attr_t modes = attributes & Modes;
  if (!penKnown_ || (penAttr_ & Modes & ~modes)) {
    emit(p.sgr0);
    const bool acsWasOn = !penKnown_ || (penAttr_ & A_ALTCHARSET);
    if (!p.sgr0EndsAcs && acsWasOn) emit(p.rmacs);
    // Colours sgr0 leaves are not known: op sets the terminal's own.
    if (!p.sgr0DefaultColours) emit(p.defaultColours);
    penAttr_ = 0;
    penFg_ = penBg_ = -1;
    penKnown_ = true;
  }
  const struct {
    attr_t bit;
    const char* cap;
  } modeCaps[] = {{A_BOLD, p.bold}, {A_BLINK, p.blink}, {A_REVERSE, p.reverse}, {A_UNDERLINE, p.underline}};
  for (const auto& m : modeCaps)
    if ((modes & m.bit) && !(penAttr_ & m.bit)) emit(m.cap);
  if ((attributes & A_ALTCHARSET) != (penAttr_ & A_ALTCHARSET))
    emit((attributes & A_ALTCHARSET) ? p.smacs : p.rmacs);
  penAttr_ = attributes;
  if ((fg < 0 && penFg_ >= 0) || (bg < 0 && penBg_ >= 0)) {
    emit(p.defaultColours);
    penFg_ = penBg_ = -1;
  }
  if (fg >= 0 && fg != penFg_) emit(tiparm(p.foreground, fg));
  if (bg >= 0 && bg != penBg_) emit(tiparm(p.background, bg));
  penFg_ = fg;
  penBg_ = bg;
}

void TerminalBackend::moveTo(int row, int column) { emit(tiparm(moveCap_, row, column)); }

void TerminalBackend::sendFrame() {
  std::size_t done = 0;
  while (done < frame_.size()) {
    ssize_t n = write(fd_, frame_.data() + done, frame_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  frame_.clear();
}

bool TerminalBackend::askSize() {
  struct winsize ws {};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  termRows_ = ws.ws_row;
  termColumns_ = ws.ws_col;
  return true;
}

// count cells of one character and attribute from column on (from 0), the
// cursor there: blanks erased in their background where the terminal can
// (the cursor then moved past them unless they end the changed part), a
// longer run as the character and a repeat, else the character each time.
void TerminalBackend::emitRun(int row, int column, int count, uint8_t ch, uint8_t attr, bool mono,
                              int lastColumn) {
  if (!glyphReady_[ch]) prepareGlyph(ch);
  attr_t a = glyphAttr_[ch];
  int fg = -1, bg = -1;
  bool blink = attr & 0x80;
  const std::string* text = &glyphBytes_[ch];
  static const std::string blank = " ";
  if (mono) {
    // The monochrome adapter: black on black is not shown, black on light
    // grey is reverse, blue foreground is underlined, intensity is bold.
    int f = attr & 7, b = (attr >> 4) & 7;
    bool intense = attr & 8;
    if (f == 0 && b == 0) {
      text = &blank;
      a = A_NORMAL;
      blink = false;
    } else if (f == 0 && b == 7) {
      a |= A_REVERSE;
    } else if (f == 1) {
      a |= A_UNDERLINE;
    }
    if (intense && !(f == 0 && b == 0)) a |= A_BOLD;
  } else {
    fg = terminalColour(attr & 15, true);
    bg = terminalColour((attr >> 4) & 7, false);
    if (!brightColours_ && (attr & 8)) a |= A_BOLD;
  }
  if (blink) a |= A_BLINK;
  emitPen(a, fg, bg);
  const bool isBlank = *text == " " && !(a & (A_ALTCHARSET | A_UNDERLINE | A_REVERSE));
  if (isBlank && eraseCap_ && count > 6) {
    emit(tiparm(eraseCap_, count));
    if (column + count <= lastColumn) moveTo(row, column + count);
    return;
  }
  // A repeat stops short of the row's last two columns, which are written
  // as they are: some terminals (libvterm's) put a character written after
  // a repeat that reached the next-to-last column onto the next row. Only
  // what the terminal repeats right is repeated, never a character of the
  // line-drawing set.
  const int repeated = std::min(count, termColumns_ - 2 - column);
  const bool repeatable = repeatTrust_ == RepeatTrust::Any ||
                          (repeatTrust_ == RepeatTrust::Ascii && text->size() == 1 &&
                           static_cast<unsigned char>((*text)[0]) < 0x80);
  if (repeatCap_ && repeatable && !(a & A_ALTCHARSET) && repeated > 4) {
    // rep writes the character and repeats it; a character of more bytes
    // is written first and repeated by the rest of rep, where rep begins
    // with writing its character (%p1%c, as it does in every entry).
    const char* repeat = nullptr;
    int done = 0;
    if (text->size() == 1) {
      repeat = tiparm(repeatCap_, static_cast<int>(static_cast<unsigned char>((*text)[0])), repeated);
    } else if (repeatAfterCharacter_) {
      frame_ += *text;
      done = 1;
      repeat = tiparm(repeatAfterCharacter_, 0, repeated);
    }
    if (repeat) {
      emit(repeat);
      done = repeated;
    }
    for (int i = done; i < count; ++i) frame_ += *text;
    return;
  }
  for (int i = 0; i < count; ++i) frame_ += *text;
}

void TerminalBackend::drawImage() {
  const uint8_t* image = ScreenBuffer();
  bool mono = !colour_ || VideoMode() == MonoMode;
  if (mono != lastMono_) lastValid_ = false;
  lastMono_ = mono;
  const int height = ScreenHeight(), width = ScreenWidth();
  if (height != lastRows_ || width != lastColumns_) {
    // The tool screen began, ended or took another size: every cell the
    // image no longer covers is cleared (what a program left to the right
    // of it or below goes with it).
    lastValid_ = false;
    lastRows_ = height;
    lastColumns_ = width;
  }
  if (!lastValid_) {
    emitPen(A_NORMAL, -1, -1);
    emit(clearCap_);
  }
  const size_t rowBytes = size_t(width) * 2;
  const int shownRows = std::min(height, termRows_), shownColumns = std::min(width, termColumns_);
  for (int row = 0; row < shownRows; ++row) {
    const uint8_t* line = image + row * rowBytes;
    const uint8_t* before = last_.data() + row * rowBytes;
    int first = 0, last = shownColumns - 1;
    if (lastValid_) {
      while (first <= last && line[first * 2] == before[first * 2] &&
             line[first * 2 + 1] == before[first * 2 + 1])
        ++first;
      while (last >= first && line[last * 2] == before[last * 2] &&
             line[last * 2 + 1] == before[last * 2 + 1])
        --last;
      if (first > last) continue;
    }
    // The bottom-right cell of a terminal that would scroll for it is left.
    if (row == termRows_ - 1 && last == termColumns_ - 1 && !lastCellSafe_) --last;
    moveTo(row, first);
    for (int col = first; col <= last;) {
      const uint8_t ch = line[col * 2], attr = line[col * 2 + 1];
      int count = 1;
      while (col + count <= last && line[(col + count) * 2] == ch && line[(col + count) * 2 + 1] == attr)
        ++count;
      emitRun(row, col, count, ch, attr, mono, last);
      col += count;
    }
  }
  last_.assign(image, image + size_t(height) * rowBytes);
  lastValid_ = true;
}

// civis / cnorm into the frame (past ncurses, which would also send
// colours of its own).
void TerminalBackend::emitCursorVisibility(int visible) {
  if (visible == cursorVisible_) return;
  emit(visible ? showCursor_ : hideCursor_);
  cursorVisible_ = visible;
}

void TerminalBackend::placeCursor() {
  CursorShape shape = Cursor();
  int visible = shape == CursorShape::Hidden ? 0 : 1;
  // A hidden cursor is left wherever the frame ends.
  if (visible) moveTo(WhereY() - 1, WhereX() - 1);
  emitCursorVisibility(visible);
  sendFrame();
  if (visible && setShape_) {
    // DECSCUSR: 3 blinking underline, 1 blinking block (the PC cursor blinks).
    int param = shape == CursorShape::Underline ? 3 : 1;
    if (param != shapeSent_) {
      const char* seq = tiparm(setShape_, param);
      if (seq) {
        sendSequence(seq);
        shapeSent_ = param;
        NoteCursorShapeChanged();
      }
    }
  }
}

void TerminalBackend::showNotice() {
  if (noticeShown_) return;
  emitPen(A_NORMAL, -1, -1);
  emit(clearCap_);
  moveTo(0, 0);
  const std::string_view notice(TooSmallNotice);
  emitText(notice.data(), std::min<std::size_t>(notice.size(), static_cast<std::size_t>(termColumns_)));
  emitCursorVisibility(0);
  sendFrame();
  noticeShown_ = true;
  lastValid_ = false;
}

void TerminalBackend::present() {
  if (!active_) return;
  if (tooSmall()) {
    showNotice();
    return;
  }
  if (noticeShown_) {
    noticeShown_ = false;
    lastValid_ = false;
  }
  drawImage();
  placeCursor();
}

void TerminalBackend::repaint() {
  if (!active_) return;
  lastValid_ = false;
  penKnown_ = false;
  noticeShown_ = false;
  // The terminal may have lost the cursor's state as well.
  cursorVisible_ = -1;
  shapeSent_ = -1;
  present();
}

void TerminalBackend::handleResize(bool askTerminal) {
  if (askTerminal) askSize();
  // The tool screen or our own screen takes the new size.
  TerminalResized();
  // What the terminal shows after a resize is not known: paint it all.
  lastValid_ = false;
  noticeShown_ = false;
  present();
}

}  // namespace platform
