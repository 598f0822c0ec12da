// Which characters a terminal repeats right when asked to with terminfo's
// rep (REP, ESC [ n b), told by what the terminal says of itself: the
// answer to the query the output sends at start (XTVERSION, then the
// secondary and the primary device attributes, which every terminal of the
// VT100 kind answers, so that the wait for them is short). A TERM name is
// only a claim: tmux and screen reached through sudo or ssh, IDE and web
// terminals without REP all call themselves xterm, and a terminal without
// REP drops each repeated run.
#pragma once

#include "platform/terminal/key_decoder.h"

namespace platform {

inline constexpr const char* TerminalQuery = "\033[>q\033[>c\033[c";

enum class RepeatTrust {
  None,   // no repeats
  Ascii,  // only a character of one byte (tmux repeats no other)
  Any,    // any character, one of UTF-8 too
};

RepeatTrust RepeatTrustFor(const TerminalAnswers& answers);

}  // namespace platform
