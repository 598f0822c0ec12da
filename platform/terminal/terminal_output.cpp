// The terminal backend's output: the image onto the terminal. Each present
// compares the image with the one presented last and sends, row by row, the
// part that changed, in one write: a cursor move to where it starts, then
// runs of one cell, each with at most one change of colours (ncurses, which
// knows the terminal's attributes, sends that change), blanks erased in
// their background and longer runs repeated where the terminal can. The
// screen sent is not ncurses': its own stay 80x25 and unused, so a large
// terminal costs only the image and its last copy.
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
  // A glyph the terminal would not show one column wide would shift the
  // rest of its row; it is shown as '?'.
  wchar_t g = static_cast<wchar_t>(Cp437ToUnicode[ch]);
  glyph_[ch] = wcwidth(g) == 1 ? g : L'?';
  if (char acs = AcsForCp437(ch); acs && repeatLineDrawing_) {
    chtype drawn = acs_map[static_cast<unsigned char>(acs)];
    if ((drawn & A_ALTCHARSET) && (drawn & A_CHARTEXT)) repeatByte_[ch] = static_cast<char>(drawn & A_CHARTEXT);
  }
  // In UTF-8 (every glyph is of the Basic Multilingual Plane).
  const auto u = static_cast<uint32_t>(glyph_[ch]);
  std::string& bytes = glyphBytes_[ch];
  bytes.clear();
  AppendUtf8(bytes, u);
}

// With 256 colours the PC colours are the palette entries nearest to them,
// which no colour theme of the terminal changes: brown stays brown. With 16
// the bright forms are the terminal's colours 8-15; with 8, bold.
short TerminalBackend::colourPair(int fg, int bg) {
  auto pair = static_cast<short>(brightColours_ ? 1 + bg * 16 + fg : 1 + bg * 8 + (fg & 7));
  if (pairReady_[pair]) return pair;
  pairReady_[pair] = true;
  if (palette_) {
    init_pair(pair, static_cast<short>(XtermIndexForPcColour(fg)),
              static_cast<short>(XtermIndexForPcColour(bg)));
  } else if (brightColours_) {
    init_pair(pair, static_cast<short>(PcToCurses[fg & 7] + (fg & 8)), PcToCurses[bg]);
  } else {
    init_pair(pair, PcToCurses[fg & 7], PcToCurses[bg]);
  }
  return pair;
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

// The colours and attributes from the ones in force: ncurses keeps track of
// those and sends only what changes.
void TerminalBackend::emitPen(attr_t attributes, short pair) {
  if (penKnown_ && attributes == penAttr_ && pair == penPair_) return;
  frameOut = &frame_;
  vid_puts(attributes, pair, nullptr, toFrame);
  penKnown_ = true;
  penAttr_ = attributes;
  penPair_ = pair;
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
  short pair = 0;
  bool blink = attr & 0x80;
  const std::string* text = &glyphBytes_[ch];
  static const std::string blank = " ";
  if (mono) {
    // The monochrome adapter: black on black is not shown, black on light
    // grey is reverse, blue foreground is underlined, intensity is bold.
    int fg = attr & 7, bg = (attr >> 4) & 7;
    bool intense = attr & 8;
    if (fg == 0 && bg == 0) {
      text = &blank;
      a = A_NORMAL;
      blink = false;
    } else if (fg == 0 && bg == 7) {
      a |= A_REVERSE;
    } else if (fg == 1) {
      a |= A_UNDERLINE;
    }
    if (intense && !(fg == 0 && bg == 0)) a |= A_BOLD;
  } else {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    pair = colourPair(fg, bg);
    if (!brightColours_ && (fg & 8)) a |= A_BOLD;
  }
  if (blink) a |= A_BLINK;
  const bool isBlank = *text == " " && !(a & (A_ALTCHARSET | A_UNDERLINE | A_REVERSE));
  if (isBlank && eraseCap_ && count > 6) {
    emitPen(a, pair);
    emit(tiparm(eraseCap_, count));
    if (column + count <= lastColumn) moveTo(row, column + count);
    return;
  }
  // A repeat stops short of the row's last two columns, which are written
  // as they are: some terminals (libvterm's) put a character written after
  // a repeat that reached the next-to-last column onto the next row. Only a
  // character of one byte is repeated: another one goes as its character
  // of the line-drawing set, when it has one.
  const int repeated = std::min(count, termColumns_ - 2 - column);
  if (repeatCap_ && repeated > 4 && (text->size() == 1 || repeatByte_[ch])) {
    std::string single = *text;
    if (single.size() != 1) {
      a |= A_ALTCHARSET;
      single.assign(1, repeatByte_[ch]);
    }
    // (The pen first: tiparm's result lasts only until its next call.)
    emitPen(a, pair);
    int done = 0;
    if (const char* repeat = tiparm(repeatCap_, single[0], repeated)) {
      emit(repeat);
      done = repeated;
    }
    for (int i = done; i < count; ++i) frame_ += single;
    return;
  }
  emitPen(a, pair);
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
    emitPen(A_NORMAL, 0);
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

void TerminalBackend::placeCursor() {
  CursorShape shape = Cursor();
  int visible = shape == CursorShape::Hidden ? 0 : 1;
  // A hidden cursor is left wherever the frame ends.
  if (visible) moveTo(WhereY() - 1, WhereX() - 1);
  sendFrame();
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
  }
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
  emitPen(A_NORMAL, 0);
  emit(clearCap_);
  moveTo(0, 0);
  const std::string_view notice(TooSmallNotice);
  emitText(notice.data(), std::min<std::size_t>(notice.size(), static_cast<std::size_t>(termColumns_)));
  sendFrame();
  if (cursorVisible_ != 0) {
    curs_set(0);
    cursorVisible_ = 0;
  }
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
