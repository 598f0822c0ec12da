// The help text against the program's menus: every place F1 can be pressed
// in a menu names a topic of its own, every link leads to a topic, and
// every line fits the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "toolkit/widgets/help.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;

std::vector<std::string> asked;

class HelpTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &platform::UseHeadless();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    shell::drawDesktop();
    // F1 only notes the topic it would open: the walk below reads no box.
    asked.clear();
    platform::helpKeyHandler = [] { asked.push_back(toolkit::CurrentHelpTopic()); };
  }
  void TearDown() override { toolkit::InstallHelpKey(); }

  // F1 on the highlighted item, then on each entry of its pop-up (Down
  // wraps, so a few too many presses are harmless), Esc, next item.
  void walkBar(int items, int entries) {
    for (int i = 0; i < items; ++i) {
      keys_->press(keys::F1).key(keys::Enter);
      for (int e = 0; e < entries; ++e) keys_->press(keys::F1).press(keys::Down);
      keys_->key(keys::Esc).press(keys::Right);
    }
  }
  void expectEveryAskedTopicExists() {
    ASSERT_FALSE(asked.empty());
    std::set<std::string> missing;
    for (const std::string& name : asked)
      if (toolkit::HelpFind(name) < 0) missing.insert(name);
    std::string list;
    for (const std::string& name : missing) list += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "places without a topic of their own:" << list;
  }

  testing_support::TempDir dir;
  platform::HeadlessBackend* keys_ = nullptr;
};

TEST_F(HelpTopicsTest, EveryBarItemAndPopupEntryHasATopic) {
  // The five include entries show only when they name files.
  dir.write("tea.cnf", "a.c\na.exe\n1.h\n2.h\n3.h\n4.h\n5.h\n/bin/sh\nvi\nld\ncc\n.c\ngdb\n");
  shell::loadSettings();
  walkBar(9, 12);
  testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
  expectEveryAskedTopicExists();
  // The walk reached the entries of the last pop-up too.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Quit:Cancel"), asked.end());
}

TEST_F(HelpTopicsTest, EveryPlaceOfTheColourScreenAndTheBatchEditorHasATopic) {
  // Misc, Change Colors: its bar and pop-ups, then a value box of each
  // group (items and entries chosen by their letters).
  keys_->type("m").press(keys::Down).key(keys::Enter);
  walkBar(8, 10);
  for (char group : std::string("fbhe")) keys_->key(group).key(keys::Enter).press(keys::F1).key(keys::Enter);
  keys_->key(keys::Esc);
  // Misc, Batch File Editor, Create: the prompt, the editor, its options.
  keys_->type("m").press(keys::Down).press(keys::Down).key(keys::Enter);
  keys_->press(keys::F1).press(keys::Down).press(keys::F1).press(keys::Down).key(keys::Enter);
  keys_->type("new.bat").press(keys::F1).key(keys::Enter);
  keys_->press(keys::F1).key(keys::Esc);
  for (int e = 0; e < 4; ++e) keys_->press(keys::F1).press(keys::Down);
  keys_->type("a");
  testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
  expectEveryAskedTopicExists();
  for (const char* name : {"Change Colors:Quit:Exit", "Change Colors:Edges:Main border color",
                           "Prompt:New File", "Batch File Editor:Delete line"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;
}

TEST_F(HelpTopicsTest, FieldsOfSetFileNamesHaveTopicsOfTheirOwn) {
  // File, File Names: the main field, the next, then Command.com Path.
  keys_->key(keys::Enter).key(keys::Enter).press(keys::F1).press(keys::Down).press(keys::F1);
  for (int n = 0; n < 6; ++n) keys_->press(keys::Down);
  keys_->press(keys::F1).key(keys::Esc);
  testing_support::RunUntilScriptEnds(shell::mainMenuLoop);
  EXPECT_EQ(asked, (std::vector<std::string>{"File:File Names:Main", "File:File Names:Execute",
                                             "File:File Names:Command.com"}));
  expectEveryAskedTopicExists();
}

TEST(HelpText, LinksLeadToTopicsAndLinesFitTheBox) {
  const auto& topics = toolkit::HelpTopics();
  ASSERT_FALSE(topics.empty());
  std::set<std::string> names;
  for (const auto& topic : topics) {
    for (const std::string& name : topic.names) {
      EXPECT_TRUE(names.insert(name).second) << "two topics named " << name;
      EXPECT_EQ(toolkit::HelpFind(name), &topic - topics.data()) << name;
    }
    for (const auto& link : topic.links)
      EXPECT_TRUE(toolkit::HelpFind(link.target) >= 0 || link.target == toolkit::HelpIndexName)
          << topic.names.front() << " links to " << link.target;
    for (const auto& line : topic.lines) {
      EXPECT_LE(line.text.size(), toolkit::HelpTextWidth)
          << topic.names.front() << ": " << line.text;
      for (char c : line.text)
        EXPECT_TRUE(c >= 32 && c < 127) << topic.names.front() << ": " << line.text;
    }
    EXPECT_FALSE(topic.lines.empty()) << topic.names.front();
  }
  // Places that name their topic themselves, the messages box among them.
  for (const char* name : {"Tarveno", "Prompt", "Prompt:Existing File", "Pick List", "Delete Question",
                           "System Info", "Change Colors", "Batch File Editor", "messages"})
    EXPECT_GE(toolkit::HelpFind(name), 0) << name;
}

}  // namespace
