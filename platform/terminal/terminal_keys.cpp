#include "platform/terminal/terminal_keys.h"

#include <cstdint>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

class CursesHost : public KeyBindingHost {
 public:
  const char* capability(const char* name) override { return TerminfoString(name); }
  int keyDefined(const char* seq) override { return key_defined(seq); }
  bool defineKey(const char* seq, int code) override { return define_key(seq, code) == OK; }
};

}  // namespace

KeyBindingHost& CursesKeyBindings() {
  static CursesHost host;
  return host;
}

const char* TerminfoString(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

void BindTerminalKeys(KeyBindingHost& host, KeyDecoder* decoder) {
  struct Named {
    const char* cap;
    uint8_t code;
  };
  // Modified cursor keys from the terminfo entry (xterm-style names).
  const Named named[] = {{"kLFT5", keys::CtrlLeft}, {"kRIT5", keys::CtrlRight},
                         {"kHOM5", keys::CtrlHome}, {"kEND5", keys::CtrlEnd},
                         {"kPRV5", keys::CtrlPgUp}, {"kNXT5", keys::CtrlPgDn}};
  for (const auto& n : named) {
    const char* seq = host.capability(n.cap);
    if (!seq) continue;
    int code = host.keyDefined(seq);
    if (code > 0) decoder->mapKeyCode(code, n.code);
  }
  // Ctrl+Left/Right and the other modified keys as the common terminals send
  // them, for entries that do not name them (screen, linux, rxvt).
  struct Sequence {
    const char* seq;
    uint8_t code;
  };
  const Sequence common[] = {{"\033[1;5D", keys::CtrlLeft}, {"\033[1;5C", keys::CtrlRight},
                             {"\033Od", keys::CtrlLeft},    {"\033Oc", keys::CtrlRight},
                             {"\033[1;5H", keys::CtrlHome}, {"\033[1;5F", keys::CtrlEnd},
                             {"\033[5;5~", keys::CtrlPgUp}, {"\033[6;5~", keys::CtrlPgDn},
                             // Cursor keys in the other cursor-key mode, for
                             // terminals that ignore the mode ncurses sets.
                             {"\033[A", keys::Up},   {"\033[B", keys::Down},
                             {"\033[C", keys::Right}, {"\033[D", keys::Left},
                             {"\033[H", keys::Home}, {"\033[F", keys::End},
                             {"\033OA", keys::Up},   {"\033OB", keys::Down},
                             {"\033OC", keys::Right}, {"\033OD", keys::Left},
                             {"\033OH", keys::Home}, {"\033OF", keys::End},
                             // Home and End as tmux, screen and PuTTY send
                             // them (1, 4) and as rxvt does (7, 8).
                             {"\033[1~", keys::Home}, {"\033[4~", keys::End},
                             {"\033[7~", keys::Home}, {"\033[8~", keys::End},
                             // F1-F4 as xterm sends them whatever its entry
                             // says (xterm-mono names the VT220 forms), and
                             // in the VT220 form rxvt and PuTTY send.
                             {"\033OP", keys::F1},  {"\033OQ", keys::F2},
                             {"\033OR", keys::F3},  {"\033OS", keys::F4},
                             {"\033[11~", keys::F1}, {"\033[12~", keys::F2},
                             {"\033[13~", keys::F3}, {"\033[14~", keys::F4}};
  int next = PrivateKeyBase;
  for (const auto& s : common) {
    int code = host.keyDefined(s.seq);
    if (code > 0) {
      // Already a key of the entry: only add a meaning if it has none.
      Key k;
      if (!PcKeyForCursesCode(code, &k)) decoder->mapKeyCode(code, s.code);
      continue;
    }
    if (code < 0) continue;  // would hide a longer key of the entry
    if (host.defineKey(s.seq, next)) decoder->mapKeyCode(next, s.code);
    ++next;
  }
}

// The mouse is read by the backend rather than by ncurses, which would merge
// a press and a release that arrive together into one event: ncurses only
// recognises the prefix of a report as a key.
std::vector<std::pair<int, MouseFormat>> BindMousePrefixes(KeyBindingHost& host) {
  std::vector<std::pair<int, MouseFormat>> bound;
  if (!host.capability("kmous")) return bound;
  const std::pair<const char*, MouseFormat> prefixes[] = {{"\033[<", MouseFormat::Sgr},
                                                          {"\033[M", MouseFormat::X10}};
  int next = PrivateMouseBase;
  for (const auto& [seq, format] : prefixes) {
    int code = host.keyDefined(seq);
    if (code == 0 && host.defineKey(seq, next)) code = next++;
    if (code > 0) bound.emplace_back(code, format);
  }
  return bound;
}

}  // namespace platform
