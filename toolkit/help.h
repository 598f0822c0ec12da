// Help: F1 anywhere opens the topic of the place the user is in, in a framed
// box over the screen; Esc puts back every cell and the place reads on as
// if F1 had not been pressed.
//
// Each place names its topic once: a screen or dialog holds a HelpPlace for
// as long as it runs, and the menus, pop-ups and forms move their place's
// topic to the highlighted item, entry or field (HelpChild). The keyboard
// hands F1 to the help box from whatever key loop is reading, so no loop
// handles the key itself. A name is a path of parts joined by ':'
// ("File:File Names:Main"); a name without a topic of its own opens the
// nearest one above it ("File:File Names"), and at the top the overview.
//
// The topics are toolkit/help.txt, built into the program. Its format:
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

namespace toolkit {

// The topic F1 opens now; empty is the overview.
inline std::string helpTopic;

// Holds a place's topic while the place runs and gives the one before back
// when it ends. moveTo names a part inside the place (the highlighted entry).
class HelpPlace {
 public:
  explicit HelpPlace(std::string topic);
  ~HelpPlace();
  HelpPlace(const HelpPlace&) = delete;
  HelpPlace& operator=(const HelpPlace&) = delete;
  // helpTopic becomes the place's own topic with `part` below it.
  void moveTo(std::string_view part);
  const std::string& topic() const { return own_; }

 private:
  std::string saved_;
  std::string own_;
};

// The name of `part` below `parent`: the part as a menu shows it, made a
// name ("Main File      - C:\src\a.c" -> "Main File", "File Names..." ->
// "File Names", "A- Main foreground" -> "Main foreground", "/Edit" ->
// "Edit", "1 List  COM  Files" -> "List COM Files").
std::string HelpChild(std::string_view parent, std::string_view part);

// The place of what was just chosen (lastChoiceText: the bar item or the
// pop-up entry) below helpTopic, for the command it runs:
//   auto help = toolkit::ChosenHelpPlace();
HelpPlace ChosenHelpPlace();

// The one entry point: shows the topic (or the nearest one above it) until
// Esc, then puts the screen, the cursor and the window origin back.
void ShowHelp(std::string_view topic);

// Makes F1 open help on helpTopic from every key loop (InitToolkit).
void InstallHelpKey();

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
