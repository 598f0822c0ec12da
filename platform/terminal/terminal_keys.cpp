/*
 * Turns terminfo key capabilities into key events for the decoder. LoadTerminalKeys asks its
 * capability function for one name after another, from fixed tables and from names built in loops,
 * and registers the strings it gets. TerminfoString is the lookup for a real terminal and needs
 * curses to have loaded the entry first.
 */
#include "platform/terminal/terminal_keys.h"

#include <cstdint>
#include <string>

// Both macros must come before curses.h, which reads them; the second keeps names such as move and
// erase from becoming macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace platform {

const char* TerminfoString(const char* name) {
  char* s = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability and null for one the entry lacks;
  // callers see null for both.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

bool LoadTerminalKeys(const Capability& capability, KeyDecoder* decoder) {
  auto add = [&](const char* cap, const KeyEvent& key) {
    if (const char* seq = capability(cap)) decoder->addKeyString(seq, key);
  };
  struct Named {
    const char* cap;
    KeyName name;
    uint8_t mods;
  };
  const Named named[] = {
      {"kcuu1", KeyName::Up, 0},       {"kcud1", KeyName::Down, 0},
      {"kcub1", KeyName::Left, 0},     {"kcuf1", KeyName::Right, 0},
      {"khome", KeyName::Home, 0},     {"kend", KeyName::End, 0},
      {"kpp", KeyName::PgUp, 0},       {"knp", KeyName::PgDn, 0},
      {"kich1", KeyName::Ins, 0},      {"kdch1", KeyName::Del, 0},
      {"kcbt", KeyName::Tab, ModShift}, {"kent", KeyName::Enter, 0},
      // The keypad's corners, and VT220's Find and Select, where the
      // entry has them: Home, PgUp, End, PgDn.
      {"ka1", KeyName::Home, 0},       {"ka3", KeyName::PgUp, 0},
      {"kc1", KeyName::End, 0},        {"kc3", KeyName::PgDn, 0},
      {"kfnd", KeyName::Home, 0},      {"kslt", KeyName::End, 0},
      {"kri", KeyName::Up, ModShift},  {"kind", KeyName::Down, ModShift},
  };
  for (const Named& n : named) add(n.cap, KeyEvent::Key(n.name, n.mods));
  // The modified cursor and editing keys: kLFT is Shift+Left, kLFT3 to
  // kLFT7 carry xterm's modifier parameter (3 Alt ... 7 Ctrl+Alt).
  const std::pair<const char*, KeyName> modified[] = {
      {"kUP", KeyName::Up},     {"kDN", KeyName::Down}, {"kLFT", KeyName::Left},
      {"kRIT", KeyName::Right}, {"kHOM", KeyName::Home}, {"kEND", KeyName::End},
      {"kPRV", KeyName::PgUp},  {"kNXT", KeyName::PgDn}, {"kIC", KeyName::Ins},
      {"kDC", KeyName::Del}};
  for (const auto& [base, name] : modified) {
    add(base, KeyEvent::Key(name, ModShift));
    // xterm's parameter is one more than the modifier bits, so 3 gives 2 (Alt) and 7 gives 6
    // (Ctrl+Alt); the Mod constants must keep that layout.
    for (int parameter = 3; parameter <= 7; ++parameter)
      add((std::string(base) + std::to_string(parameter)).c_str(),
          KeyEvent::Key(name, static_cast<uint8_t>(parameter - 1)));
  }
  static constexpr uint8_t groups[] = {0, ModShift, ModCtrl, ModCtrl | ModShift, ModAlt,
                                       ModAlt | ModShift};
  // Twelve keys share a modifier group: kf29 has group 28 / 12 = 2 and key 28 % 12 + 1 = 5, so
  // Ctrl+F5.
  for (int n = 1; n <= 63; ++n) {
    int group = (n - 1) / 12;
    if (group >= 6) break;
    add(("kf" + std::to_string(n)).c_str(),
        KeyEvent::Key(KeyName::Function, groups[group], static_cast<uint8_t>((n - 1) % 12 + 1)));
  }
  bool mouse = capability("kmous") != nullptr;
  // Set either way, so the decoder's mouse reading matches the result by which setUpKeys decides
  // to send MouseOn.
  decoder->readMouse(mouse);
  return mouse;
}

}  // namespace platform
