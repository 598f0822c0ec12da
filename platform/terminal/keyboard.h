// The keyboard as PC programs see it: ReadKey gives a character 1-255, or 0
// followed on the next read by the extended code of a function or cursor key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/screen.h"

namespace platform {

// Extended codes used by Tarveno.
namespace keys {
inline constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
inline constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                         F8 = 66, F9 = 67, F10 = 68;
inline constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                         Down = 80, PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115,
                         CtrlRight = 116;
}  // namespace keys

// Ctrl+L never reaches the readers below: the platform draws the whole
// screen again and reads on. Mouse events (see Key) reach only ReadInput;
// ReadKey and KeyPressed pass over them. Keys without a PC key (Key::pc)
// reach none of them.
inline constexpr uint8_t RepaintKey = 12;  // Ctrl+L

// F1 goes the same way when a handler is set: the readers below never see
// it; the handler runs (the toolkit shows help over the screen and puts the
// screen back) and the reader reads on, so that every key loop answers F1
// without knowing of it. The handler reads its own keys; it clears this
// pointer while it runs so that F1 then reaches it. Keys a started program
// reads do not pass here: F1 goes on to the program.
inline void (*helpKeyHandler)() = nullptr;

// Blocks until a key is there; presents the screen first.
uint8_t ReadKey();
// True when a key can be read without waiting; reads nothing.
bool KeyPressed();
// Presents the screen, then sleeps until a key (or a click, as OneKeyPress
// takes them) can be read (true) or timeoutMs have passed (false); reads
// no key. For a screen that changes on its own, such as a clock, without
// polling.
bool WaitForKey(int timeoutMs);
// One key press: a key read that also consumes the extended code.
// Returns the character, or 0 with *extended set to the extended code.
// A click of the left button counts as a key press without a code (0 with
// *extended 0), so that "press any key" also takes a click; other mouse
// events are passed over.
uint8_t OneKeyPress(uint8_t* extended = nullptr);
// The next key or mouse event, for the loops that act on the mouse; also
// the notice that the screen took another size (Key::resized), which the
// other readers pass over.
Key ReadInput();
// Forgets a half-read extended key (used when a program takes the keyboard).
void DiscardPendingExtended();

// The keys Tarveno's own screens get for a key as the terminal sent it:
// one PC key, two (Esc and the key, for Alt with a key the PC has no Alt
// code for), as many as a paste has characters, or one with pc false when
// the PC keyboard has none (a character outside code page 437, Ctrl+Space,
// Ctrl+Up, an unknown sequence). The event rides on the last of them.
std::vector<Key> PcKeysFor(const KeyEvent& event);
// The PC key of the next character of a paste's text from *at on (which
// it moves past it), typed as text: a character of code page 437, a blank
// for a line end (CR, LF or CR LF) or a tab; other controls (an Esc too)
// and characters 437 lacks are passed over. False at the end of the text.
bool NextPasteKey(std::string_view text, std::size_t* at, Key* key);
// What a terminal sends for a PC key, for keys scripted as PC keys (the
// headless backend); Kind::None for a code no key has.
KeyEvent EventForPcKey(bool extended, uint8_t code);

}  // namespace platform

namespace platform::keys {
// Further extended codes, as the PC BIOS reports them. The terminal backend
// produces them and the program runner hands them on to a started program.
inline constexpr uint8_t ShiftTab = 15;
// Alt+letters: Q-P 16-25, A-L 30-38, Z-M 44-50 (AltLetter maps 'a'..'z').
inline constexpr uint8_t AltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
inline constexpr uint8_t AltDigit1 = 120;  // Alt+1..Alt+9 120-128, Alt+0 129
inline constexpr uint8_t ShiftF1 = 84;     // Shift+F1..F10 84-93
inline constexpr uint8_t CtrlF1 = 94;      // Ctrl+F1..F10 94-103
inline constexpr uint8_t AltF1 = 104;      // Alt+F1..F10 104-113
inline constexpr uint8_t CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132;
inline constexpr uint8_t F11 = 133, F12 = 134;
inline constexpr uint8_t ShiftF11 = 135, ShiftF12 = 136, CtrlF11 = 137, CtrlF12 = 138,
                         AltF11 = 139, AltF12 = 140;
}  // namespace platform::keys
