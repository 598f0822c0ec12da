// The terminal's bytes into keys, without a terminal: the key as it came
// (what a started program gets) and the PC keys Tarveno's own screens read.
#include "platform/terminal/key_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_repeat.h"

namespace platform {
// For the messages of failed comparisons.
void PrintTo(const KeyEvent& e, std::ostream* os) { *os << DescribeKeyEvent(e); }
}  // namespace platform

namespace {

using platform::Key;
using platform::KeyDecoder;
using platform::KeyEvent;
using platform::KeyName;
using platform::ModAlt;
using platform::ModCtrl;
using platform::ModShift;
namespace keys = platform::keys;

struct Pc {
  bool extended;
  uint8_t code;
  bool operator==(const Pc&) const = default;
};
Pc ch(uint8_t c) { return {false, c}; }
Pc ext(uint8_t c) { return {true, c}; }

KeyEvent chr(char32_t c, uint8_t mods = 0) { return KeyEvent::Char(c, mods); }
KeyEvent named(KeyName n, uint8_t mods = 0) { return KeyEvent::Key(n, mods); }
KeyEvent fkey(int n, uint8_t mods = 0) {
  return KeyEvent::Key(KeyName::Function, mods, static_cast<uint8_t>(n));
}
KeyEvent sequence(std::string bytes) {
  KeyEvent e;
  e.kind = KeyEvent::Kind::Sequence;
  e.text = std::move(bytes);
  return e;
}
KeyEvent paste(std::string text, bool opens, bool closes) {
  KeyEvent e;
  e.kind = KeyEvent::Kind::Paste;
  e.text = std::move(text);
  e.pasteOpens = opens;
  e.pasteCloses = closes;
  return e;
}

// What came out: the events for a program, and the PC keys.
struct Decoded {
  std::vector<KeyEvent> events;
  std::vector<Pc> pc;
};

Decoded drain(KeyDecoder& d) {
  Decoded out;
  while (d.hasKey()) {
    Key k = d.next();
    if (k.event.kind != KeyEvent::Kind::None) out.events.push_back(k.event);
    if (k.isPcKey()) out.pc.push_back({k.extended, k.code});
  }
  return out;
}

std::string describe(const std::vector<KeyEvent>& events) {
  std::string s;
  for (const auto& e : events) s += "[" + platform::DescribeKeyEvent(e) + "] ";
  return s;
}
std::string describe(const std::vector<Pc>& keys) {
  std::string s;
  for (const auto& k : keys) s += (k.extended ? "0+" : "") + std::to_string(k.code) + " ";
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> events;
  std::vector<Pc> pc;
};

// Each case's bytes arrive at once, then the input pauses.
void expectCases(KeyDecoder& d, const std::vector<Case>& cases, const std::string& where = "") {
  for (const auto& c : cases) {
    d.feed(c.bytes);
    d.idle();
    Decoded got = drain(d);
    EXPECT_EQ(got.events, c.events) << where << c.name << ": got " << describe(got.events)
                                    << "expected " << describe(c.events);
    EXPECT_EQ(got.pc, c.pc) << where << c.name << ": PC keys " << describe(got.pc) << "expected "
                            << describe(c.pc);
  }
}

TEST(KeyDecoder, BytesToKeys) {
  const std::vector<Case> cases = {
      {"letter", "a", {chr('a')}, {ch('a')}},
      {"e acute", "\xc3\xa9", {chr(U'\u00e9')}, {ch(0x82)}},
      {"box drawing in 437", "\xe2\x96\x92", {chr(U'\u2592')}, {ch(0xB1)}},
      // Outside code page 437 and outside the BMP: the program's alone.
      {"euro", "\xe2\x82\xac", {chr(U'\u20ac')}, {}},
      {"em dash, arrow, CJK", "\xe2\x80\x94\xe2\x86\x92\xe6\xbc\xa2",
       {chr(U'\u2014'), chr(U'\u2192'), chr(U'\u6f22')}, {}},
      {"outside the BMP", "\xf0\x9f\x98\x80", {chr(U'\U0001F600')}, {}},
      {"smiley is no Ctrl key", "\xe2\x98\xba", {chr(U'\u263a')}, {}},
      // The control bytes, each its own key.
      {"NUL is Ctrl+Space", std::string(1, '\0'), {chr(' ', ModCtrl)}, {}},
      {"BS is Ctrl+H", "\b", {chr('h', ModCtrl)}, {ch(8)}},
      {"LF is Ctrl+J", "\n", {chr('j', ModCtrl)}, {ch(13)}},
      {"CR is Enter", "\r", {named(KeyName::Enter)}, {ch(13)}},
      {"DEL is Backspace", "\x7f", {named(KeyName::Backspace)}, {ch(8)}},
      {"Tab", "\t", {named(KeyName::Tab)}, {ch(9)}},
      {"Ctrl+A", "\x01", {chr('a', ModCtrl)}, {ch(1)}},
      {"Ctrl+L", "\x0c", {chr('l', ModCtrl)}, {ch(12)}},
      {"Ctrl+backslash", "\x1c", {chr('\\', ModCtrl)}, {ch(0x1C)}},
      // Esc, and Esc before a key as Alt.
      {"lone Esc", "\x1b", {named(KeyName::Esc)}, {ch(27)}},
      {"Alt+x", "\x1bx", {chr('x', ModAlt)}, {ext(45)}},
      {"Alt+Shift+X", "\x1bX", {chr('X', ModAlt)}, {ext(45)}},
      {"Alt+1", "\x1b" "1", {chr('1', ModAlt)}, {ext(120)}},
      {"Alt+0", "\x1b" "0", {chr('0', ModAlt)}, {ext(129)}},
      {"Alt+Esc", "\x1b\x1b", {named(KeyName::Esc, ModAlt)}, {ch(27), ch(27)}},
      {"Alt+blank", "\x1b ", {chr(' ', ModAlt)}, {ch(27), ch(' ')}},
      {"Ctrl+Alt+H", "\x1b\b", {chr('h', ModCtrl | ModAlt)}, {ch(27), ch(8)}},
      {"Alt+Backspace", "\x1b\x7f", {named(KeyName::Backspace, ModAlt)}, {ch(27), ch(8)}},
      {"Alt+e acute", "\x1b\xc3\xa9", {chr(U'\u00e9', ModAlt)}, {ch(27), ch(0x82)}},
      {"Esc O alone is Alt+O", "\x1bO", {chr('O', ModAlt)}, {ext(24)}},
      {"Alt+Up as rxvt sends it", "\x1b\x1b[A", {named(KeyName::Up, ModAlt)}, {ext(keys::Up)}},
      // The cursor and function keys, plain and in xterm's modifier forms.
      {"Up, both cursor modes", "\x1b[A\x1bOA", {named(KeyName::Up), named(KeyName::Up)},
       {ext(keys::Up), ext(keys::Up)}},
      {"Shift+Up", "\x1b[1;2A", {named(KeyName::Up, ModShift)}, {ext(keys::Up)}},
      {"Ctrl+Right", "\x1b[1;5C", {named(KeyName::Right, ModCtrl)}, {ext(keys::CtrlRight)}},
      {"Ctrl+Up has no PC key", "\x1b[1;5A", {named(KeyName::Up, ModCtrl)}, {}},
      {"Alt+Left", "\x1b[1;3D", {named(KeyName::Left, ModAlt)}, {ext(keys::Left)}},
      {"Ctrl+Shift+Home", "\x1b[1;6H", {named(KeyName::Home, ModCtrl | ModShift)},
       {ext(keys::CtrlHome)}},
      {"Ctrl+F5", "\x1b[15;5~", {fkey(5, ModCtrl)}, {ext(keys::CtrlF1 + 4)}},
      {"Shift+F5", "\x1b[15;2~", {fkey(5, ModShift)}, {ext(keys::ShiftF1 + 4)}},
      {"Ctrl+Shift+F5 has no PC key", "\x1b[15;6~", {fkey(5, ModCtrl | ModShift)}, {}},
      {"Ctrl+F1", "\x1b[1;5P", {fkey(1, ModCtrl)}, {ext(keys::CtrlF1)}},
      {"Alt+F12", "\x1b[24;3~", {fkey(12, ModAlt)}, {ext(keys::AltF12)}},
      {"F1 in both forms", "\x1bOP\x1b[11~", {fkey(1), fkey(1)}, {ext(keys::F1), ext(keys::F1)}},
      {"Shift+Tab", "\x1b[Z", {named(KeyName::Tab, ModShift)}, {ext(keys::ShiftTab)}},
      {"Home and End, every form", "\x1b[1~\x1b[7~\x1b[4~\x1b[8~\x1b[H\x1b[F",
       {named(KeyName::Home), named(KeyName::Home), named(KeyName::End), named(KeyName::End),
        named(KeyName::Home), named(KeyName::End)},
       {ext(keys::Home), ext(keys::Home), ext(keys::End), ext(keys::End), ext(keys::Home),
        ext(keys::End)}},
      {"Ins, Del, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {named(KeyName::Ins), named(KeyName::Del), named(KeyName::PgUp), named(KeyName::PgDn)},
       {ext(keys::Ins), ext(keys::Del), ext(keys::PgUp), ext(keys::PgDn)}},
      {"rxvt Ctrl+Left", "\x1bOd", {named(KeyName::Left, ModCtrl)}, {ext(keys::CtrlLeft)}},
      // Sequences nothing here knows go to a program as they came.
      {"unknown CSI", "\x1b[99;5~", {sequence("\x1b[99;5~")}, {}},
      {"unknown CSI then text", "\x1b[99~ab", {sequence("\x1b[99~"), chr('a'), chr('b')},
       {ch('a'), ch('b')}},
      {"intermediate byte", "\x1b[1 ~", {sequence("\x1b[1 ~")}, {}},
      {"unknown SS3", "\x1bOx", {sequence("\x1bOx")}, {}},
      {"Esc [ alone", "\x1b[", {sequence("\x1b[")}, {}},
      {"cut short by a control byte", "\x1b[1\r", {sequence("\x1b[1"), named(KeyName::Enter)},
       {ch(13)}},
      {"mouse report when not reading the mouse", "\x1b[<0;3;4M", {sequence("\x1b[<0;3;4M")}, {}},
      {"bad UTF-8", "\xff\xc3(", {sequence("\xff"), sequence("\xc3"), chr('(')}, {ch('(')}},
      // A surrogate: no byte of it starts a character.
      {"surrogate in UTF-8", "\xed\xa0\x80", {sequence("\xed"), sequence("\xa0"), sequence("\x80")}, {}},
      // A paste: its text whole for a program, its characters as typed
      // text (a line end or a tab a blank, an Esc or other control nothing).
      {"paste", "\x1b[200~h\xc3\xa9\r\n\xe2\x82\xac\x1b[201~",
       {paste("h\xc3\xa9\r\n\xe2\x82\xac", true, true)}, {ch('h'), ch(0x82), ch(' ')}},
      {"paste of keys' bytes", "\x1b[200~a\x1b[Db\tc\x08\x1b[201~",
       {paste("a\x1b[Db\tc\x08", true, true)}, {ch('a'), ch('['), ch('D'), ch('b'), ch(' '), ch('c')}},
      {"paste end alone", "\x1b[201~", {}, {}},
  };
  KeyDecoder d;
  expectCases(d, cases);
}

TEST(KeyDecoder, PiecesAndPauses) {
  KeyDecoder d;
  // Esc alone is an Esc once the input pauses; a sequence in pieces with
  // no pause between them is one key.
  d.feed("\x1b");
  EXPECT_FALSE(d.hasKey());
  EXPECT_TRUE(d.midSequence());
  d.idle();
  d.feed("x");
  EXPECT_EQ(drain(d).events, (std::vector<KeyEvent>{named(KeyName::Esc), chr('x')}));
  d.feed("\x1b");
  d.feed("[1;");
  d.feed("5D");
  EXPECT_EQ(drain(d).events, std::vector<KeyEvent>{named(KeyName::Left, ModCtrl)});
  d.feed("\xe6\xbc");
  EXPECT_TRUE(d.midSequence());
  d.feed("\xa2");
  EXPECT_EQ(drain(d).events, std::vector<KeyEvent>{chr(U'\u6f22')});

  // A paste waits for its end across pauses, handed on in parts that never
  // split a character or the end bracket.
  d.feed("\x1b[200~ab");
  EXPECT_FALSE(d.midSequence());
  d.idle();
  d.feed("c\xe2\x82");
  d.idle();
  d.feed("\xac\x1b[201");
  d.idle();
  d.feed("~x");
  EXPECT_EQ(drain(d).events,
            (std::vector<KeyEvent>{paste("ab", true, false), paste("c", false, false),
                                   paste("\xe2\x82\xac", false, false), paste("", false, true),
                                   chr('x')}));
  // A long one in parts of PastePart bytes.
  std::string text(KeyDecoder::PastePart * 2 + 10, 'q');
  d.feed("\x1b[200~" + text + "\x1b[201~");
  Decoded got = drain(d);
  ASSERT_EQ(got.events.size(), 3u);
  EXPECT_TRUE(got.events[0].pasteOpens && got.events[2].pasteCloses);
  EXPECT_EQ(got.events[0].text.size() + got.events[1].text.size() + got.events[2].text.size(),
            text.size());
  EXPECT_EQ(got.pc.size(), text.size());
}

// A paste whose end never comes is taken as ended once the input has been
// quiet for PasteQuietMs, or when a key begins the input after a pause:
// the keys after it are keys again.
TEST(KeyDecoder, APasteLeftOpenEndsAfterAQuietSpellOrAtAKey) {
  KeyDecoder d;
  d.feed("\x1b[200~ab", 1000);
  d.idle(1500);
  EXPECT_EQ(d.pasteDeadline(), 1000 + KeyDecoder::PasteQuietMs);
  d.feed("c", 1600);  // still the paste: input came before the spell was over
  d.idle(1600 + KeyDecoder::PasteQuietMs);
  EXPECT_EQ(d.pasteDeadline(), -1);
  d.feed("\x1b[D", 3000);
  d.idle(3000);
  Decoded got = drain(d);
  EXPECT_EQ(got.events, (std::vector<KeyEvent>{paste("ab", true, false), paste("c", false, true),
                                                named(KeyName::Left)}))
      << describe(got.events);
  EXPECT_EQ(got.pc, (std::vector<Pc>{ch('a'), ch('b'), ch('c'), ext(keys::Left)}));

  // Sooner when, after a pause, a key comes: a terminal sends a key in one
  // piece, and no piece of a paste begins with a key's sequence. Text and
  // the paste's own end after a pause are the paste's.
  d.feed("\x1b[200~ab", 5000);
  d.idle(5000);
  d.feed("\x1b[Dc", 5100);
  d.idle(5100);
  d.feed("\x1b[200~d", 6000);
  d.idle(6000);
  d.feed("e\x1b[A", 6100);
  d.idle(6100);
  d.feed("\x1b[201~", 6200);
  got = drain(d);
  EXPECT_EQ(got.events, (std::vector<KeyEvent>{paste("ab", true, false), paste("", false, true),
                                                named(KeyName::Left), chr('c'), paste("d", true, false),
                                                paste("e\x1b[A", false, false), paste("", false, true)}))
      << describe(got.events);
}

// What is queued is bounded: the decoder says when it is full, and a
// paste's characters are made keys only as they are read (its part whole
// for a program, what is left of it where some were read already).
TEST(KeyDecoder, APasteIsQueuedAsItsPartsAndFillsTheQueue) {
  KeyDecoder d;
  d.feed("\x1b[200~");
  std::size_t fed = 0;
  while (!d.full()) {
    d.feed(std::string(4096, 'x'));
    fed += 4096;
    ASSERT_LE(fed, KeyDecoder::QueueLimit + KeyDecoder::PastePart + 4096);
  }
  EXPECT_GE(fed, KeyDecoder::QueueLimit);
  ASSERT_TRUE(d.hasKey());
  EXPECT_EQ(d.peek().code, 'x');
  EXPECT_EQ(d.next().code, 'x');
  Key whole = d.nextWhole();
  EXPECT_EQ(whole.event.kind, KeyEvent::Kind::Paste);
  EXPECT_EQ(whole.event.text.size(), KeyDecoder::PastePart - 1);
  EXPECT_TRUE(whole.event.pasteOpens);
  // What is taken makes room again.
  while (d.hasKey()) d.nextWhole();
  EXPECT_FALSE(d.full());
  d.feed(std::string(4096, 'y'));
  EXPECT_FALSE(d.full());
}

// The rest of a paste for a program that ended is dropped, what is queued
// and what is still to come up to its end; the keys around it stay.
TEST(KeyDecoder, ThePasteOfAnEndedProgramIsDropped) {
  KeyDecoder d;
  d.feed("a\x1b[200~" + std::string(KeyDecoder::PastePart + 10, 'p'));
  d.dropPaste();
  d.feed("qq\x1b[201~b");
  Decoded got = drain(d);
  EXPECT_EQ(got.events, (std::vector<KeyEvent>{chr('a'), chr('b')})) << describe(got.events);
  EXPECT_FALSE(d.full());
  d.feed("\x1b[200~c\x1b[201~");  // the next paste is typed again
  EXPECT_EQ(drain(d).events, std::vector<KeyEvent>{paste("c", true, true)});
}

// The terminal's answers to the output's query are no keys: they are kept,
// what it is and what it repeats follows from them; ESC P that starts no
// answer is still Alt+P and what came with it.
TEST(KeyDecoder, TheTerminalsAnswersAreNoKeys) {
  KeyDecoder d;
  expectCases(d, {
      {"XTVERSION, secondary and primary attributes",
       "\x1bP>|XTerm(390)\x1b\\\x1b[>41;390;0c\x1b[?64;1;2c", {}, {}},
      {"Alt+P and Alt+Shift+P then >", "\x1bp\x1bP>x", {chr('p', ModAlt), chr('P', ModAlt), chr('>'), chr('x')},
       {ext(25), ext(25), ch('>'), ch('x')}},
  });
  EXPECT_TRUE(d.answers().primary);
  EXPECT_EQ(d.answers().secondary, ">41;390;0");
  EXPECT_EQ(d.answers().version, "XTerm(390)");
  EXPECT_EQ(platform::RepeatTrustFor(d.answers()), platform::RepeatTrust::Any);

  // An answer in pieces (a terminal far away) is still one; a cut one is
  // dropped at the pause, and the keys after it are keys.
  KeyDecoder late;
  late.feed("\x1bP>|tmux ");
  late.feed("3.3a\x1b\\");
  EXPECT_FALSE(late.hasKey());
  EXPECT_EQ(platform::RepeatTrustFor(late.answers()), platform::RepeatTrust::Ascii);
  late.feed("\x1bP>|abc");
  late.idle();
  late.feed("y");
  EXPECT_EQ(drain(late).events, std::vector<KeyEvent>{chr('y')});
  // Names other than the known ones, and no name at all, get no repeats.
  for (const char* version : {"", "JetBrains-JediTerm", "xterm.js", "XTerm"}) {
    platform::TerminalAnswers answers;
    answers.version = version;
    EXPECT_EQ(platform::RepeatTrustFor(answers), platform::RepeatTrust::None) << version;
  }
}

TEST(KeyDecoder, KeyStringsTakePrecedenceAndWaitForTheirEnd) {
  KeyDecoder d;
  d.addKeyString("\x1b[[A", fkey(1));  // linux
  d.addKeyString("\x1b[3$", named(KeyName::Del, ModShift));  // rxvt: no final byte
  d.addKeyString("\x1b[1;5D", named(KeyName::Home));
  d.addKeyString("\x1b[1;5D", named(KeyName::End));  // the second replaces the first
  d.addKeyString("x", named(KeyName::Up));  // not an escape sequence: left out
  expectCases(d, {
                     {"linux F1", "\x1b[[A", {fkey(1)}, {ext(keys::F1)}},
                     {"rxvt Shift+Del, then a key", "\x1b[3$a",
                      {named(KeyName::Del, ModShift), chr('a')}, {ext(keys::Del), ch('a')}},
                     {"replaced", "\x1b[1;5D", {named(KeyName::End)}, {ext(keys::End)}},
                     {"x", "x", {chr('x')}, {ch('x')}},
                     {"Esc [ [ and something else", "\x1b[[x", {sequence("\x1b[[x")}, {}},
                 });
}

TEST(KeyDecoder, MouseReportsAndASingleByteCharset) {
  KeyDecoder d;
  d.readMouse(true);
  d.feed("\x1b[<0;10;5M\x1b[<0;10;5ma\x1b[M #$", 1000);
  std::vector<Key> got;
  while (d.hasKey()) got.push_back(d.next());
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].mouse, platform::MouseAction::Press);
  EXPECT_EQ(got[0].column, 10);
  EXPECT_EQ(got[0].row, 5);
  EXPECT_EQ(got[1].mouse, platform::MouseAction::Release);
  EXPECT_TRUE(got[2].isPcKey() && got[2].code == 'a');
  EXPECT_EQ(got[3].mouse, platform::MouseAction::Press);
  EXPECT_EQ(got[3].column, 3);
  EXPECT_EQ(got[3].row, 4);

  // Latin-1: é is 0xE9.
  char32_t latin1[128];
  for (int i = 0; i < 128; ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  d.useByteCharset(latin1);
  expectCases(d, {{"Latin-1 e acute", "\xe9", {chr(U'\u00e9')}, {ch(0x82)}}});
}

