// Help: F1 anywhere opens the topic of the place the user is in, in a framed
// box over the screen; Esc puts back every cell and the place reads on as
// if F1 had not been pressed.
//
// Each place names its topic once: a screen or dialog holds a HelpPlace for
// as long as it runs, and the menus, pop-ups and forms move their place to
// the highlighted item, entry or field. The keyboard
// hands F1 to the help box from whatever key loop is reading, so no loop
// handles the key itself. A name is a path of parts joined by ':'
// ("File:File Names:Main"); a name without a topic of its own opens the
// nearest one above it ("File:File Names"), and at the top the overview.
//
// A new screen gets its help with one line before its key loop, e.g. the
// compiler messages box:
//   toolkit::HelpPlace help("messages");
// and F1 in that loop then opens the topic "messages" of help.txt.
//
// The topics are toolkit/widgets/help.txt, built into the program. Its format:
//   .topic NAME     starts a topic; further .topic lines right after it give
//                   the same text more names (a colour set from two menus)
//   .title TEXT     the title on the box's frame (else the name's last part)
//   # TEXT          a heading, in the help highlight colour
//   ; TEXT          a comment, not shown
//   any other line  text, shown as it stands; {words} links to the topic
//                   named words, {words|NAME} to the topic NAME
// The text is parsed the first time help is opened, never at start-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {

inline constexpr struct HelpBelowTag {
} HelpBelow{};

// A place of the program while it runs: the places alive form a chain, the
// innermost is where F1 is pressed. Making one, moving it and ending it is
// a few stores; the topic's name is only put together when F1 asks for it.
class HelpPlace {
 public:
  // A place inside the current one: its topic until moveTo names a part.
  HelpPlace() : HelpPlace(HelpBelow, {}) {}
  // A place with a topic of its own, from wherever it is opened.
  explicit HelpPlace(std::string_view topic) : outer_(current_), name_(topic), own_(true) {
    current_ = this;
  }
  // A place named `part` below the current one ("File Names..." below
  // "File": "File:File Names").
  HelpPlace(HelpBelowTag, std::string_view part) : outer_(current_), name_(part), own_(false) {
    current_ = this;
  }
  ~HelpPlace() { current_ = outer_; }
  HelpPlace(const HelpPlace&) = delete;
  HelpPlace& operator=(const HelpPlace&) = delete;

  // The highlighted part inside the place (an item, an entry, a field); the
  // text must stay while the place reads keys. Empty: none.
  void moveTo(std::string_view part) { part_ = part; }
  // The topic's whole name.
  std::string topic() const;
  static const HelpPlace* current() { return current_; }

 private:
  inline static HelpPlace* current_ = nullptr;
  HelpPlace* outer_;
  std::string name_;
  std::string_view part_;
  bool own_;
};

// The topic F1 opens now; empty is the overview.
std::string CurrentHelpTopic();

// The place of what was just chosen (the bar item or pop-up entry in
// lastChoiceText) below the current place, for the command it runs:
//   auto help = toolkit::ChosenHelpPlace();
inline HelpPlace ChosenHelpPlace() { return HelpPlace(HelpBelow, lastChoiceText.view()); }

// The name of `part` below `parent`: the part as a menu shows it, made a
// name ("Main File      - C:\src\a.c" -> "Main File", "File Names..." ->
// "File Names", "A- Main foreground" -> "Main foreground", "/Edit" ->
// "Edit", "1 List  COM  Files" -> "List COM Files").
std::string HelpChild(std::string_view parent, std::string_view part);

// The one entry point: shows the topic (or the nearest one above it) until
// Esc, then puts the screen, the cursor and the window origin back.
void ShowHelp(std::string_view topic);

// What F1 runs: help on the current place.
void HelpKey();
// Makes F1 open help on the current place from every key loop (InitToolkit).
inline void InstallHelpKey() { platform::helpKeyHandler = HelpKey; }

// The parsed text, for the index and for tests.
struct HelpLink {
  std::size_t line = 0;    // in the topic's lines
  std::size_t column = 0;  // of the shown words, from 0
  std::size_t length = 0;
  std::string target;      // as written; HelpFind resolves it
};
struct HelpLine {
  std::string text;  // as shown: link marks removed
  bool heading = false;
};
struct HelpTopicText {
  std::vector<std::string> names;  // the first is the topic's own
  std::string title;
  std::vector<HelpLine> lines;
  std::vector<HelpLink> links;
};
const std::vector<HelpTopicText>& HelpTopics();
// The topic of exactly this name (case-blind), or -1.
int HelpFind(std::string_view name);
// The topic ShowHelp opens for a name: itself, else the nearest above it,
// else the overview (0).
int HelpResolve(std::string_view name);

// The index (every topic as a link); a link to this name opens it.
inline constexpr std::string_view HelpIndexName = "Index";
// The widest line a topic may have: the text columns of the box.
inline constexpr std::size_t HelpTextWidth = 66;
// What the help box last showed (its topic's own name; "Index" for the
// index), for tests.
inline std::string helpShownTopic;

}  // namespace toolkit
