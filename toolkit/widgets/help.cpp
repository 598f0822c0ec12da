#include "toolkit/widgets/help.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

#include "toolkit/widgets/help_text.inc"

// The box: 70 wide from column 5, row 3 on 80x25, as high as its topic up
// to 20 rows; with its shadow it ends by column 76 and row 23. On a larger
// screen it is centred across by the offset of every centred box and grows
// down to as many rows as the topic has, up to 20 more than the screen has
// beyond 25, starting lower by up to the centring offset while it fits.
// Text runs from two columns inside the frame.
constexpr int BoxColumn = 5, BoxRow = 3, BoxWidth = 70;
constexpr int TextRows = 18, FewestTextRows = 5;
constexpr std::size_t HistoryDepth = 50;
constexpr int WheelLines = 3;
constexpr std::string_view KeyHint = " Esc Close  F1 Index  Tab Next  Enter Go  Bksp Back ";

bool sameName(std::string_view a, std::string_view b) { return platform::SameIgnoringCase(a, b); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One text line: link marks taken out, their places noted.
void addTextLine(HelpTopicText& topic, std::string_view raw, bool heading) {
  HelpLine line;
  line.heading = heading;
  const std::size_t lineNo = topic.lines.size();
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t open = raw.find('{', i);
    std::size_t close = open == std::string_view::npos ? open : raw.find('}', open);
    if (close == std::string_view::npos) {
      line.text.append(raw.substr(i));
      break;
    }
    line.text.append(raw.substr(i, open - i));
    std::string_view inner = raw.substr(open + 1, close - open - 1);
    std::size_t bar = inner.find('|');
    std::string_view words = bar == std::string_view::npos ? inner : inner.substr(0, bar);
    std::string_view target = bar == std::string_view::npos ? inner : inner.substr(bar + 1);
    topic.links.push_back({lineNo, line.text.size(), words.size(), std::string(trimmed(target))});
    line.text.append(words);
    i = close + 1;
  }
  topic.lines.push_back(std::move(line));
}

std::string lastPart(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

std::vector<HelpTopicText> parse() {
  std::vector<HelpTopicText> topics;
  std::string_view text(reinterpret_cast<const char*>(HelpText), HelpText_size);
  bool naming = false;  // right after a .topic line: more names may follow
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.starts_with(".topic ")) {
      if (!naming) topics.emplace_back();
      topics.back().names.emplace_back(trimmed(raw.substr(7)));
      naming = true;
      continue;
    }
    naming = false;
    if (topics.empty() || raw.starts_with(";")) continue;
    HelpTopicText& topic = topics.back();
    if (raw.starts_with(".title "))
      topic.title = trimmed(raw.substr(7));
    else if (raw.starts_with("# "))
      addTextLine(topic, raw.substr(2), true);
    else
      addTextLine(topic, raw, false);
  }
  for (HelpTopicText& topic : topics) {
    if (topic.title.empty()) topic.title = lastPart(topic.names.front());
    // Blank lines at the end of a topic only make it scroll further.
    while (!topic.lines.empty() && trimmed(topic.lines.back().text).empty()) topic.lines.pop_back();
  }
  return topics;
}

// The index: every topic as a link, in the order of the file.
HelpTopicText makeIndex() {
  HelpTopicText index;
  index.names.emplace_back(HelpIndexName);
  index.title = "Index";
  addTextLine(index, "Every topic of the help, in order. Tab to one, then Enter.", false);
  addTextLine(index, "", false);
  for (const HelpTopicText& topic : HelpTopics()) {
    std::string shown = topic.names.front();
    for (std::size_t at = shown.find(':'); at != std::string::npos; at = shown.find(':', at + 3))
      shown.replace(at, 1, " > ");
    if (shown.size() > HelpTextWidth - 2) shown = CutFromLeft(shown, HelpTextWidth - 2);
    addTextLine(index, "  {" + shown + "|" + topic.names.front() + "}", false);
  }
  return index;
}

