// The keyboard as PC programs see it: ReadKey gives a character 1-255, or 0
// followed on the next read by the extended code of a function or cursor key.
#pragma once

#include <cstdint>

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

// Blocks until a key is there; presents the screen first.
uint8_t ReadKey();
// True when a key can be read without waiting; reads nothing.
bool KeyPressed();
// One key press: a key read that also consumes the extended code.
// Returns the character, or 0 with *extended set to the extended code.
uint8_t OneKeyPress(uint8_t* extended = nullptr);
// Forgets a half-read extended key (used when a program takes the keyboard).
void DiscardPendingExtended();

}  // namespace platform