// The terminfo entry of a terminal, read into the decoder as the terminal
// backend reads it.
void loadEntry(const char* term, KeyDecoder* d, std::vector<Case>* own) {
  int fd = open("/dev/null", O_RDWR);
  int error = 0;
  ASSERT_EQ(setupterm(term, fd, &error), OK) << term;
  platform::LoadTerminalKeys(platform::TerminfoString, d);
  // The entry's own strings for some keys.
  const std::pair<const char*, KeyEvent> caps[] = {
      {"kcuu1", named(KeyName::Up)},  {"kcub1", named(KeyName::Left)},
      {"khome", named(KeyName::Home)}, {"kend", named(KeyName::End)},
      {"kdch1", named(KeyName::Del)}, {"kf1", fkey(1)},
      {"kf5", fkey(5)},               {"kf12", fkey(12)},
      {"kf13", fkey(1, ModShift)},    {"kcbt", named(KeyName::Tab, ModShift)}};
  for (const auto& [cap, key] : caps) {
    const char* seq = platform::TerminfoString(cap);
    if (!seq) continue;
    auto pc = platform::PcKeysFor(key);
    own->push_back({cap, seq, {key}, {{pc[0].extended, pc[0].code}}});
  }
  del_curterm(cur_term);
  close(fd);
}

