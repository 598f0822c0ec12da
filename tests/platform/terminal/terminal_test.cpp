// The terminal backend on a pseudo-terminal inside the test process: keys
// as terminals send them, the start mode, what a present sends, a window
// that is too small, and the terminal given back.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "support/scoped_env.h"
#include "pty_capture.h"
#include "pty_session.h"

namespace {

using platform::Key;
namespace keys = platform::keys;

class TerminalOnPty : public ::testing::Test {
 protected:
  // The backend on a fresh pseudo-terminal (a second open starts afresh),
  // which answers the backend's query as the given terminal would (none:
  // it does not answer).
  void open(const char* term, int columns = 80, int rows = 25, const char* answer = nullptr) {
    close();
    if (answer) pty_.answers = {{"\x1b[c", answer}};
    ASSERT_TRUE(pty_.open(columns, rows));
    master_ = pty_.master();
    slave_ = pty_.slave();
    before_ = pty_.modesAtOpen();
    std::string error;
    backend_ = platform::OpenTerminalBackend(slave_, term, &error);
    ASSERT_TRUE(backend_) << error;
  }
  void close() {
    if (backend_) backend_->shutdown();
    backend_.reset();
    pty_.close();
    pty_.answers.clear();
    master_ = slave_ = -1;
  }
  void TearDown() override { close(); }

  // Output of the backend since the last call, all of it (see PtyCapture).
  std::string takeOutput() { return pty_.take(); }

  void send(const std::string& bytes) { ASSERT_TRUE(pty_.send(bytes)); }

  bool nextKey(Key* key, int timeoutMs = 1000) {
    if (!backend_->waitKey(timeoutMs)) return false;
    *key = backend_->takeKey();
    return true;
  }

  void resize(int columns, int rows) {
    pty_.resize(columns, rows);
    // The pseudo-terminal is not this process's terminal: signal ourselves.
    raise(SIGWINCH);
  }

  testing_support::PtyCapture pty_;
  int master_ = -1, slave_ = -1;
  struct termios before_ {};
  std::unique_ptr<platform::Backend> backend_;
};

// What terminals answer to the backend's query of what they are.
constexpr const char* XtermAnswer = "\x1bP>|XTerm(390)\x1b\\\x1b[>41;390;0c\x1b[?64;1;2c";
constexpr const char* TmuxAnswer = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";

void fillImage(uint8_t character, uint8_t attribute) {
  platform::SetVideoMode(platform::ColorMode);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) platform::PutCell(col, row, character, attribute);
}

std::string describe(const Key& k) {
  return (k.extended ? "0+" : "") + std::to_string(k.code);
}

TEST_F(TerminalOnPty, KeysAsXtermSendsThem) {
  open("xterm-256color");
  backend_->present();  // sends the keypad mode, as the program does first
  struct Case {
    const char* bytes;
    Key expected;
  };
  const Case cases[] = {
      {"\x1bOR", {true, keys::F3}},          {"\x1b[15~", {true, keys::F5}},
      {"\x1b[18~", {true, keys::F7}},        {"\x1bOA", {true, keys::Up}},
      {"\x1b[A", {true, keys::Up}},          {"\x1bOD", {true, keys::Left}},
      {"\x1bOH", {true, keys::Home}},        {"\x1b[F", {true, keys::End}},
      {"\x1b[5~", {true, keys::PgUp}},       {"\x1b[6~", {true, keys::PgDn}},
      {"\x1b[2~", {true, keys::Ins}},        {"\x1b[3~", {true, keys::Del}},
      {"\x1b[1;5D", {true, keys::CtrlLeft}}, {"\x1b[1;5C", {true, keys::CtrlRight}},
      {"\x1bOd", {true, keys::CtrlLeft}},    {"\x1bOc", {true, keys::CtrlRight}},
      {"\x1b[1;5H", {true, keys::CtrlHome}}, {"\x1b[1;5F", {true, keys::CtrlEnd}},
      {"\x1b[5;5~", {true, keys::CtrlPgUp}}, {"\x1b[6;5~", {true, keys::CtrlPgDn}},
      {"\x1b[Z", {true, keys::ShiftTab}},    {"\x1b[15;2~", {true, 88}},  // Shift+F5
      {"\x1b[1;3P", {true, keys::AltF1}},    {"\x1b" "f", {true, 33}},    // Alt+F
      {"\x7f", {false, 8}},                  {"\b", {false, 8}},
      {"\r", {false, 13}},                   {"\t", {false, 9}},
      {"\xc3\xa9", {false, 0x82}},           {"q", {false, 'q'}},
      {"\x1b", {false, 27}},
  };
  for (const auto& c : cases) {
    send(c.bytes);
    Key k;
    ASSERT_TRUE(nextKey(&k)) << "no key for " << testing::PrintToString(std::string(c.bytes));
    EXPECT_TRUE(k.extended == c.expected.extended && k.code == c.expected.code)
        << testing::PrintToString(std::string(c.bytes)) << ": got " << describe(k);
    // One key press leaves nothing behind for the next reader.
    EXPECT_FALSE(backend_->waitKey(0)) << testing::PrintToString(std::string(c.bytes));
  }
}

