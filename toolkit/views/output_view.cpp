#include "toolkit/views/output_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files/os_services.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

constexpr std::string_view DefaultSaveName = "output.txt";

bool sameLetter(char a, char b) { return platform::SameIgnoringCase(a, b); }

// A line as cells: each character shown as the program's screen showed it
// (Cp437CellFor), a byte that is no UTF-8 as '?'.
std::string cellsOf(std::string_view text) { return platform::Utf8ToCp437Cells(text); }

// Where `text` is in `line` from `from` on (a-z in either case), or npos.
std::size_t findIn(std::string_view line, std::string_view text, std::size_t from = 0) {
  if (text.empty() || from > line.size()) return std::string_view::npos;
  auto hit = std::search(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), text.begin(),
                         text.end(), sameLetter);
  return hit == line.end() ? std::string_view::npos : static_cast<std::size_t>(hit - line.begin());
}

// What the view is showing and where.
struct View {
  const LastRun& run;
  int width = 0, height = 0;  // of the terminal now
  bool onScreen = true;       // the last screen, not the lines
  long top = 0;               // the first line shown
  std::string search;         // the text searched for last, as typed
  std::string needle;         // the same as the lines hold it (UTF-8)
  long hit = -1;              // the line it was found in

  // Reads the terminal's size again, wherever it may have changed.
  void measure() {
    width = platform::ScreenWidth();
    height = platform::ScreenHeight();
  }
  long count() const { return static_cast<long>(run.capture.lines.size()); }
  int textRows() const { return std::max(height - 1, 1); }

  // The line as the screen shows it.
  std::string shown(long line) const { return cellsOf(run.capture.lines[static_cast<std::size_t>(line)]); }
  int rowsOf(long line) const {
    const auto cells = static_cast<long>(shown(line).size());
    return static_cast<int>(std::max(1L, (cells + width - 1) / width));
  }

  // The first line of the last page: the last lines that fill the rows.
  long lastTop() const {
    long t = count();
    int rows = 0;
    while (t > 0 && rows + rowsOf(t - 1) <= textRows()) rows += rowsOf(--t);
    return t == count() ? std::max(0L, count() - 1) : t;
  }
  // The lines shown from `top` on: the end of the last one that fits whole.
  long endOfPage(long from) const {
    long line = from;
    int rows = 0;
    while (line < count() && rows + rowsOf(line) <= textRows()) rows += rowsOf(line++);
    return std::max(line, std::min(from + 1, count()));
  }

  void move(long to) { top = std::clamp(to, 0L, lastTop()); }

  // One page up: the lines above that fill the rows.
  void pageUp() {
    long t = top;
    int rows = 0;
    while (t > 0 && rows + rowsOf(t - 1) <= textRows()) rows += rowsOf(--t);
    move(t == top ? top - 1 : t);
  }

  void bringIntoView(long line) {
    onScreen = false;
    if (line >= top && line < endOfPage(top)) return;
    move(line - textRows() / 3);
  }
};

