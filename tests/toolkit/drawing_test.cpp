/*
 * Draws one box on a headless screen and checks the left text column and top row left in
 * windowOrigin.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/screen.h"
#include "toolkit/drawing.h"
#include "toolkit/screen_state.h"

namespace {
using namespace toolkit;

TEST(Drawing, Placeholder) {
  platform::UseHeadless();
  InitToolkit();
  StartScreen();
  DrawBox(0, 0, 75, 4, ' ', 14, 1, true, true);
  EXPECT_EQ(windowOrigin.textLeft, 4);
  EXPECT_EQ(windowOrigin.top, 10);
}

}  // namespace
