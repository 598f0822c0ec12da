// toolkit/screen: the screen model every other toolkit folder draws on:
// the layout at any size and its saved layers (screen_layout.h), the
// drawing primitives (drawing.h) and the screen state here (adapter,
// colours, frame characters, the menus' shared state).
// May include: nothing else of the toolkit.
//
// Screen state of the toolkit: the display adapter, the colour scheme and
// its files, the frame characters, and the toolkit's shared menu and list
// state set up at start. (The saved screens are the layers of
// screen_layout.h.)
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files/os_services.h"
#include "platform/text/pstring.h"
#include "platform/terminal/screen.h"

namespace toolkit {

using platform::PString;

enum class ScreenAdapter { Color, Mono };

struct ColorScheme {
  int16_t errorForeground, errorBackground, errorHighlight, errorBorder;
  int16_t selectBarForeground, dataForeground, dataBackground, selectBarHighlight;
  int16_t selectBarBackground, mainForeground, mainBackground, mainHighlight, mainBorder;
  int16_t shadowForeground, shadowBackground;
  int16_t menuForeground, menuBackground, menuHighlight, menuBorder;
  int16_t borderType, menuDisable;
  int16_t helpForeground, helpBackground, helpHighlight, helpBorder, helpKeyWords;
};

// The 26 fields in the line order of the colours files.
inline constexpr std::array<int16_t ColorScheme::*, 26> ColorFileOrder = {
    &ColorScheme::errorForeground,    &ColorScheme::errorBackground,
    &ColorScheme::errorHighlight,     &ColorScheme::errorBorder,
    &ColorScheme::selectBarForeground, &ColorScheme::dataForeground,
    &ColorScheme::dataBackground,     &ColorScheme::selectBarHighlight,
    &ColorScheme::selectBarBackground, &ColorScheme::mainForeground,
    &ColorScheme::mainBackground,     &ColorScheme::mainHighlight,
    &ColorScheme::mainBorder,         &ColorScheme::shadowForeground,
    &ColorScheme::shadowBackground,   &ColorScheme::menuForeground,
    &ColorScheme::menuBackground,     &ColorScheme::menuHighlight,
    &ColorScheme::menuBorder,         &ColorScheme::borderType,
    &ColorScheme::menuDisable,        &ColorScheme::helpForeground,
    &ColorScheme::helpBackground,     &ColorScheme::helpHighlight,
    &ColorScheme::helpBorder,         &ColorScheme::helpKeyWords,
};

// The tees join a parting line (horizontal) to the sides (vertical).
enum BorderElement { topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical, leftTee, rightTee };

// Frame characters: element by border type 0-7.
inline constexpr uint8_t BorderStyles[8][8] = {
    {0xDA, 0xC9, 0xD6, 0xD5, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xBF, 0xBB, 0xB7, 0xB8, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xC0, 0xC8, 0xD3, 0xD4, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xD9, 0xBC, 0xBD, 0xBE, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xC4, 0xCD, 0xC4, 0xCD, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xB3, 0xBA, 0xBA, 0xB3, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xC3, 0xCC, 0xC7, 0xC6, 0xDB, 0xB1, 0xB2, 0xB0},
    {0xB4, 0xB9, 0xB6, 0xB5, 0xDB, 0xB1, 0xB2, 0xB0},
};

// The frame character for the current borderType. A type outside the
// table (only a colours file can hold one) draws single lines.
uint8_t BorderChar(BorderElement element);

inline ScreenAdapter screenAdapter = ScreenAdapter::Color;
inline int startupVideoMode = platform::ColorMode;
inline ColorScheme colors{};
inline PString<12> colorFileName = "colors.dat";

// Shared state of the menus and the pick list, set up by InitToolkit
// (widgets.h).
inline std::array<PString<10>, 13> menuBarItems{};
inline int16_t menuBarCurrent = 0;
inline int16_t menuBarChoice = 0;
inline bool menuNeighbourSwitch = false;
inline bool escapePressed = false;
inline PString<78> lastChoiceText{};
// The shell's quit flag lives in the toolkit state so that StartScreen can
// clear it; the shell refers to it as quitRequested.
inline bool quitFlag = false;

void StartScreen();
void EndScreen();
void LoadDefaultColors();
bool FileExists(std::string_view name);
void LoadColorFile();
// Replaces the adapter's colours file atomically; false (errno says why)
// when it could not be written, the old file then being left whole.
platform::SaveResult SaveColorFile();

}  // namespace toolkit
