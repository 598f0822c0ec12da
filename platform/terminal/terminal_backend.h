// The terminal backend on ncursesw, shared by its three units:
// terminal.cpp (setting the terminal up and giving it back: start, stop,
// continue, the end), terminal_output.cpp (the image onto the terminal:
// glyphs, colours, the cursor, the too-small notice, resizes) and
// terminal_input.cpp (keys and mouse reports, waiting for them, hang-ups).
// Only this backend includes it; everyone else goes through terminal.h.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_events.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_repeat.h"

namespace platform {

inline constexpr int EscapeDelayMs = 25;
inline constexpr const char* TooSmallNotice =
    "Please make the window at least 80 columns and 25 rows.";

// How long the start waits for the terminal to say what it is (the answer
// of a terminal nearby comes within a millisecond or two; a later one is
// still taken when it comes).
inline constexpr int QueryWaitMs = 100;

// PC colour order onto the curses colours.
inline constexpr short PcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Mouse reports: presses and releases (1000), in the SGR form where the
// terminal has it (1006). Each mode is set on its own, as some terminals
// take only the first mode of a list.
inline constexpr const char* MouseOn = "\033[?1000h\033[?1006h";
inline constexpr const char* MouseOff = "\033[?1006l\033[?1000l";
// Pastes bracketed (ESC [ 200 ~ ... ESC [ 201 ~), so that a started program
// gets a paste as one, the way it asked for it.
inline constexpr const char* PasteOn = "\033[?2004h";
inline constexpr const char* PasteOff = "\033[?2004l";


class TerminalBackend : public Backend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override { shutdown(); }

  bool open(int fd, bool ownsFd, const char* termName, std::string* error);

  int startMode() override { return startMode_; }
  void present() override;
  bool waitKey(int timeoutMs) override;
  Key takeKey() override;
  Key takeWholeKey() override;
  // What was pasted for the program and not taken is not for our screens.
  void programEnded() override { decoder_.dropPaste(); }
  void shutdown() override;
  int keyDescriptor() override { return fd_; }
  // Hang-ups end the program through the SIGHUP handler.
  void useEndingHandlers() { handlers_ = true; }

 private:
  void setUpRestoreSequence();
  void drawImage();
  void showNotice();
  void placeCursor();
  bool readAvailable();
  void handleResize(bool askTerminal);
  void handleEvents();
  void giveBack();
  void closeStreams();
  void suspend();
  void resume();
  void hangUp();
  // Our own screens need 80x25; a started program takes the size there is.
  bool tooSmall() const {
    return !ToolScreenActive() && (termRows_ < ScreenRows || termColumns_ < ScreenColumns);
  }
  // (term.h takes the names "lines" and "columns".)
  void terminalSize(int* height, int* width) override {
    *height = termRows_;
    *width = termColumns_;
  }
  // The terminal's size from the terminal itself; false when it does not say.
  bool askSize();
  // The frame's bytes, sent in one write.
  void emit(const char* capability);
  void emitText(const char* text, std::size_t length) { frame_.append(text, length); }
  // The pen: attributes (A_BOLD, A_BLINK, A_REVERSE, A_UNDERLINE and
  // A_ALTCHARSET) and the terminal's colour numbers (-1 its default).
  void emitPen(attr_t attributes, int fg, int bg);
  int terminalColour(int pc, bool foreground) const;
  void moveTo(int row, int column);
  void emitRun(int row, int column, int count, uint8_t ch, uint8_t attr, bool mono, int lastColumn);
  void emitCursorVisibility(int visible);
  void sendFrame();
  void prepareGlyph(uint8_t ch);
  void setUpKeys();
  void setUpPen();
  // The query of what the terminal is, and the trust in its repeats as its
  // answers tell (they may come late: each read looks at them again).
  void askTerminal();
  void takeAnswers();
  // A sequence straight to the terminal, past ncurses.
  void sendSequence(const char* seq) {
    ssize_t ignored = write(fd_, seq, std::strlen(seq));
    (void)ignored;
  }
  void repaint() override;
  bool peekKey(Key* key) override {
    if (!decoder_.hasKey()) return false;
    *key = decoder_.peek();
    return true;
  }

