/*
 * Runs terminal output through two emulators so that tests can read back the resulting cells.
 * VtermScreen keeps one libvterm terminal alive: bytes go in through feed, cells are read from its
 * screen layer, and whatever the emulator sends back collects in a string that answerTo hands out.
 * PyteScreens instead does one complete run of a Python script per call, passing the streams in a
 * temporary file and parsing the cells from the script's output. Both give TermCell values, so one
 * test can compare the two.
 */
#include "emulated_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <vterm.h>

namespace testing_support {

struct VtermScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string replies;
  static void output(const char* s, size_t len, void* user) {
    // Appends, since one answer may arrive in several pieces.
    static_cast<Impl*>(user)->replies.append(s, len);
  }
};

VtermScreen::VtermScreen(int columns, int rows) : impl_(new Impl) {
  impl_->vt = vterm_new(rows, columns);
  vterm_set_utf8(impl_->vt, 1);
  // The callback keeps this raw pointer; it stays good because Impl lives on the heap until after
  // vterm_free.
  vterm_output_set_callback(impl_->vt, &Impl::output, impl_.get());
  impl_->screen = vterm_obtain_screen(impl_->vt);
  vterm_screen_enable_altscreen(impl_->screen, 1);
  vterm_screen_reset(impl_->screen, 1);
}

VtermScreen::~VtermScreen() { vterm_free(impl_->vt); }

void VtermScreen::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(impl_->vt, bytes.data(), bytes.size());
}

void VtermScreen::resize(int columns, int rows) { vterm_set_size(impl_->vt, rows, columns); }

std::string VtermScreen::answerTo(std::string_view query) {
  // Replies provoked by earlier feed calls are still here and must not be mixed into this answer.
  impl_->replies.clear();
  feed(query);
  std::string out = std::move(impl_->replies);
  impl_->replies.clear();
  vterm_screen_reset(impl_->screen, 1);
  return out;
}

TermCell VtermScreen::cell(int column, int row) const {
  VTermScreenCell c {};
  // Callers count from 1, libvterm from 0 with the row first: cell(80, 25) reads row 24, column
  // 79.
  VTermPos pos {row - 1, column - 1};
  TermCell out;
  if (!vterm_screen_get_cell(impl_->screen, pos, &c)) return out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  auto index = [](const VTermColor& colour, bool foreground) {
    // -1 is the default colour, and -2 marks a direct RGB colour, which has no palette index.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
  };
  out.fg = index(c.fg, true);
  out.bg = index(c.bg, false);
  out.bold = c.attrs.bold;
  out.underline = c.attrs.underline != 0;
  out.reverse = c.attrs.reverse;
  out.blink = c.attrs.blink;
  return out;
}

std::vector<std::vector<TermCell>> PyteScreens(int columns, int rows, const std::vector<std::string>& streams,
                                               std::string* error) {
  std::vector<std::vector<TermCell>> screens;
  char inName[] = "/tmp/tarveno-pyte-XXXXXX";
  int fd = mkstemp(inName);
  if (fd < 0) {
    *error = "no temporary file for pyte";
    return screens;
  }
  {
    std::string data;
    // Each stream follows its length, so it may itself hold newlines: "ab" and "c" become
    // "2\nab1\nc".
    for (const std::string& s : streams) data += std::to_string(s.size()) + "\n" + s;
    ssize_t n = write(fd, data.data(), data.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(data.size())) {
      *error = "cannot write pyte's input";
      unlink(inName);
      return screens;
    }
  }
  // Debian's python3-pyte is the system Python's: that one first.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string command = std::string(python) + " " + TARVENO_SOURCE_DIR "/tests/support/pyte_screen.py " +
                        std::to_string(columns) + " " + std::to_string(rows) + " " + inName + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string text;
  if (p) {
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  }
  // pclose waits for the script to end, so the input file may be removed only after it.
  const int status = p ? pclose(p) : -1;
  unlink(inName);
  if (status != 0) {
    *error = "pyte did not run (tools/install-deps.sh installs python3-pyte): " + text.substr(0, 2000);
    return screens;
  }
  std::istringstream lines(text);
  std::string line;
  std::vector<TermCell> screen;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    std::string item;
    while (cells >> item) {
      TermCell c;
      unsigned code = 0;
      char flags[4] = {};
      // An item is a hexadecimal character code, two decimal colours and up to three flags:
      // "41,7,0,bur" is a bold, underlined, reversed A in colour 7 on 0.
      if (std::sscanf(item.c_str(), "%x,%d,%d,%3s", &code, &c.fg, &c.bg, flags) != 4) {
        *error = "pyte's output is not understood: " + item;
        return {};
      }
      c.ch = code;
      c.bold = flags[0] == 'b';
      c.underline = flags[1] == 'u';
      c.reverse = flags[2] == 'r';
      screen.push_back(c);
    }
    // A screen ends by cell count, not by line: 80x25 closes after 2000 cells. Cells short of a
    // full screen are dropped, which the count below then reports.
    if (screen.size() == static_cast<std::size_t>(columns * rows)) screens.push_back(std::move(screen)), screen.clear();
  }
  if (screens.size() != streams.size()) *error = "pyte gave " + std::to_string(screens.size()) + " screens";
  return screens;
}

}  // namespace testing_support
