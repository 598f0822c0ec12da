// What a terminal shows of Tarveno's screens: each screen the headless
// tests draw goes, frame by frame as the program presents it, through the
// real terminal output (the terminfo entry of each terminal type) into
// independent emulators, and every cell they show (character, colours,
// attributes) must be the image's. libvterm reads every frame; pyte, which
// has no REP, reads the whole of each run and shows its last screen.
// Terminals that answer the output's query as xterm or tmux do get their
// repeats and are read by libvterm.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulated_terminal.h"
#include "platform/programs/process.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/text/cp437.h"
#include "pty_capture.h"
#include "platform/terminal/headless.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/messages.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "temp_dir.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/views/output_view.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using testing_support::TermCell;

enum class Colours { Palette, Eight, Mono };
// Who answers the output's query about the terminal: the emulators
// themselves (libvterm's own reply), or a terminal that says it is xterm or
// tmux (both repeat characters, tmux only those of one byte).
enum class Answer { Emulators, Xterm, Tmux };

struct Terminal {
  const char* term;
  Colours colours;
  Answer answer;
};
struct Size {
  int columns, rows;
};

const std::string Query = "\x1b[c";  // the query's last part, which every terminal answers
std::string answerFor(Answer answer) {
  switch (answer) {
    case Answer::Xterm: return "\x1bP>|XTerm(390)\x1b\\\x1b[>41;390;0c\x1b[?64;1;2;6;9;15;18;21;22c";
    case Answer::Tmux: return "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
    case Answer::Emulators: break;
  }
  return testing_support::VtermScreen(80, 25).answerTo("\x1b[>q\x1b[>c\x1b[c");
}

// The screens, each from a fresh start on the desktop: keys typed ('\x50'
// is Down, '\x01' a resize of the terminal to another of the sizes), then
// the last key (an extended one when set).
struct Screen {
  const char* name;
  const char* typed;
  uint8_t extended;
  std::function<void()> setUp;
};
constexpr char Resize = '\x01';

void someMessages() {
  platform::RunCapture capture;
  for (const char* line : {"hello.c: In function 'main':", "hello.c:3:5: error: expected ';' before 'return'",
                           "hello.c:7:1: warning: control reaches end of non-void function"})
    capture.addLine(line);
  capture.runDirectory = platform::GetCurrentDir();
  shell::takeMessages(capture);
}

void aRunOnScreen() {
  toolkit::LastRun& run = toolkit::lastRun;
  run.rows = platform::ScreenHeight();
  run.columns = platform::ScreenWidth();
  run.screen.assign(static_cast<std::size_t>(run.rows * run.columns) * 2, 0);
  for (std::size_t i = 0; i < run.screen.size(); i += 2) run.screen[i] = ' ', run.screen[i + 1] = 0x07;
  const std::string text = "$ make   cc -o hello hello.c   \xB3 done \xB1\xB2\xDB";
  for (std::size_t i = 0; i < text.size(); ++i) run.screen[i * 2] = static_cast<uint8_t>(text[i]);
  run.screen[1] = 0x1E;
  run.textAttr = 0x07;
  run.capture = platform::RunCapture{};
  for (int i = 1; i <= 60; ++i) run.capture.addLine("line " + std::to_string(i) + " of the run");
  run.kept = true;
}

const Screen Screens[] = {
    {"desktop", "", 0, nullptr},
    {"File pop-up", "f", 0, nullptr},
    {"Exec pop-up", "e", 0, nullptr},
    {"Edit pop-up", "/", 0, nullptr},
    {"Comp pop-up", "c", 0, nullptr},
    {"Link pop-up", "l", 0, nullptr},
    {"Debug pop-up", "d", 0, nullptr},
    {"Misc pop-up", "m", 0, nullptr},
    {"DOS pop-up", "\\", 0, nullptr},
    {"Quit pop-up", "q", 0, nullptr},
    {"SET FILE NAMES, a long linker path", "f\r", 0,
     [] { shell::projectSettings.linkerPath = "C:\\opt\\cross\\arm-none-eabi\\bin\\ld.exe"; }},
    {"SET PROGRAM NAMES", "f\x50\r", 0, nullptr},
    {"switch settings", "f\x50\x50\r", 0, nullptr},
    {"Set Directory", "f\x50\x50\x50\r", 0, nullptr},
    {"Delete Files", "f\x50\x50\x50\x50\r", 0, nullptr},
    {"pick list", "/p", 0, nullptr},
    {"messages box", "", keys::F8, someMessages},
    {"help", "", keys::F1, nullptr},
    {"output view", "", keys::F5, aRunOnScreen},
    {"System Info", "m\r", 0, nullptr},
    {"colour screen", "m\x50\r", 0, nullptr},
    {"File pop-up across a resize", "f\x01\x50", 0, nullptr},
};

