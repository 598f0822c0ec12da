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
#include "pty_session.h"

namespace {

using platform::Key;
namespace keys = platform::keys;

class TerminalOnPty : public ::testing::Test {
 protected:
  void open(const char* term, int columns = 80, int rows = 25) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    struct termios t {};
    tcgetattr(slave_, &t);
    t.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &t);
    tcgetattr(slave_, &before_);
    reader_ = std::thread([this] { readLoop(); });
    std::string error;
    backend_ = platform::OpenTerminalBackend(slave_, term, &error);
    ASSERT_TRUE(backend_) << error;
  }

  void TearDown() override {
    if (backend_) backend_->shutdown();
    backend_.reset();
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void readLoop() {
    char buffer[4096];
    while (!stop_) {
      struct pollfd p {master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
      arrived_.notify_all();
    }
  }

  // Output of the backend since the last call. The backend writes from this
  // thread and has finished writing when its call returns, so a marker
  // written to the terminal after it arrives after all of that output:
  // reading up to the marker waits for exactly what was sent, however
  // slowly it comes through.
  std::string takeOutput() {
    static constexpr std::string_view Marker = "<end-of-output>";
    EXPECT_EQ(write(slave_, Marker.data(), Marker.size()), static_cast<ssize_t>(Marker.size()));
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t at = std::string::npos;
    const bool arrived = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
      at = output_.find(Marker);
      return at != std::string::npos;
    });
    EXPECT_TRUE(arrived) << "the output did not end";
    std::string out = arrived ? output_.substr(0, at) : output_;
    output_.erase(0, arrived ? at + Marker.size() : std::string::npos);
    return out;
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  bool nextKey(Key* key, int timeoutMs = 1000) {
    if (!backend_->waitKey(timeoutMs)) return false;
    *key = backend_->takeKey();
    return true;
  }

  void resize(int columns, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    // The pseudo-terminal is not this process's terminal: signal ourselves.
    raise(SIGWINCH);
  }

  int master_ = -1, slave_ = -1;
  struct termios before_ {};
  std::unique_ptr<platform::Backend> backend_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_;
};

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
  TearDown();
  stop_ = false;
  master_ = slave_ = -1;
  open("xterm-mono");
  EXPECT_EQ(backend_->startMode(), platform::MonoMode);
  TearDown();
  stop_ = false;
  master_ = slave_ = -1;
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
  testing_support::ScopedEnv env({{"TMUX", std::nullopt}, {"STY", std::nullopt}});
  open("xterm-256color");
  fillImage(0xB1, 0x1E);
  platform::SetCursor(platform::CursorShape::Hidden);
  backend_->present();
  std::string first = takeOutput();
  // Every row, each as the shading of the line-drawing set repeated up to
  // the last two columns (only a character of one byte is repeated), with
  // one change of colours for the whole screen.
  EXPECT_EQ(rowsDrawnWhole(first, 25), 25);
  EXPECT_NE(first.find("a\x1b[77baa"), std::string::npos) << testing::PrintToString(first);
  EXPECT_EQ(first.find("\xE2\x96\x92\x1b["), std::string::npos) << "no repeat of a UTF-8 glyph";
  EXPECT_LT(first.size(), 1000u) << testing::PrintToString(first);

  backend_->present();
  EXPECT_EQ(takeOutput(), "");  // nothing changed, nothing sent

  platform::PutCell(40, 12, 'X', 0x4F);
  backend_->present();
  std::string one = takeOutput();
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_LT(one.size(), 60u) << testing::PrintToString(one);
}

// Inside tmux or screen a repeat of the line-drawing set shows letters:
// there the shading goes cell by cell, ASCII is still repeated.
TEST_F(TerminalOnPty, InsideAMultiplexerTheLineDrawingSetIsNotRepeated) {
  for (const char* variable : {"TMUX", "STY"}) {
    SCOPED_TRACE(variable);
    testing_support::ScopedEnv env({{"TMUX", std::nullopt}, {"STY", std::nullopt}, {variable, "x"}});
    open("xterm-256color");
    fillImage(0xB1, 0x1E);
    for (int col = 1; col <= 40; ++col) platform::PutCell(col, 3, '-', 0x1E);
    platform::SetCursor(platform::CursorShape::Hidden);
    backend_->present();
    const std::string out = takeOutput();
    EXPECT_EQ(out.find("a\x1b["), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("-\x1b[39b"), std::string::npos) << testing::PrintToString(out);
    TearDown();
    stop_ = false;
    master_ = slave_ = -1;
  }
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
    TearDown();
    stop_ = false;
    master_ = slave_ = -1;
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
// background (bce and ech), others repeated (rep), each run with at most
// one change of colours; a terminal with neither gets every cell.
TEST_F(TerminalOnPty, RunsOfOneCellUseTheTerminalsEraseAndRepeat) {
  open("xterm-256color");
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
  TearDown();
  stop_ = false;
  master_ = slave_ = -1;
  open("vt100");
  fillImage('a', 0x07);
  backend_->present();
  out = takeOutput();
  EXPECT_NE(out.find(std::string(80, 'a')), std::string::npos);
}

}  // namespace
