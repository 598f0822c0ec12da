// The terminal backend's output: the image onto the terminal. Each present
// compares the image with the one presented last and hands ncurses only the
// cells that changed; ncurses in turn sends only what differs from the
// screen it knows.
#include <sys/ioctl.h>

#include <algorithm>
#include <cwchar>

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
    return;
  }
  // A glyph the terminal would not show one column wide would shift the
  // rest of its row; it is shown as '?'.
  wchar_t g = static_cast<wchar_t>(Cp437ToUnicode[ch]);
  glyph_[ch] = wcwidth(g) == 1 ? g : L'?';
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

void TerminalBackend::makeCell(uint8_t ch, uint8_t attr, bool mono, cchar_t* cell) {
  if (!glyphReady_[ch]) prepareGlyph(ch);
  wchar_t text[2] = {glyph_[ch], L'\0'};
  attr_t a = glyphAttr_[ch];
  short pair = 0;
  bool blink = attr & 0x80;
  if (mono) {
    // The monochrome adapter: black on black is not shown, black on light
    // grey is reverse, blue foreground is underlined, intensity is bold.
    int fg = attr & 7, bg = (attr >> 4) & 7;
    bool intense = attr & 8;
    if (fg == 0 && bg == 0) {
      text[0] = L' ';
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
  setcchar(cell, text, a, pair, nullptr);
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
    // of column 80 or below row 25 goes with it).
    werase(stdscr);
    lastValid_ = false;
    lastRows_ = height;
    lastColumns_ = width;
  }
  const size_t rowBytes = size_t(width) * 2;
  const int shownRows = std::min(height, LINES), shownColumns = std::min(width, COLS);
  for (int row = 0; row < shownRows; ++row) {
    const uint8_t* line = image + row * rowBytes;
    const uint8_t* before = last_.data() + row * rowBytes;
    if (lastValid_ && std::memcmp(line, before, rowBytes) == 0) continue;
    for (int col = 0; col < shownColumns; ++col) {
      uint8_t ch = line[col * 2], attr = line[col * 2 + 1];
      if (lastValid_ && before[col * 2] == ch && before[col * 2 + 1] == attr) continue;
      cchar_t cell;
      makeCell(ch, attr, mono, &cell);
      // The bottom-right cell reports an error (the cursor cannot advance)
      // but is written all the same.
      mvwadd_wch(stdscr, row, col, &cell);
    }
  }
  last_.assign(image, image + size_t(height) * rowBytes);
  lastValid_ = true;
}

void TerminalBackend::placeCursor() {
  CursorShape shape = Cursor();
  int visible = shape == CursorShape::Hidden ? 0 : 1;
  // A hidden cursor is left wherever the update ends.
  leaveok(stdscr, visible ? FALSE : TRUE);
  wmove(stdscr, WhereY() - 1, WhereX() - 1);
  wnoutrefresh(stdscr);
  doupdate();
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
        ssize_t ignored = write(fd_, seq, std::strlen(seq));
        (void)ignored;
        shapeSent_ = param;
        NoteCursorShapeChanged();
      }
    }
  }
}

void TerminalBackend::showNotice() {
  if (noticeShown_) return;
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, TooSmallNotice, COLS);
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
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
    werase(stdscr);
    noticeShown_ = false;
    lastValid_ = false;
  }
  drawImage();
  placeCursor();
}

void TerminalBackend::repaint() {
  if (!active_) return;
  clearok(curscr, TRUE);
  lastValid_ = false;
  noticeShown_ = false;
  // The terminal may have lost the cursor's state as well.
  cursorVisible_ = -1;
  shapeSent_ = -1;
  present();
}

void TerminalBackend::handleResize(bool askTerminal) {
  if (askTerminal) {
    struct winsize ws {};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
  }
  // The tool screen takes the new size.
  TerminalResized();
  // What the terminal shows after a resize is not known: paint it all.
  werase(stdscr);
  clearok(curscr, TRUE);
  lastValid_ = false;
  noticeShown_ = false;
  present();
}

}  // namespace platform
