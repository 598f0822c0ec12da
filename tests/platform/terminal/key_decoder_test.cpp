// Decoding of what ncurses reports into PC keys, without a terminal.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "platform/terminal/keyboard.h"

namespace {

using platform::Key;
using platform::KeyDecoder;
using platform::TerminalInput;
namespace keys = platform::keys;

Key ch(uint8_t c) { return Key{false, c}; }
Key ext(uint8_t c) { return Key{true, c}; }

std::string describe(const std::vector<Key>& ks) {
  std::string s;
  for (const auto& k : ks) s += (k.extended ? "0+" : "") + std::to_string(k.code) + " ";
  return s;
}

// Characters of one burst of input, as wget_wch hands them over (UTF-8
// decoded), followed by the moment nothing more is waiting.
void feedBurst(KeyDecoder& d, const std::u32string& text) {
  for (char32_t c : text) d.feed(TerminalInput{false, static_cast<int>(c)});
  d.idle();
}

std::vector<Key> drain(KeyDecoder& d) {
  std::vector<Key> out;
  while (d.hasKey()) out.push_back(d.next());
  return out;
}

std::vector<Key> decode(const std::u32string& text) {
  KeyDecoder d;
  feedBurst(d, text);
  return drain(d);
}

bool same(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].extended != b[i].extended || a[i].code != b[i].code) return false;
  return true;
}