  int fd_ = -1;
  bool ownsFd_ = false;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  struct termios saved_ {};
  bool active_ = false;

  bool colour_ = false;
  bool brightColours_ = false;
  bool palette_ = false;  // 256 colours: the PC colours are palette entries
  // Glyphs are worked out when a cell first needs them: asking the locale
  // the width of all 256 would be most of the work before the first frame.
  bool glyphReady_[256] = {};
  int startMode_ = ColorMode;
  wchar_t glyph_[256] = {};
  attr_t glyphAttr_[256] = {};  // A_ALTCHARSET for line-drawing glyphs
  bool ascii_ = false;          // no UTF-8: ASCII and the line-drawing set
  KeyDecoder decoder_;
  // The upper half of a single-byte character set the keyboard types in
  // (a locale other than UTF-8), for the decoder.
  char32_t byteCharset_[128] = {};
  bool mouseOn_ = false;

  // The terminal's size as it says, which ncurses is not told: its own
  // screens stay small (the frame is drawn here, from terminfo), so that a
  // large terminal costs no more than the image and its last copy.
  int termRows_ = ScreenRows, termColumns_ = ScreenColumns;
  // What the terminal can do for runs of one cell: erase with the current
  // background (bce and ech), repeat the last character (rep).
  const char* moveCap_ = nullptr;   // cup
  const char* clearCap_ = nullptr;  // clear
  const char* eraseCap_ = nullptr;  // ech, when the erase takes the background
  const char* repeatCap_ = nullptr; // rep, used as far as repeatTrust_ allows
  const char* repeatAfterCharacter_ = nullptr;  // rep past its leading %p1%c
  RepeatTrust repeatTrust_ = RepeatTrust::None;
  int answersTaken_ = 0;
  bool lastCellSafe_ = true;        // the bottom-right cell can be written
  std::string frame_;
  std::string glyphBytes_[256];
  // What the pen is made of (terminfo): ending every attribute, setting
  // each, the colours (setaf/setab, else setf/setb in PC order) and the
  // terminal's own colours again; whether sgr0 also ends the line-drawing
  // set and sets the terminal's own colours.
  struct PenCaps {
    const char* sgr0 = nullptr;
    const char* bold = nullptr;
    const char* blink = nullptr;
    const char* reverse = nullptr;
    const char* underline = nullptr;
    const char* smacs = nullptr;
    const char* rmacs = nullptr;
    const char* foreground = nullptr;
    const char* background = nullptr;
    const char* defaultColours = nullptr;
    bool pcOrder = false;
    bool sgr0EndsAcs = false;
    bool sgr0DefaultColours = false;
  } penCaps_;
  // The one model of what the terminal has set now: exactly what was sent
  // to it. Unknown (penKnown_ false) after anything else wrote to it
  // (ncurses at a start or continue, a shell while stopped): the next pen
  // then starts with sgr0.
  bool penKnown_ = false;
  attr_t penAttr_ = 0;
  int penFg_ = -1, penBg_ = -1;

  std::vector<uint8_t> last_;  // the image presented last, of this size:
  int lastRows_ = 0, lastColumns_ = 0;
  bool lastValid_ = false;
  bool lastMono_ = false;
  bool noticeShown_ = false;
  int cursorVisible_ = -1;  // as last sent (civis/cnorm), -1 unknown
  int shapeSent_ = -1;      // DECSCUSR parameter last sent
  const char* showCursor_ = nullptr;  // cnorm
  const char* hideCursor_ = nullptr;  // civis
  const char* setShape_ = nullptr;
  const char* resetShape_ = nullptr;
  bool hungUp_ = false;
  bool handlers_ = false;
  bool suspended_ = false;  // given back for a stop, set up again on continue
};

}  // namespace platform
