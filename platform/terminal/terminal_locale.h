// The character set the terminal is spoken in. Tarveno's texts are code page
// 437 inside; at the terminal edge they become UTF-8 wherever the user's
// locale allows it, and ASCII plus the terminal's line-drawing set where the
// user's locale names another character set.
#pragma once

namespace platform {

// Sets the character type (LC_CTYPE only) the terminal is driven with, before
// ncurses starts. True when the terminal is to be drawn in ASCII and its
// line-drawing set: the user's locale names a character set other than UTF-8
// (the character type then stays that locale, or "C" when it is not
// installed, so that ncurses speaks the terminal's own set). False for UTF-8
// output: the user's character type when it is a UTF-8 one, else C.UTF-8.
bool ChooseTerminalLocale();

// Whether the user's locale, as named in the environment (LC_ALL, LC_CTYPE,
// LANG: the first one set and not empty) with the character set it has
// (nullptr: the locale is not installed), asks for output without UTF-8.
// An unset, "C" or "POSIX" locale does not: it keeps UTF-8 output.
bool LocaleWantsAscii(const char* localeName, const char* codeset);

}  // namespace platform