// Home and End as each kind of terminal sends them arrive as Home and End,
// and F1 and F3 as F1 and F3, whatever the terminfo entry of TERM lists.
class TerminalHomeEnd : public TerminalOnPty, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalHomeEnd, EverySequenceUnderTheEntry) {
  open(GetParam());
  backend_->present();
  struct Case {
    const char* bytes;
    uint8_t code;
  };
  const Case cases[] = {{"\x1b[1~", keys::Home}, {"\x1b[7~", keys::Home}, {"\x1b[H", keys::Home},
                        {"\x1bOH", keys::Home},  {"\x1b[4~", keys::End},  {"\x1b[8~", keys::End},
                        {"\x1b[F", keys::End},   {"\x1bOF", keys::End},
                        // F1 (help) and F3 (save) in xterm's and in the VT220 form.
                        {"\x1bOP", keys::F1},    {"\x1b[11~", keys::F1}, {"\x1bOR", keys::F3},
                        {"\x1b[13~", keys::F3}};
  for (const auto& c : cases) {
    send(c.bytes);
    Key k;
    ASSERT_TRUE(nextKey(&k)) << testing::PrintToString(std::string(c.bytes));
    EXPECT_TRUE(k.extended && k.code == c.code)
        << testing::PrintToString(std::string(c.bytes)) << ": got " << describe(k);
    EXPECT_FALSE(backend_->waitKey(0)) << testing::PrintToString(std::string(c.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalHomeEnd,
                         ::testing::Values("xterm-256color", "xterm-mono", "screen", "tmux-256color",
                                           "rxvt", "linux", "putty", "vt220"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The messages' keys (F7 and F9 from the desktop, F8 for the list, F5 to
// build again in the box) as the terminfo entry of each supported TERM
// gives them (infocmp -1: kf5, kf7, kf8, kf9).
class TerminalMessageKeys : public TerminalOnPty, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalMessageKeys, ArriveAsTheirFunctionKeys) {
  open(GetParam());
  backend_->present();
  const bool linux = std::string(GetParam()) == "linux";
  struct Case {
    const char* bytes;
    uint8_t code;
  };
  const Case cases[] = {{linux ? "\x1b[[E" : "\x1b[15~", keys::F5},
                        {"\x1b[18~", keys::F7},
                        {"\x1b[19~", keys::F8},
                        {"\x1b[20~", keys::F9}};
  for (const auto& c : cases) {
    send(c.bytes);
    Key k;
    ASSERT_TRUE(nextKey(&k)) << testing::PrintToString(std::string(c.bytes));
    EXPECT_TRUE(k.extended && k.code == c.code) << testing::PrintToString(std::string(c.bytes)) << ": got " << describe(k);
    EXPECT_FALSE(backend_->waitKey(0)) << testing::PrintToString(std::string(c.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMessageKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_F(TerminalOnPty, SequenceArrivingInPiecesIsOneKey) {
  open("xterm-256color");
  backend_->present();
  send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  send("OA");
  Key k;
  ASSERT_TRUE(nextKey(&k));
  EXPECT_TRUE(k.extended && k.code == keys::Up) << describe(k);
  EXPECT_FALSE(backend_->waitKey(50));
}

TEST_F(TerminalOnPty, LoneEscArrivesSoon) {
  open("xterm-256color");
  backend_->present();
  auto start = std::chrono::steady_clock::now();
  send("\x1b");
  Key k;
  ASSERT_TRUE(nextKey(&k));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(!k.extended && k.code == 27);
  EXPECT_LT(ms, 500);  // the escape delay, not a hang
}

TEST_F(TerminalOnPty, StartModeFollowsTheTerminal) {
  open("xterm-256color");
  EXPECT_EQ(backend_->startMode(), platform::ColorMode);
  open("xterm-mono");
  EXPECT_EQ(backend_->startMode(), platform::MonoMode);
  open("xterm-256color", 80, 50);
  EXPECT_EQ(backend_->startMode(), platform::ColorMode | platform::TallScreenFlag);
}

// The rows a frame starts to draw at their first column (a cursor move
// to row r, column 1, for each).
int rowsDrawnWhole(const std::string& out, int rows) {
  int n = 0;
  for (int r = 1; r <= rows; ++r)
    if (out.find("\x1b[" + std::to_string(r) + ";1H") != std::string::npos) ++n;
  return n;
}

TEST_F(TerminalOnPty, PresentSendsOnlyWhatChanged) {
  open("xterm-256color", 80, 25, XtermAnswer);
  fillImage(0xB1, 0x1E);
  platform::SetCursor(platform::CursorShape::Hidden);
  backend_->present();
  std::string first = takeOutput();
  // Every row, each as the shading in UTF-8 repeated up to the last two
  // columns, with one change of colours for the whole screen.
  EXPECT_EQ(rowsDrawnWhole(first, 25), 25);
  EXPECT_NE(first.find("\xE2\x96\x92\x1b[77b\xE2\x96\x92\xE2\x96\x92"), std::string::npos)
      << testing::PrintToString(first);
  EXPECT_EQ(first.find("\x1b(0"), std::string::npos) << "no line-drawing set in UTF-8";
  EXPECT_LT(first.size(), 1000u) << testing::PrintToString(first);

  backend_->present();
  EXPECT_EQ(takeOutput(), "");  // nothing changed, nothing sent

  platform::PutCell(40, 12, 'X', 0x4F);
  backend_->present();
  std::string one = takeOutput();
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_LT(one.size(), 60u) << testing::PrintToString(one);
}

// A repeat only where the terminal said it repeats right: the TERM name
// alone (inside tmux reached through sudo, a terminal without REP that
// calls itself xterm) gets none; tmux repeats characters of one byte only;
// an entry without rep does not ask.
TEST_F(TerminalOnPty, RepeatsOnlyWhereTheTerminalSaysItRepeatsRight) {
  const std::string ShadeRepeat = "\xE2\x96\x92\x1b[77b", DashRepeat = "-\x1b[39b";
  struct Case {
    const char* term;
    const char* answer;
    bool asks, shading, dashes;
  } cases[] = {
      {"xterm-256color", nullptr, true, false, false},
      {"xterm-256color", "\x1b[?62;22c", true, false, false},
      {"xterm-256color", TmuxAnswer, true, false, true},
      {"xterm-256color", XtermAnswer, true, true, true},
      {"xterm", XtermAnswer, true, true, true},
      {"screen-256color", XtermAnswer, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " answering " + testing::PrintToString(c.answer ? c.answer : "nothing"));
    open(c.term, 80, 25, c.answer);
    const std::string start = takeOutput();
    EXPECT_EQ(start.find("\x1b[>q") != std::string::npos, c.asks) << testing::PrintToString(start);
    fillImage(0xB1, 0x1E);
    for (int col = 1; col <= 40; ++col) platform::PutCell(col, 3, '-', 0x1E);
    platform::SetCursor(platform::CursorShape::Hidden);
    backend_->present();
    const std::string out = takeOutput();
    EXPECT_EQ(out.find(ShadeRepeat) != std::string::npos, c.shading);
    EXPECT_EQ(out.find(DashRepeat) != std::string::npos, c.dashes) << testing::PrintToString(out.substr(0, 300));
    EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
  }
}

// The pen is what was sent: a frame that ends in one colour leaves it set,
// and the next frame's first run in that colour needs no change; after a
// repaint (the terminal may have lost it) the pen is set again.
TEST_F(TerminalOnPty, ThePenIsWhatTheTerminalHas) {
  open("xterm-256color");
  fillImage(' ', 0x70);
  platform::SetCursor(platform::CursorShape::Hidden);
  backend_->present();
  const std::string first = takeOutput();
  EXPECT_EQ(first.find("\x1b[39;49m", first.find("48;5;")), std::string::npos)
      << "no colours reset at the end: " << testing::PrintToString(first);
  platform::PutCell(5, 5, 'x', 0x70);
  backend_->present();
  EXPECT_EQ(takeOutput(), "\x1b[5;5Hx");
  backend_->repaint();
  const std::string again = takeOutput();
  EXPECT_NE(again.find("\x1b(B\x1b[m"), std::string::npos) << testing::PrintToString(again);
  EXPECT_NE(again.find("\x1b[48;5;248m"), std::string::npos) << testing::PrintToString(again);
}

TEST_F(TerminalOnPty, TooSmallWindowWaitsForAResize) {
  open("xterm-256color");
  fillImage(0xB1, 0x1E);
  backend_->present();
  takeOutput();
  resize(60, 20);
  EXPECT_FALSE(backend_->waitKey(100));
  EXPECT_NE(takeOutput().find("at least 80 columns and 25 rows"), std::string::npos);
  send("a");  // ignored while the screen cannot be shown
  EXPECT_FALSE(backend_->waitKey(200));
  resize(80, 25);
  EXPECT_FALSE(backend_->waitKey(100));
  EXPECT_EQ(rowsDrawnWhole(takeOutput(), 25), 25);  // repainted in full
  send("b");
  Key k;
  ASSERT_TRUE(nextKey(&k));
  EXPECT_EQ(k.code, 'b');
}

TEST_F(TerminalOnPty, ShutdownGivesTheTerminalBack) {
  open("xterm-256color");
  platform::SetCursor(platform::CursorShape::Block);
  backend_->present();
  takeOutput();
  struct termios during {};
  tcgetattr(slave_, &during);
  EXPECT_FALSE(testing_support::TermiosDifference(before_, during).empty());  // raw meanwhile
  backend_->shutdown();
  backend_->shutdown();  // twice is harmless
  struct termios after {};
  tcgetattr(slave_, &after);
  EXPECT_EQ(testing_support::TermiosDifference(before_, after), "");
  std::string out = takeOutput();
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);  // alternate screen left
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);    // cursor shown
  EXPECT_NE(out.find("\x1b[2 q"), std::string::npos);     // cursor style reset
  EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos);  // mouse reports off
  EXPECT_FALSE(backend_->waitKey(0));
}

// Each shape reaches the terminal at the present after it: a hidden cursor
// is switched off, a shown one on, and its style is sent as DECSCUSR
// (3 blinking underline, 1 blinking block: the half block is a block),
// each only when it changes.
TEST_F(TerminalOnPty, CursorShapesReachTheTerminal) {
  using Shape = platform::CursorShape;
  open("xterm-256color");
  fillImage(' ', 0x07);
  platform::SetCursor(Shape::Hidden);
  backend_->present();
  EXPECT_NE(takeOutput().find("\x1b[?25l"), std::string::npos);
  struct Case {
    Shape shape;
    std::vector<std::string> sent, notSent;
  } cases[] = {
      {Shape::Underline, {"\x1b[?25h", "\x1b[3 q"}, {}},
      {Shape::Block, {"\x1b[1 q"}, {"\x1b[?25h"}},
      {Shape::Hidden, {"\x1b[?25l"}, {" q"}},
      {Shape::HalfBlock, {"\x1b[?25h"}, {" q"}},  // the block is there already
      {Shape::Underline, {"\x1b[3 q"}, {"\x1b[?25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    platform::SetCursor(c.shape);
    backend_->present();
    const std::string out = takeOutput();
    for (const std::string& s : c.sent) EXPECT_NE(out.find(s), std::string::npos) << testing::PrintToString(out);
    for (const std::string& s : c.notSent) EXPECT_EQ(out.find(s), std::string::npos) << testing::PrintToString(out);
  }
}

TEST_F(TerminalOnPty, MouseReportsArriveInOrderWithTheKeys) {
  struct Terminal {
    const char* name;
    std::string (*click)(int button, int column, int row, bool press);
  } terminals[] = {
      // xterm's SGR reports (1006): ESC [ < b ; x ; y M or m.
      {"xterm-256color",
       [](int button, int column, int row, bool press) {
         return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                std::to_string(row) + (press ? "M" : "m");
       }},
      // The X10 form tmux and screen send: ESC [ M and three bytes from 32.
      {"tmux-256color", [](int button, int column, int row, bool press) {
         return std::string("\x1b[M") + char(32 + (press ? button : 3)) + char(32 + column) +
                char(32 + row);
       }},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.name);
    open(t.name);
    backend_->present();
    takeOutput();
    send(t.click(0, 10, 3, true) + t.click(0, 10, 3, false) + "a" + t.click(0, 10, 3, true) +
         t.click(64, 5, 5, true) + t.click(65, 80, 25, true));
    Key k;
    ASSERT_TRUE(nextKey(&k));
    EXPECT_EQ(k.mouse, platform::MouseAction::Press);
    EXPECT_EQ(k.button, 1);
    EXPECT_EQ(k.column, 10);
    EXPECT_EQ(k.row, 3);
    EXPECT_EQ(k.clicks, 1);
    ASSERT_TRUE(nextKey(&k));
    EXPECT_EQ(k.mouse, platform::MouseAction::Release);
    ASSERT_TRUE(nextKey(&k));
    EXPECT_FALSE(k.isMouse());
    EXPECT_EQ(k.code, 'a');
    ASSERT_TRUE(nextKey(&k));
    EXPECT_EQ(k.clicks, 2);  // the second press soon after: a double click
    ASSERT_TRUE(nextKey(&k));
    EXPECT_EQ(k.mouse, platform::MouseAction::WheelUp);
    ASSERT_TRUE(nextKey(&k));
    EXPECT_EQ(k.mouse, platform::MouseAction::WheelDown);
    EXPECT_EQ(k.column, 80);
    EXPECT_EQ(k.row, 25);
    EXPECT_FALSE(nextKey(&k, 100));
  }
}

TEST_F(TerminalOnPty, PcColoursArePaletteEntriesWithTwoHundredFiftySixColours) {
  open("xterm-256color");
  fillImage('x', 0x16);  // brown on blue
  backend_->present();
  std::string out = takeOutput();
  EXPECT_NE(out.find("38;5;130"), std::string::npos);
  EXPECT_NE(out.find("48;5;19"), std::string::npos);
}

TEST_F(TerminalOnPty, RepaintSendsTheWholeScreenAgain) {
  open("xterm-256color");
  fillImage(0xB1, 0x1E);
  backend_->present();
  takeOutput();
  backend_->repaint();
  std::string out = takeOutput();
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos) << "cleared first";
  EXPECT_EQ(rowsDrawnWhole(out, 25), 25);
}

// Runs of one cell go as what the terminal offers: blanks erased in their
// background (bce and ech), others repeated (rep, where the terminal says
// it repeats right), each run with at most
// one change of colours; a terminal with neither gets every cell.
TEST_F(TerminalOnPty, RunsOfOneCellUseTheTerminalsEraseAndRepeat) {
  open("xterm-256color", 80, 25, XtermAnswer);
  fillImage(' ', 0x1E);
  for (int c = 1; c <= 40; ++c) platform::PutCell(c, 3, 'a', 0x4F);
  platform::SetCursor(platform::CursorShape::Hidden);
  backend_->present();
  std::string out = takeOutput();
  EXPECT_NE(out.find("\x1b[80X"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("a\x1b[39b"), std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find("aa"), std::string::npos);
  std::size_t colourChanges = 0;
  for (std::size_t at = out.find("38;5;"); at != std::string::npos; at = out.find("38;5;", at + 1))
    ++colourChanges;
  EXPECT_LE(colourChanges, 4u) << testing::PrintToString(out);
  open("vt100");
  fillImage('a', 0x07);
  backend_->present();
  out = takeOutput();
  EXPECT_NE(out.find(std::string(80, 'a')), std::string::npos);
}

}  // namespace