// The cell a terminal shows for an image cell, as the terminal output
// means it: the glyph in UTF-8, the PC colours as the terminal's.
TermCell expectedCell(uint8_t ch, uint8_t attr, Colours colours) {
  static constexpr int PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  TermCell e;
  const auto glyph = static_cast<wchar_t>(platform::Cp437ToUnicode[ch]);
  e.ch = wcwidth(glyph) == 1 ? static_cast<char32_t>(glyph) : U'?';
  e.blink = attr & 0x80;
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  switch (colours) {
    case Colours::Palette:
      e.fg = platform::XtermIndexForPcColour(fg);
      e.bg = platform::XtermIndexForPcColour(bg);
      break;
    case Colours::Eight:
      e.fg = PcToAnsi[fg & 7];
      e.bg = PcToAnsi[bg];
      e.bold = fg & 8;
      break;
    case Colours::Mono:
      // Black on black is not shown, black on light grey is reverse, a blue
      // foreground underlined, intensity bold.
      if ((fg & 7) == 0 && bg == 0) return TermCell{};
      e.reverse = (fg & 7) == 0 && bg == 7;
      e.underline = !e.reverse && (fg & 7) == 1;
      e.bold = fg & 8;
      break;
  }
  return e;
}

std::string describe(const TermCell& c) {
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s%s%s%s", static_cast<unsigned>(c.ch), c.fg, c.bg,
                c.bold ? " bold" : "", c.underline ? " underline" : "", c.reverse ? " reverse" : "",
                c.blink ? " blink" : "");
  return text;
}

struct Image {
  int columns = 0, rows = 0;
  std::vector<uint8_t> cells;
};

Image currentImage() {
  Image image;
  image.columns = platform::ScreenWidth();
  image.rows = platform::ScreenHeight();
  image.cells.assign(platform::ScreenBuffer(), platform::ScreenBuffer() + image.columns * image.rows * 2);
  return image;
}

// The first cell the terminal shows otherwise than the image, said with
// the row it is on; "" when every cell is the image's.
std::string difference(const Image& image, Colours colours, bool blinkKnown,
                       const std::function<TermCell(int, int)>& shown) {
  for (int row = 1; row <= image.rows; ++row) {
    for (int column = 1; column <= image.columns; ++column) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * image.columns + column - 1) * 2;
      TermCell want = expectedCell(image.cells[at], image.cells[at + 1], colours);
      TermCell got = shown(column, row);
      if (!blinkKnown) want.blink = got.blink = false;
      if (want.ch == got.ch && want.fg == got.fg && want.bg == got.bg && want.bold == got.bold &&
          want.underline == got.underline && want.reverse == got.reverse && want.blink == got.blink)
        continue;
      std::string seen;
      for (int c = 1; c <= image.columns; ++c) {
        char32_t ch = shown(c, row).ch;
        seen += ch < 0x80 ? static_cast<char>(ch) : '~';
      }
      return "cell " + std::to_string(column) + "," + std::to_string(row) + ": the image means " +
             describe(want) + " (byte " + std::to_string(image.cells[at]) + ", attribute " +
             std::to_string(image.cells[at + 1]) + "), the terminal shows " + describe(got) +
             "\n  row as shown: " + seen;
    }
  }
  return "";
}

// The headless backend (the script) that also sends each frame it presents
// through the terminal output.
class MirroringBackend : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present() override {
    HeadlessBackend::present();
    if (onPresent) onPresent();
  }
  std::function<void()> onPresent;
};

struct Param {
  Terminal terminal;
  Size size;
};

void PrintTo(const Param& p, std::ostream* out) {
  *out << p.terminal.term << " " << p.size.columns << "x" << p.size.rows;
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
  std::string name = info.param.terminal.term;
  for (char& c : name)
    if (c == '-') c = '_';
  const char* answer[] = {"", "_as_xterm", "_as_tmux"};
  return name + answer[static_cast<int>(info.param.terminal.answer)] + "_" +
         std::to_string(info.param.size.columns) + "x" + std::to_string(info.param.size.rows);
}

class TerminalImageTest : public ::testing::TestWithParam<Param> {
 protected:
  void TearDown() override { toolkit::backgroundPainter = nullptr; }

  testing_support::TempDir dir;
};