// Where the reader is: a topic (-1 the index), the first line shown and
// the link under the cursor (-1 none).
struct View {
  int topic = 0;
  int top = 0;
  int link = -1;
};

struct Reader {
  HelpTopicText index;
  bool indexBuilt = false;
  std::vector<View> history;
  View view;

  const HelpTopicText& topic() {
    if (view.topic >= 0) return HelpTopics()[static_cast<std::size_t>(view.topic)];
    if (!indexBuilt) {
      index = makeIndex();
      indexBuilt = true;
    }
    return index;
  }
  int lineCount() { return static_cast<int>(topic().lines.size()); }
  // The most text rows the screen leaves.
  int mostRows() { return TextRows + platform::ScreenHeight() - platform::ScreenRows; }
  // The text rows of the box for this topic.
  int rows() { return std::clamp(lineCount(), FewestTextRows, mostRows()); }
  int maxTop() { return std::max(0, lineCount() - mostRows()); }
  // Where the box is: its top-left corner on the screen.
  int boxColumn() { return BoxColumn + StageOffset(Stage::centre()).columns; }
  int boxRow() {
    const int extra = platform::ScreenHeight() - platform::ScreenRows;
    return BoxRow + std::min(StageOffset(Stage::centre()).rows, extra - std::max(0, rows() - TextRows));
  }
  int textColumn() { return boxColumn() + 2; }
  int textRow() { return boxRow() + 1; }
  bool linkVisible(int k) {
    if (k < 0) return false;
    int line = static_cast<int>(topic().links[static_cast<std::size_t>(k)].line);
    return line >= view.top && line < view.top + rows();
  }
  // The first link on the rows shown, or -1.
  int firstVisibleLink() {
    const auto& links = topic().links;
    for (std::size_t k = 0; k < links.size(); ++k)
      if (linkVisible(static_cast<int>(k))) return static_cast<int>(k);
    return -1;
  }
  void scrollTo(int top) {
    view.top = std::clamp(top, 0, maxTop());
    if (!linkVisible(view.link)) view.link = firstVisibleLink();
  }
  // Tab and Shift+Tab: the next or previous link, wrapping, scrolled into
  // view.
  void stepLink(int step) {
    int n = static_cast<int>(topic().links.size());
    if (n == 0) return;
    view.link = view.link < 0 ? (step > 0 ? 0 : n - 1) : (view.link + step + n) % n;
    int line = static_cast<int>(topic().links[static_cast<std::size_t>(view.link)].line);
    if (line < view.top) view.top = line;
    if (line >= view.top + mostRows()) view.top = line - mostRows() + 1;
  }
  void open(int topicIndex) {
    view = View{topicIndex, 0, -1};
    view.link = firstVisibleLink();
  }
  void follow(int k) {
    if (k < 0) return;
    const std::string& name = topic().links[static_cast<std::size_t>(k)].target;
    view.link = k;
    if (sameName(name, HelpIndexName)) {
      showIndex();
      return;
    }
    int target = HelpFind(name);
    if (target < 0) return;
    remember();
    open(target);
  }
  void showIndex() {
    if (view.topic < 0) return;
    remember();
    open(-1);
  }
  // The view Backspace comes back to; the oldest goes past HistoryDepth.
  void remember() {
    history.push_back(view);
    if (history.size() > HistoryDepth) history.erase(history.begin());
  }
  void back() {
    if (history.empty()) return;
    view = history.back();
    history.pop_back();
  }
  // The link whose words a click hit, or -1.
  int linkAt(int column, int row) {
    const auto& links = topic().links;
    const int textLeft = textColumn(), textTop = textRow();
    for (std::size_t k = 0; k < links.size(); ++k) {
      int line = static_cast<int>(links[k].line) - view.top;
      int start = textLeft + static_cast<int>(links[k].column);
      if (row == textTop + line && column >= start &&
          column < start + static_cast<int>(links[k].length) && linkVisible(static_cast<int>(k)))
        return static_cast<int>(k);
    }
    return -1;
  }