TEST(KeyDecoder, ModifierFormsUnderEachTerminal) {
  // What xterm, tmux and screen send, and what reaches a linux console
  // through them: the same keys under every entry.
  const std::vector<Case> xtermForms = {
      {"Shift+Up", "\x1b[1;2A", {named(KeyName::Up, ModShift)}, {ext(keys::Up)}},
      {"Ctrl+Right", "\x1b[1;5C", {named(KeyName::Right, ModCtrl)}, {ext(keys::CtrlRight)}},
      {"Alt+Left", "\x1b[1;3D", {named(KeyName::Left, ModAlt)}, {ext(keys::Left)}},
      {"Ctrl+Shift+End", "\x1b[1;6F", {named(KeyName::End, ModCtrl | ModShift)},
       {ext(keys::CtrlEnd)}},
      {"Ctrl+F5", "\x1b[15;5~", {fkey(5, ModCtrl)}, {ext(keys::CtrlF1 + 4)}},
      {"Shift+F5", "\x1b[15;2~", {fkey(5, ModShift)}, {ext(keys::ShiftF1 + 4)}},
      {"Ctrl+F1", "\x1b[1;5P", {fkey(1, ModCtrl)}, {ext(keys::CtrlF1)}},
      {"Alt+F1", "\x1b[1;3P", {fkey(1, ModAlt)}, {ext(keys::AltF1)}},
      {"Ctrl+Del", "\x1b[3;5~", {named(KeyName::Del, ModCtrl)}, {}},
      {"Shift+PgUp", "\x1b[5;2~", {named(KeyName::PgUp, ModShift)}, {ext(keys::PgUp)}},
      {"Alt+Shift+X", "\x1b" "X", {chr('X', ModAlt)}, {ext(45)}},
      {"Ctrl+H", "\b", {chr('h', ModCtrl)}, {ch(8)}},
      {"Backspace", "\x7f", {named(KeyName::Backspace)}, {ch(8)}},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    KeyDecoder d;
    std::vector<Case> own;
    loadEntry(term, &d, &own);
    EXPECT_GE(own.size(), 7u) << term;
    expectCases(d, xtermForms, std::string(term) + ": ");
    expectCases(d, own, std::string(term) + " entry: ");
  }
}