TEST(KeyDecoder, CharactersFromBytes) {
  struct Case {
    const char* name;
    std::u32string input;
    std::vector<Key> expected;
  };
  const Case cases[] = {
      {"letter", U"a", {ch('a')}},
      {"CR is Enter", U"\r", {ch(13)}},
      {"LF is Enter", U"\n", {ch(13)}},
      {"DEL is Backspace", U"\x7f", {ch(8)}},
      {"BS is Backspace", U"\b", {ch(8)}},
      {"Tab", U"\t", {ch(9)}},
      {"Ctrl+A", U"\x01", {ch(1)}},
      {"lone Esc", U"\x1b", {ch(27)}},
      {"Alt+x", U"\x1bx", {ext(45)}},
      {"Alt+F (capital)", U"\x1b" U"F", {ext(33)}},
      {"Alt+1", U"\x1b" U"1", {ext(120)}},
      {"Alt+0", U"\x1b" U"0", {ext(129)}},
      {"Esc Esc", U"\x1b\x1b", {ch(27), ch(27)}},
      {"Esc then blank", U"\x1b ", {ch(27), ch(' ')}},
      {"unknown CSI swallowed", U"\x1b[99;5~", {}},
      {"unknown CSI then text", U"\x1b[99~ab", {ch('a'), ch('b')}},
      {"unknown SS3 swallowed", U"\x1bOx", {}},
      {"Esc O alone is Alt+O", U"\x1bO", {ext(24)}},
      // The editing keys as tmux, screen and PuTTY (1, 4) and rxvt (7, 8)
      // send them, whatever the terminfo entry lists.
      {"Home ESC[1~", U"\x1b[1~", {ext(keys::Home)}},
      {"End ESC[4~", U"\x1b[4~", {ext(keys::End)}},
      {"Home ESC[7~", U"\x1b[7~", {ext(keys::Home)}},
      {"End ESC[8~", U"\x1b[8~", {ext(keys::End)}},
      {"Ins, Del, PgUp, PgDn", U"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {ext(keys::Ins), ext(keys::Del), ext(keys::PgUp), ext(keys::PgDn)}},
      {"Home then text", U"\x1b[1~ab", {ext(keys::Home), ch('a'), ch('b')}},
      {"modified Home swallowed", U"\x1b[1;5~", {}},
      {"ESC[11~ is no Home", U"\x1b[11~", {}},
      {"intermediate byte: no key", U"\x1b[1 ~", {}},
      {"e acute in 437", U"\u00e9", {ch(0x82)}},
      {"u umlaut in 437", U"\u00fc", {ch(0x81)}},
      {"box drawing in 437", U"\u2592", {ch(0xB1)}},
      {"euro sign dropped", U"\u20ac", {}},
      {"smiley not a Ctrl key", U"\u263a", {}},
      {"NUL dropped", std::u32string(1, U'\0'), {}},
  };
  for (const auto& c : cases) {
    auto got = decode(c.input);
    EXPECT_TRUE(same(got, c.expected)) << c.name << ": got " << describe(got) << "expected "
                                       << describe(c.expected);
  }
}

TEST(KeyDecoder, EscIsSeparateWhenNothingFollowsAtOnce) {
  KeyDecoder d;
  feedBurst(d, U"\x1b");
  feedBurst(d, U"x");
  EXPECT_TRUE(same(drain(d), {ch(27), ch('x')}));
  // An Esc still waiting is not a key yet.
  d.feed(TerminalInput{false, 27});
  EXPECT_FALSE(d.hasKey());
  EXPECT_TRUE(d.midSequence());
  d.idle();
  EXPECT_TRUE(same(drain(d), {ch(27)}));
}

TEST(KeyDecoder, CursesKeyCodes) {
  struct Case {
    int code;
    bool hasKey;
    Key expected;
  };
  const Case cases[] = {
      {KEY_F(1), true, ext(keys::F1)},        {KEY_F(3), true, ext(keys::F3)},
      {KEY_F(10), true, ext(keys::F10)},      {KEY_F(11), true, ext(keys::F11)},
      {KEY_F(12), true, ext(keys::F12)},      {KEY_F(13), true, ext(keys::ShiftF1)},
      {KEY_F(22), true, ext(93)},             {KEY_F(24), true, ext(keys::ShiftF12)},
      {KEY_F(25), true, ext(keys::CtrlF1)},   {KEY_F(36), true, ext(keys::CtrlF12)},
      {KEY_F(37), false, {}},                 {KEY_F(49), true, ext(keys::AltF1)},
      {KEY_F(60), true, ext(keys::AltF12)},   {KEY_UP, true, ext(keys::Up)},
      {KEY_DOWN, true, ext(keys::Down)},      {KEY_LEFT, true, ext(keys::Left)},
      {KEY_RIGHT, true, ext(keys::Right)},    {KEY_HOME, true, ext(keys::Home)},
      {KEY_END, true, ext(keys::End)},        {KEY_PPAGE, true, ext(keys::PgUp)},
      {KEY_NPAGE, true, ext(keys::PgDn)},     {KEY_IC, true, ext(keys::Ins)},
      {KEY_DC, true, ext(keys::Del)},         {KEY_BTAB, true, ext(keys::ShiftTab)},
      {KEY_BACKSPACE, true, ch(8)},           {KEY_ENTER, true, ch(13)},
      {KEY_SLEFT, true, ext(keys::Left)},     {KEY_RESIZE, false, {}},
      {KEY_MOUSE, false, {}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(TerminalInput{true, c.code});
    auto got = drain(d);
    if (!c.hasKey) {
      EXPECT_TRUE(got.empty()) << "code " << c.code << " gave " << describe(got);
    } else {
      EXPECT_TRUE(same(got, {c.expected}))
          << "code " << c.code << ": got " << describe(got) << "expected " << describe({c.expected});
    }
  }
}

TEST(KeyDecoder, MappedCodesAndEscBeforeAKeyCode) {
  KeyDecoder d;
  d.mapKeyCode(600, keys::CtrlLeft);
  d.mapKeyCode(601, keys::CtrlRight);
  d.mapKeyCode(601, keys::CtrlEnd);  // a second binding replaces the first
  d.feed(TerminalInput{true, 600});
  d.feed(TerminalInput{true, 601});
  d.feed(TerminalInput{true, 602});  // unknown: dropped
  // Alt with a cursor key is the cursor key.
  d.feed(TerminalInput{false, 27});
  d.feed(TerminalInput{true, KEY_UP});
  d.idle();
  EXPECT_TRUE(same(drain(d), {ext(keys::CtrlLeft), ext(keys::CtrlEnd), ext(keys::Up)}));
}

}  // namespace