  void draw() {
    const HelpTopicText& t = topic();
    helpShownTopic = t.names.front();
    // A box of another height for another topic, or for another size of
    // the screen: the screen beneath first.
    ReopenTopLayer();
    view.top = std::clamp(view.top, 0, maxTop());
    const int boxHeight = rows() + 2;
    const int left = boxColumn(), top = boxRow();
    const int textLeft = textColumn(), textTop = textRow();
    DrawBox(left, top, BoxWidth, boxHeight, ' ', colors.helpBorder, colors.helpBackground, true,
            true);
    std::string title = " " + CutFromLeft(t.title, BoxWidth - 6) + " ";
    WriteAt(title, left + (BoxWidth - static_cast<int>(title.size())) / 2, top,
            colors.helpHighlight, colors.helpBackground);
    WriteAt(KeyHint, left + (BoxWidth - static_cast<int>(KeyHint.size())) / 2,
            top + boxHeight - 1, colors.helpBorder, colors.helpBackground);
    int right = left + BoxWidth - 3;
    if (view.top > 0) WriteAt("\x18", right, top, colors.helpHighlight, colors.helpBackground);
    if (view.top < maxTop())
      WriteAt("\x19", right, top + boxHeight - 1, colors.helpHighlight, colors.helpBackground);
    for (int r = 0; r < rows() && view.top + r < lineCount(); ++r) {
      const HelpLine& line = t.lines[static_cast<std::size_t>(view.top + r)];
      std::string_view shown = line.text;
      if (shown.size() > HelpTextWidth) shown = shown.substr(0, HelpTextWidth);
      WriteAt(shown, textLeft, textTop + r,
              line.heading ? colors.helpHighlight : colors.helpForeground, colors.helpBackground);
    }
    for (std::size_t k = 0; k < t.links.size(); ++k) {
      if (!linkVisible(static_cast<int>(k))) continue;
      const HelpLink& link = t.links[k];
      int column = textLeft + static_cast<int>(link.column);
      int length = static_cast<int>(std::min(link.length, HelpTextWidth - std::min(link.column, HelpTextWidth)));
      int row = textTop + static_cast<int>(link.line) - view.top;
      if (static_cast<int>(k) == view.link)
        PaintCells(column, row, length, colors.selectBarForeground, colors.selectBarBackground);
      else
        PaintCells(column, row, length, colors.helpKeyWords, colors.helpBackground);
    }
  }

  // The keys of the box, until Esc.
  void run() {
    for (;;) {
      draw();
      platform::Key input = ReadStageInput();
      if (input.resized) continue;  // drawn again for the new size
      if (input.isMouse()) {
        if (input.mouse == platform::MouseAction::WheelUp) scrollTo(view.top - WheelLines);
        if (input.mouse == platform::MouseAction::WheelDown) scrollTo(view.top + WheelLines);
        if (input.isClick()) follow(linkAt(input.column, input.row));
        continue;
      }
      namespace keys = platform::keys;
      if (!input.extended) {
        switch (input.code) {
          case keys::Esc: return;
          case keys::Enter: follow(view.link); break;
          case keys::Tab: stepLink(1); break;
          case keys::Backspace: back(); break;
          default: break;
        }
        continue;
      }
      switch (input.code) {
        case keys::Up: scrollTo(view.top - 1); break;
        case keys::Down: scrollTo(view.top + 1); break;
        case keys::PgUp: scrollTo(view.top - (mostRows() - 1)); break;
        case keys::PgDn: scrollTo(view.top + (mostRows() - 1)); break;
        case keys::Home: scrollTo(0); break;
        case keys::End: scrollTo(maxTop()); break;
        case keys::ShiftTab: stepLink(-1); break;
        case keys::F1: showIndex(); break;
        default: break;
      }
    }
  }
};

bool helpOpen = false;

