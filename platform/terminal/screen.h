// platform/terminal: the screen image, the keyboard and the terminal that
// presents them. The toolkit uses screen.h (the image, the cursor, the
// keyboard queue), keyboard.h (key codes), key_event.h (a key as the
// terminal sent it, which started programs get), mouse_events.h and, to choose a
// backend, terminal.h (a real terminal) or headless.h (tests). The rest
// (key_decoder, terminal_keys, terminal_locale, terminal_glyphs,
// terminal_signals, terminal_output) is the terminal backend's own.
// May include: platform/text.
//
// The text screen: an image of character/attribute cells, the cursor, the
// current text colours and the video mode. Everything above the platform
// draws by writing this image; a backend presents it (a real terminal, or a
// headless screen for tests) whenever the program waits for a key.
//
// The image is as large as the terminal: rows of ScreenWidth() cells,
// ScreenHeight() of them, following its resizes. Tarveno's own screens need
// at least 80x25 (a smaller terminal shows a notice, the image staying
// 80x25), and with a fixed screen (FixScreenSize) they keep to 80x25 in
// any terminal, in its top-left corner. While a started program and its
// return pause have the screen (the tool screen, BeginToolScreen to
// EndToolScreen) the image is the whole terminal whatever its size, fixed
// or not.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/terminal/key_event.h"

namespace platform {

// The smallest screen of Tarveno's own, and the size its screens were
// designed at: boxes are placed at this size and moved as a whole for a
// larger one.
inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// Video modes: 3 is the 80x25 colour text mode, 7 the monochrome adapter's.
inline constexpr int ColorMode = 3;
inline constexpr int MonoMode = 7;
// Added to a start mode when the screen then showed more than 42 rows.
inline constexpr int TallScreenFlag = 0x100;

enum class CursorShape : uint8_t { Hidden = 0, Underline = 1, Block = 2, HalfBlock = 3 };

// The largest tool screen: a bigger terminal gives its programs this much
// of itself (the top-left part), which keeps the memory of the screen
// copies bounded. The narrowest is 8 columns (the left part of a narrower
// terminal): libvterm 0.1.4 crashes on a wide character in a terminal of
// one column, and on some output after growing from two.
inline constexpr int MaxToolColumns = 1024;
inline constexpr int MaxToolRows = 512;
inline constexpr int MinToolColumns = 8;

// What the mouse did, where the terminal reports it.
enum class MouseAction : uint8_t { None, Press, Release, WheelUp, WheelDown };

// One key as a backend delivers it: an ordinary character 1-255, or an
// extended key (function and cursor keys) with its PC scan code. A mouse
// event travels the same way with mouse set (code and extended unused): the
// cell it happened on, from 1, the button (1 left, 2 middle, 3 right) and,
// for a press, 2 when it is the second press of a double click.
//
// event is the key as the terminal sent it (key_event.h), which a started
// program gets; the PC key is derived from it (PcKeysFor, keyboard.h). A
// key the PC keyboard has no code for has pc false: Tarveno's own readers
// pass over it, as they pass over the mouse. A terminal key that makes two
// PC keys (Alt with a key the PC has no Alt code for: Esc, then the key)
// comes as two, the event on the second.
struct Key {
  bool extended = false;
  uint8_t code = 0;
  MouseAction mouse = MouseAction::None;
  uint16_t column = 0, row = 0;
  uint8_t button = 0;
  uint8_t clicks = 0;
  bool pc = true;
  KeyEvent event = {};
  // Not a key: Tarveno's own screen took another size (only ReadInput
  // gives it, with pc false; see screenResizeHandler).
  bool resized = false;

