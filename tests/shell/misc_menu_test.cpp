// The Misc menu: its pop-up, which entry each key reaches, the repaint after
// every action (also one left with Esc) and none after Esc in the pop-up,
// and Left/Right switching inside the colour screen only.
#include "shell/misc_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using testing_support::DesktopShown;
using testing_support::RowText;
using testing_support::Snapshot;
using ShotBackend = testing_support::RecordingBackend;

class MiscMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ShotBackend>();
    keys_ = backend.get();
    platform::InstallBackend(std::move(backend));
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    shell::drawDesktop();
    // As the main loop leaves things for a pop-up under the Misc item.
    toolkit::menuBarCurrent = 6;
    toolkit::menuNeighbourSwitch = true;
  }
  // Runs the Misc command; false when the script ran out inside it.
  bool run() { return testing_support::RunUntilScriptEnds(shell::miscMenu); }
  // A box drawn over the desktop, gone again once the desktop is repainted.
  static void coverDesktop() { toolkit::DrawBox(5, 5, 20, 5, ' ', 15, 4, true, false); }

  testing_support::TempDir dir_;
  ShotBackend* keys_ = nullptr;
};

TEST_F(MiscMenuTest, PopupAtColumn49AndEscLeavesTheScreenAsItWas) {
  coverDesktop();
  const std::string before = Snapshot();
  keys_->type("m");  // no entry's letter: the pop-up stays
  keys_->key(keys::Esc);
  ASSERT_TRUE(run());
  EXPECT_EQ(Snapshot(), before);  // no repaint after Esc

  const testing_support::Shot& shown = keys_->shots.front();
  EXPECT_EQ(static_cast<uint8_t>(shown.row(2, 49, 49)[0]), toolkit::BorderChar(toolkit::topLeft));
  EXPECT_EQ(static_cast<uint8_t>(shown.row(7, 49, 49)[0]),
            toolkit::BorderChar(toolkit::bottomLeft));
  EXPECT_EQ(shown.row(3, 51, 64), "System Info...");
  EXPECT_EQ(shown.row(4, 51, 67), "Change Colors....");
  EXPECT_EQ(shown.row(5, 51, 67), "Batch File Editor");
  EXPECT_EQ(shown.row(6, 51, 70), "Configure Switches..");
}

TEST_F(MiscMenuTest, EachEntryRunsItsActionAndTheDesktopIsRepaintedAfterIt) {
  struct Case {
    const char* name;
    std::function<void(ShotBackend&)> script;
    const char* shows;  // a text of the action's screen
  } cases[] = {
      {"System Info...", [](auto& k) { k.type("s").type("x"); }, " System Information "},
      {"Change Colors.... by the arrows",
       [](auto& k) { k.press(keys::Down).key(keys::Enter).key(keys::Esc); }, "Foregrd"},
      // "c" is also Change Colors' letter: the later entry wins.
      {"Configure Switches.. by c", [](auto& k) { k.type("c").key(keys::Esc); },
       "CONFIGURE SWITCHES"},
      {"Configure Switches.. by C", [](auto& k) { k.type("C").key(keys::Esc); },
       "CONFIGURE SWITCHES"},
      // The batch menu left with Esc: the desktop still comes back.
      {"Batch File Editor left with Esc", [](auto& k) { k.type("b").key(keys::Esc); },
       "Create Batch File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->shots.clear();
    coverDesktop();
    c.script(*keys_);
    ASSERT_TRUE(run());
    EXPECT_EQ(keys_->keysLeft(), 0u);
    EXPECT_TRUE(keys_->wasShown(c.shows));
    EXPECT_TRUE(DesktopShown());
    EXPECT_EQ(platform::CellChar(5, 5), 0xB1);
  }
}

TEST_F(MiscMenuTest, LeftAndRightSwitchInTheColourScreenAndTheFlagIsClearedAfterIt) {
  // Foregrd's pop-up, then Right: Backgrd's opens at column 11 without a
  // key; Esc there, Esc on the colour bar.
  keys_->press(keys::Down).key(keys::Enter).type("f").press(keys::Right);
  keys_->key(keys::Esc).key(keys::Esc);
  ASSERT_TRUE(run());
  EXPECT_TRUE(keys_->wasShown("A- Main background"));
  EXPECT_FALSE(toolkit::menuNeighbourSwitch);
  EXPECT_TRUE(DesktopShown());
}

}  // namespace