// "  Main File  - x" -> "Main File"; "List  (.C)" -> "List";
// "File Names..." -> "File Names";
// "A- Main foreground" -> "Main foreground"; "1 List  COM  Files" ->
// "List COM Files"; "/Edit" -> "Edit".
std::string partName(std::string_view part) {
  for (std::string_view end : {" - ", " ("}) {
    std::size_t at = part.find(end);
    if (at != std::string_view::npos) part = part.substr(0, at);
  }
  part = trimmed(part);
  if (part.size() > 2 && part[1] == '-' && part[2] == ' ') part.remove_prefix(3);
  if (!part.empty() && part.front() >= '0' && part.front() <= '9') {
    std::size_t digits = part.find_first_not_of("0123456789");
    if (digits != std::string_view::npos && part[digits] == ' ') part.remove_prefix(digits);
  }
  while (!part.empty() && (part.front() == '/' || part.front() == '\\')) part.remove_prefix(1);
  while (!part.empty() && part.back() == '.') part.remove_suffix(1);
  std::string name;
  for (char c : trimmed(part)) {
    if (c == ':') c = ' ';  // a part never splits the name
    if (c == ' ' && !name.empty() && name.back() == ' ') continue;
    name += c;
  }
  return name;
}

}  // namespace

std::string HelpPlace::topic() const {
  std::string base = own_ ? name_ : HelpChild(outer_ ? outer_->topic() : std::string(), name_);
  return part_.empty() ? base : HelpChild(base, part_);
}

std::string CurrentHelpTopic() { return HelpPlace::current() ? HelpPlace::current()->topic() : ""; }

void HelpKey() { ShowHelp(CurrentHelpTopic()); }

std::string HelpChild(std::string_view parent, std::string_view part) {
  std::string name = partName(part);
  if (parent.empty()) return name;
  if (name.empty()) return std::string(parent);
  return std::string(parent) + ":" + name;
}

const std::vector<HelpTopicText>& HelpTopics() {
  static const std::vector<HelpTopicText> topics = parse();
  return topics;
}

int HelpFind(std::string_view name) {
  const auto& topics = HelpTopics();
  for (std::size_t i = 0; i < topics.size(); ++i)
    for (const std::string& own : topics[i].names)
      if (sameName(own, trimmed(name))) return static_cast<int>(i);
  return -1;
}

int HelpResolve(std::string_view name) {
  for (;;) {
    int found = HelpFind(name);
    if (found >= 0) return found;
    std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return 0;
    name = name.substr(0, colon);
  }
}

void ShowHelp(std::string_view topic) {
  if (helpOpen || HelpTopics().empty()) return;
  helpOpen = true;
  // Everything the box changes, to be given back as it was: the screen
  // under it is a layer of its own, on the terminal's cells (on a tool
  // screen, at the pause after a program, too).
  PushLayer(0, Stage::screen());
  const int width = platform::ScreenWidth(), height = platform::ScreenHeight();
  const int cursorX = platform::WhereX(), cursorY = platform::WhereY();
  const platform::CursorShape shape = platform::Cursor();
  const uint8_t textAttr = platform::TextAttr();
  const bool pendingWrap = platform::PendingWrap();
  const WindowOrigin origin = windowOrigin;
  // F1 now means the index. The key comes back however the box ends (a
  // test's key script can run out inside it).
  struct KeyBack {
    void (*handler)() = platform::helpKeyHandler;
    ~KeyBack() {
      platform::helpKeyHandler = handler;
      helpOpen = false;
    }
  } keyBack;
  platform::helpKeyHandler = nullptr;

  platform::SetCursor(platform::CursorShape::Hidden);
  Reader reader;
  reader.open(sameName(topic, HelpIndexName) ? -1 : HelpResolve(topic));
  reader.run();

  windowOrigin = origin;
  PopLayer(0);
  platform::SetTextAttr(textAttr);
  // After a resize the cursor has moved with the box it was in, and the
  // screen under the box lays itself out again too.
  if (width == platform::ScreenWidth() && height == platform::ScreenHeight()) {
    platform::GotoXY(cursorX, cursorY);
    platform::SetPendingWrap(pendingWrap);
  } else {
    platform::PostResizeNotice();
  }
  platform::SetCursor(shape);
}

}  // namespace toolkit