  bool isMouse() const { return mouse != MouseAction::None; }
  bool isClick() const { return mouse == MouseAction::Press && button == 1; }
  bool isPcKey() const { return !isMouse() && pc; }
};

// A presentation and keyboard backend. The platform owns exactly one.
class Backend {
 public:
  virtual ~Backend() = default;
  // Mode found at start: ColorMode or MonoMode, plus TallScreenFlag.
  virtual int startMode() = 0;
  // Shows the current image, cursor position and shape.
  virtual void present() = 0;
  // Waits up to timeoutMs (negative: for ever) for a key; false on timeout.
  virtual bool waitKey(int timeoutMs) = 0;
  // Takes the next key; only called after waitKey returned true.
  virtual Key takeKey() = 0;
  // The same for a started program: a paste's part comes whole, as one key
  // (not as the keys of its characters).
  virtual Key takeWholeKey() { return takeKey(); }
  // The key takeKey would give, left in place; false when the backend
  // cannot tell (only called after waitKey returned true).
  virtual bool peekKey(Key*) { return false; }
  // Gives the terminal back to the user (end of the run).
  virtual void shutdown() = 0;
  // While a started program runs it owns the keyboard; the backend tells
  // whether keys meant for it are still to come (the headless script marks
  // where a program's run ends).
  virtual bool keysForProgram() { return true; }
  virtual void programEnded() {}
  // File descriptor that becomes readable when a key may be waiting, or -1.
  virtual int keyDescriptor() { return -1; }
  // Draws the whole screen again, whatever the terminal shows now (Ctrl+L).
  virtual void repaint() {}
  // The size of the terminal now, in cells. When it changes, the backend
  // calls TerminalResized before it presents again.
  virtual void terminalSize(int* rows, int* columns) {
    *rows = ScreenRows;
    *columns = ScreenColumns;
  }
};

// Installs the backend (called once at start, or by a test).
void InstallBackend(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();
// Ends the backend, restoring the terminal (safe to call twice).
void ShutdownBackend();

// Direct access to the image: ScreenWidth() x ScreenHeight() cells of two
// bytes, row by row.
uint8_t* ScreenBuffer();
int ScreenWidth();
int ScreenHeight();

// Keeps Tarveno's own screens at 80x25 in any terminal (the command line's
// --screen 80x25); takes effect at the next SetVideoMode or resize.
void FixScreenSize(bool fixed);
// The size Tarveno's own screens take now: the terminal's, within 80x25 and
// the largest tool screen, or 80x25 when fixed.
void OwnScreenSize(int* rows, int* columns);
// Gives the image (not on the tool screen) that size: the cells that still
// fit stay, the new ones are blank in the text colours.
void TakeOwnScreenSize();

// Called by TerminalResized when Tarveno's own screen is to take another
// size (not on the tool screen): the handler lays the screen out again
// (TakeOwnScreenSize, then drawing) before the next present. Without one
// the image only takes the size. Either way the next ReadInput gives a
// resize notice (Key::resized) so that a screen that shapes itself by the
// size can lay itself out again.
inline void (*screenResizeHandler)() = nullptr;
// True once after each such resize: the notice ReadInput gives. A backend's
// blocking wait for a key (timeout -1) ends when a notice is pending.
bool TakeResizeNotice();
bool ResizeNoticePending();
// Gives the notice again: a box over the screen that took the notice for
// itself (help) passes it on to the screen under it when it closes.
void PostResizeNotice();

// A copy of the whole image at its size, and putting one back: the same
// size gives every cell back; another size only the cells both have.
struct SavedImage {
  int rows = 0, columns = 0;
  std::vector<uint8_t> cells;
};
void SaveImage(SavedImage* saved);
void RestoreImage(const SavedImage& saved);

// The tool screen (see the top): BeginToolScreen gives the image the
// terminal's size, blank in the text colours, with the cursor at (1,1);
// EndToolScreen gives it back the size of Tarveno's own screens, with the
// top-left part of the tool screen in it (the backend clears the terminal
// around it). Both do nothing when the screen already is that one.
void BeginToolScreen();
void EndToolScreen();
bool ToolScreenActive();
// Called by a backend when its terminal changed size: the tool screen
// takes the new size, keeping the cells that still fit and the cursor on
// it, and posts the resize notice for a view on it; Tarveno's own screen is
// laid out again (screenResizeHandler).
void TerminalResized();

// The cell at (column, row), both from 1; off the image a read gives a
// blank and a write does nothing.
uint8_t CellChar(int column, int row);
uint8_t CellAttr(int column, int row);
void PutCell(int column, int row, uint8_t character, uint8_t attribute);

// Cursor position (1-based) and shape.
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void SetCursor(CursorShape shape);
CursorShape Cursor();

// Text colours for teletype output and clearing. TextColor takes 0-15,
// 16 and above add the blink bit; TextBackground takes 0-7.
void TextColor(int color);
void TextBackground(int color);
uint8_t TextAttr();
void SetTextAttr(uint8_t attribute);

// Teletype output at the cursor in the current colours: CR, LF, BS and BEL
// act as on the PC console; a line feed on the last row scrolls the screen
// up.
void WriteText(std::string_view text);
void WriteLine(std::string_view text);
void ClrScr();

// Set when the last character written filled the last column, so the
// cursor is parked there and the next character starts a new row.
bool PendingWrap();
void SetPendingWrap(bool pending);

// Video mode.
int StartVideoMode();            // as found at start (see TallScreenFlag)
int VideoMode();                 // ColorMode or MonoMode
void SetVideoMode(int mode);     // our own screen's image, cleared, cursor to (1,1)

// Shows the image now (reads of a key do this by themselves).
void Present();

// While nothing waits for a key the screen is shown at most this often:
// while the program polls the keyboard (a live clock), and while a started
// program writes to its screen.
inline constexpr int PresentIntervalMs = 25;

}  // namespace platform