TEST_P(TerminalImageTest, EveryScreenShowsAsDrawn) {
  const Terminal& terminal = GetParam().terminal;
  const Size size = GetParam().size;
  const bool mono = terminal.colours == Colours::Mono;
  const std::string reply = answerFor(terminal.answer);
  std::vector<std::string> streams;
  std::vector<Image> lastImages;
  for (const Screen& screen : Screens) {
    SCOPED_TRACE(screen.name);
    testing_support::PtyCapture pty;
    pty.answers = {{Query, reply}};
    ASSERT_TRUE(pty.open(size.columns, size.rows));
    auto owned = std::make_unique<MirroringBackend>(mono ? platform::MonoMode : platform::ColorMode);
    MirroringBackend& backend = *owned;
    backend.setTerminalSize(size.rows, size.columns);
    platform::InstallBackend(std::move(owned));
    std::string error;
    std::unique_ptr<platform::Backend> output = platform::OpenTerminalBackend(pty.slave(), terminal.term, &error);
    ASSERT_TRUE(output) << error;
    testing_support::VtermScreen vt(size.columns, size.rows);
    std::string stream = pty.take();
    vt.feed(stream);
    int frame = 0;
    std::string firstFault;
    Image shown;
    int terminalColumns = size.columns, terminalRows = size.rows;
    int unchanged = 0;
    bool running = true;
    backend.onPresent = [&] {
      // A screen that polls (System Info's live figures) presents the same
      // frame again and again: the terminal gets nothing for those, and the
      // scenario ends once the screen has stayed as it is for a while, as
      // it does where a script runs out.
      const std::size_t size = static_cast<std::size_t>(platform::ScreenWidth() * platform::ScreenHeight()) * 2;
      if (shown.columns == platform::ScreenWidth() && shown.cells.size() == size &&
          std::equal(shown.cells.begin(), shown.cells.end(), platform::ScreenBuffer())) {
        if (running && backend.keysLeft() == 0 && ++unchanged > 200) throw platform::ScriptExhausted{};
        return;
      }
      unchanged = 0;
      shown = currentImage();
      if (shown.columns != terminalColumns || shown.rows != terminalRows) {
        // The image took the terminal's new size: the terminal takes it
        // too, and the output hears of it as from a real window.
        terminalColumns = shown.columns;
        terminalRows = shown.rows;
        pty.resize(terminalColumns, terminalRows);
        vt.resize(terminalColumns, terminalRows);
        raise(SIGWINCH);
        output->waitKey(0);
      }
      output->present();
      const std::string bytes = pty.take();
      stream += bytes;
      vt.feed(bytes);
      ++frame;
      if (!firstFault.empty()) return;
      std::string fault = difference(shown, terminal.colours, true,
                                     [&](int c, int r) { return vt.cell(c, r); });
      if (!fault.empty()) firstFault = "frame " + std::to_string(frame) + ", libvterm: " + fault;
    };
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::installDesktopPainter();
    shell::loadSettings();
    shell::lastMessages.clear();
    toolkit::lastRun = toolkit::LastRun{};
    if (screen.setUp) screen.setUp();
    shell::drawDesktop();
    const Size other = size.columns == 80 ? Size{132, 43} : Size{80, 25};
    bool resized = false;
    for (const char* k = screen.typed; *k; ++k) {
      if (*k == '\x50') {
        backend.press(keys::Down);
      } else if (*k == Resize) {
        backend.resize(other.rows, other.columns);
        resized = true;
      } else {
        backend.key(static_cast<uint8_t>(*k));
      }
    }
    if (screen.extended) backend.press(screen.extended);
    testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
    running = false;
    backend.present();
    EXPECT_EQ(firstFault, "");
    // pyte reads each run at the size it starts at: a run with a resize
    // is read by libvterm alone.
    streams.push_back(resized ? "" : stream);
    lastImages.push_back(resized ? Image{} : currentImage());
    backend.onPresent = nullptr;
    output.reset();
  }
  if (terminal.answer != Answer::Emulators) return;
  std::string error;
  const auto screens = testing_support::PyteScreens(size.columns, size.rows, streams, &error);
  ASSERT_EQ(error, "");
  for (std::size_t i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(Screens[i].name);
    if (lastImages[i].cells.empty()) continue;
    EXPECT_EQ(difference(lastImages[i], terminal.colours, false,
                         [&](int c, int r) {
                           return screens[i][static_cast<std::size_t>((r - 1) * size.columns + c - 1)];
                         }),
              "")
        << "pyte";
  }
}

std::vector<Param> params() {
  const Terminal terminals[] = {
      {"xterm-256color", Colours::Palette, Answer::Emulators},
      {"tmux-256color", Colours::Palette, Answer::Emulators},
      {"screen-256color", Colours::Palette, Answer::Emulators},
      {"linux", Colours::Eight, Answer::Emulators},
      {"xterm", Colours::Eight, Answer::Emulators},
      {"vt100", Colours::Mono, Answer::Emulators},
      {"xterm-256color", Colours::Palette, Answer::Xterm},
      {"xterm-256color", Colours::Palette, Answer::Tmux},
  };
  std::vector<Param> out;
  for (const Terminal& t : terminals)
    for (Size s : {Size{80, 25}, Size{132, 43}, Size{200, 60}}) out.push_back({t, s});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalImageTest, testing::ValuesIn(params()), paramName);

}  // namespace