TEST(KeyEvent, PcKeysAndBack) {
  // A PC key scripted for a program is what a terminal sends for it.
  struct Case {
    bool extended;
    uint8_t code;
    KeyEvent event;
  } cases[] = {
      {false, 'a', chr('a')},
      {false, 0x82, chr(U'\u00e9')},
      {false, 1, chr('a', ModCtrl)},
      {false, 8, named(KeyName::Backspace)},
      {false, 13, named(KeyName::Enter)},
      {false, 27, named(KeyName::Esc)},
      {true, keys::F1, fkey(1)},
      {true, keys::CtrlF1 + 4, fkey(5, ModCtrl)},
      {true, keys::AltF12, fkey(12, ModAlt)},
      {true, keys::CtrlRight, named(KeyName::Right, ModCtrl)},
      {true, keys::ShiftTab, named(KeyName::Tab, ModShift)},
      {true, 45, chr('x', ModAlt)},
      {true, 129, chr('0', ModAlt)},
      {true, 3, chr(' ', ModCtrl)},
      {true, 200, KeyEvent{}},
  };
  for (const auto& c : cases) {
    KeyEvent e = platform::EventForPcKey(c.extended, c.code);
    EXPECT_EQ(e, c.event) << int(c.code) << ": " << platform::DescribeKeyEvent(e);
    if (c.code == 3 || c.event.kind == KeyEvent::Kind::None) continue;
    auto back = platform::PcKeysFor(e);
    ASSERT_EQ(back.size(), 1u) << int(c.code);
    EXPECT_TRUE(back[0].extended == c.extended && back[0].code == c.code) << int(c.code);
  }
}

}  // namespace