void putText(std::string_view text, int column, int row, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    platform::PutCell(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

// The screen the program left, as much of it as the terminal shows now.
void drawLastScreen(const View& v) {
  const LastRun& run = v.run;
  for (int row = 1; row <= v.height; ++row)
    for (int column = 1; column <= v.width; ++column) {
      uint8_t ch = ' ', attr = run.textAttr;
      if (row <= run.rows && column <= run.columns) {
        const uint8_t* cell = run.screen.data() + (static_cast<std::size_t>(row - 1) * run.columns + column - 1) * 2;
        ch = cell[0];
        attr = cell[1];
      }
      platform::PutCell(column, row, ch, attr);
    }
}

std::string statusText(const View& v, long last) {
  const std::size_t dropped = v.run.capture.droppedLines;
  const long first = v.count() == 0 ? 0 : static_cast<long>(dropped) + v.top + 1;
  std::string text = " lines " + std::to_string(first) + "-" + std::to_string(static_cast<long>(dropped) + last) +
                     " of " + std::to_string(static_cast<long>(dropped) + v.count());
  if (dropped > 0) text += ", the first " + std::to_string(dropped) + " dropped";
  // The keys, where the row has room for them.
  constexpr std::string_view Keys = "   / find  n next  N previous  s save";
  if (text.size() + Keys.size() <= static_cast<std::size_t>(v.width)) text += Keys;
  return text;
}

// The lines from the top on, wrapped at the terminal's width, the searched
// text in the select-bar colours on the line it was found in; the status
// row at the bottom.
void drawLines(const View& v) {
  const uint8_t text = v.run.textAttr;
  const uint8_t found = MakeAttr(colors.selectBarForeground, colors.selectBarBackground);
  int row = 1;
  long line = v.top;
  for (; line < v.count() && row <= v.textRows(); ++line) {
    const std::string& raw = v.run.capture.lines[static_cast<std::size_t>(line)];
    const std::string cells = v.shown(line);
    std::vector<bool> marked(cells.size(), false);
    if (line == v.hit) {
      for (std::size_t at = findIn(raw, v.needle); at != std::string::npos; at = findIn(raw, v.needle, at + 1)) {
        const std::size_t start = cellsOf(std::string_view(raw).substr(0, at)).size();
        const std::size_t length = cellsOf(std::string_view(raw).substr(at, v.needle.size())).size();
        for (std::size_t i = start; i < std::min(start + length, cells.size()); ++i) marked[i] = true;
      }
    }
    std::size_t at = 0;
    do {
      for (int column = 1; column <= v.width; ++column, ++at) {
        const bool in = at < cells.size();
        platform::PutCell(column, row, in ? static_cast<uint8_t>(cells[at]) : ' ', in && marked[at] ? found : text);
      }
      ++row;
    } while (at < cells.size() && row <= v.textRows());
  }
  for (; row <= v.textRows(); ++row)
    for (int column = 1; column <= v.width; ++column) platform::PutCell(column, row, ' ', text);
  const uint8_t status = MakeAttr(colors.menuForeground, colors.menuBackground);
  std::string s = statusText(v, std::max(line, v.top));
  s.resize(static_cast<std::size_t>(v.width), ' ');
  putText(s, 1, v.height, status);
}

void draw(View& v) {
  v.measure();
  if (v.onScreen) drawLastScreen(v);
  else drawLines(v);
}

// Asks for a text and finds it, from the top line shown on. The prompt
// starts with the last text: Enter on it as it is finds its next line, so
// the search key pressed again goes on where the last hit was.
void find(View& v, long from, bool forwards, bool ask) {
  if (ask) {
    const auto text = PromptBoxAs("Find text", v.search);
    if (escapePressed || text.empty()) return;
    if (text.str() == v.search && v.hit >= 0) from = v.hit + 1;
    v.search = text.str();
    v.needle = platform::Cp437ToUtf8(v.search);
  }
  if (v.search.empty()) return;
  const long line = FindLine(v.run.capture, v.needle, from, forwards);
  if (line < 0) {
    ErrorBoxAndKey("The text was not found", "\"" + CutFromLeft(v.search, CentredBoxText - 2) + "\"");
    return;
  }
  v.hit = line;
  v.bringIntoView(line);
}

void save(const View& v) {
  const auto name = PromptNewFileAs("Save the output as", DefaultSaveName);
  if (escapePressed || name.empty()) return;
  ReportSave(name.view(), SaveCapture(v.run.capture, name.view()));
}

}  // namespace

void KeepRunScreen() {
  lastRun.rows = platform::ScreenHeight();
  lastRun.columns = platform::ScreenWidth();
  const uint8_t* image = platform::ScreenBuffer();
  lastRun.screen.assign(image, image + static_cast<std::size_t>(lastRun.rows) * lastRun.columns * 2);
  lastRun.textAttr = platform::TextAttr();
  lastRun.kept = true;
}

long FindLine(const platform::RunCapture& capture, std::string_view text, long from, bool forwards) {
  const long n = static_cast<long>(capture.lines.size());
  if (n == 0 || text.empty()) return -1;
  from = ((from % n) + n) % n;
  for (long step = 0; step < n; ++step) {
    const long line = forwards ? (from + step) % n : (from - step + n) % n;
    if (findIn(capture.lines[static_cast<std::size_t>(line)], text) != std::string_view::npos) return line;
  }
  return -1;
}

platform::SaveResult SaveCapture(const platform::RunCapture& capture, std::string_view dosPath) {
  std::string bytes;
  bytes.reserve(capture.textBytes + capture.lines.size());
  for (const std::string& line : capture.lines) {
    bytes += line;
    bytes += '\n';
  }
  return platform::WriteRecord(dosPath, bytes.data(), bytes.size());
}

void OutputView() {
  if (!lastRun.kept) return;
  // What is under the view comes back as it was: the screen, the cursor
  // and the colours (laid out again when the terminal took another size
  // meanwhile).
  platform::SavedImage beneath;
  platform::SaveImage(&beneath);
  const int x = platform::WhereX(), y = platform::WhereY();
  const uint8_t attr = platform::TextAttr();
  const platform::CursorShape cursor = platform::Cursor();
  const bool toolScreen = platform::ToolScreenActive();
  platform::SetTextAttr(lastRun.textAttr);
  platform::BeginToolScreen();
  platform::SetCursor(platform::CursorShape::Hidden);

  HelpPlace help("Output View");
  View v{lastRun, 0, 0, true, 0, {}, {}, -1};
  v.measure();
  v.top = v.lastTop();
  for (bool done = false; !done;) {
    draw(v);
    platform::Key input = platform::ReadInput();
    if (input.resized) {
      // Drawn again at the new size, the first line shown kept where the
      // lines still fill the rows.
      v.measure();
      v.move(v.top);
      continue;
    }
    if (input.mouse == platform::MouseAction::WheelUp || input.mouse == platform::MouseAction::WheelDown) {
      const bool up = input.mouse == platform::MouseAction::WheelUp;
      if (v.onScreen) {
        if (up) v.onScreen = false;
      } else if (!up && v.top >= v.lastTop()) {
        v.onScreen = true;
      } else {
        v.move(v.top + (up ? -3 : 3));
      }
      continue;
    }
    if (input.isMouse()) {
      done = input.mouse == platform::MouseAction::Press;
      continue;
    }
    if (!input.extended) {
      switch (input.code) {
        case '/': find(v, v.onScreen ? 0 : v.top, true, true); break;
        case 'n': find(v, v.hit >= 0 ? v.hit + 1 : v.top, true, false); break;
        case 'N': find(v, v.hit >= 0 ? v.hit - 1 : v.top, false, false); break;
        case 's': case 'S': save(v); break;
        default: done = true; break;
      }
      continue;
    }
    // From the last screen, the last page of the lines is where it stands.
    const bool wasOnScreen = v.onScreen;
    switch (input.code) {
      case platform::keys::Up:
        v.move(wasOnScreen ? v.lastTop() - 1 : v.top - 1);
        v.onScreen = false;
        break;
      case platform::keys::PgUp:
        if (wasOnScreen) v.move(v.lastTop());
        v.pageUp();
        v.onScreen = false;
        break;
      case platform::keys::Home:
        v.onScreen = false;
        v.move(0);
        break;
      case platform::keys::Down:
        if (v.top >= v.lastTop()) v.onScreen = true;
        else v.move(v.top + 1);
        break;
      case platform::keys::PgDn:
        if (v.top >= v.lastTop()) v.onScreen = true;
        else v.move(v.endOfPage(v.top));
        break;
      case platform::keys::End:
        v.onScreen = true;
        v.move(v.lastTop());
        break;
      default:
        done = true;
        break;
    }
  }

  if (!toolScreen) platform::EndToolScreen();
  platform::SetTextAttr(attr);
  platform::RestoreImage(beneath);
  platform::GotoXY(x, y);
  platform::SetCursor(cursor);
  if (beneath.rows != platform::ScreenHeight() || beneath.columns != platform::ScreenWidth()) {
    if (platform::screenResizeHandler) platform::screenResizeHandler();
    platform::PostResizeNotice();
  }
}

}  // namespace toolkit
