// The keyboard readers on the headless backend: Ctrl+L and mouse events
// against the keys, and the double clicks of the mouse tracker.
#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/headless.h"
#include "platform/terminal/mouse_events.h"

namespace {
using namespace platform;

constexpr uint8_t CtrlL = 12;

TEST(Keyboard, CtrlLRepaintsAndReachesNoReader) {
  HeadlessBackend& b = UseHeadless();
  b.key(CtrlL).key('a').key(CtrlL).press(keys::F3).key(CtrlL).key(CtrlL).key('b');
  EXPECT_EQ(ReadKey(), 'a');
  uint8_t extended = 0;
  EXPECT_EQ(OneKeyPress(&extended), 0);
  EXPECT_EQ(extended, keys::F3);
  Key k = ReadInput();
  EXPECT_EQ(k.code, 'b');
  EXPECT_EQ(b.repaintCount(), 4);

  // KeyPressed carries out a waiting repaint and then sees nothing.
  b.key(CtrlL);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(b.repaintCount(), 5);
  EXPECT_EQ(b.keysLeft(), 0u);
}

TEST(Keyboard, MouseEventsReachOnlyThoseThatAskAndAClickIsAKeyPress) {
  HeadlessBackend& b = UseHeadless();
  // ReadKey and KeyPressed pass over every mouse event.
  b.click(5, 6).wheel(true, 1, 1).key('x');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(b.keysLeft(), 1u);
  EXPECT_EQ(ReadKey(), 'x');
  b.click(5, 6);
  EXPECT_FALSE(KeyPressed());

  // OneKeyPress takes a left click as a key without a code, nothing else.
  Key right;
  right.mouse = MouseAction::Press;
  right.button = 3;
  b.wheel(false, 1, 1).mouse(right).click(7, 8).key('y');
  uint8_t extended = 99;
  EXPECT_EQ(OneKeyPress(&extended), 0);
  EXPECT_EQ(extended, 0);
  EXPECT_EQ(OneKeyPress(&extended), 'y');  // the click's release passed over

  // ReadInput gives the events as they are.
  b.click(7, 8, 2);
  Key k = ReadInput();
  EXPECT_TRUE(k.isClick());
  EXPECT_EQ(k.column, 7);
  EXPECT_EQ(k.row, 8);
  EXPECT_EQ(k.clicks, 2);
  EXPECT_EQ(ReadInput().mouse, MouseAction::Release);
}

TEST(Keyboard, AWaitForAKeyPassesOverRepaintsAndMouseEventsButAClick) {
  HeadlessBackend& b = UseHeadless();
  b.key(CtrlL).wheel(true, 1, 1);
  EXPECT_FALSE(WaitForKey(10));
  EXPECT_EQ(b.repaintCount(), 1);
  EXPECT_EQ(b.keysLeft(), 0u);
  Key release;
  release.mouse = MouseAction::Release;
  release.button = 1;
  b.mouse(release).click(3, 4);
  EXPECT_TRUE(WaitForKey(10));
  uint8_t extended = 9;
  EXPECT_EQ(OneKeyPress(&extended), 0);
  EXPECT_EQ(extended, 0);
}

TEST(MouseTracker, SecondPressOnTheSameCellSoonAfterIsADoubleClick) {
  MouseTracker t;
  Key k = t.report(1, true, 10, 3, 1000);
  EXPECT_EQ(k.mouse, MouseAction::Press);
  EXPECT_EQ(k.clicks, 1);
  EXPECT_EQ(t.report(1, false, 10, 3, 1050).mouse, MouseAction::Release);
  EXPECT_EQ(t.report(1, true, 10, 3, 1000 + DoubleClickMs).clicks, 2);
  EXPECT_EQ(t.report(1, true, 10, 3, 1000 + DoubleClickMs + 50).clicks, 1);  // a third starts over
  EXPECT_EQ(t.report(1, true, 10, 3, 1000 + 3 * DoubleClickMs).clicks, 1);   // too late
  EXPECT_EQ(t.report(1, true, 11, 3, 1000 + 3 * DoubleClickMs + 10).clicks, 1);  // elsewhere
  EXPECT_EQ(t.report(3, true, 11, 3, 1000 + 3 * DoubleClickMs + 20).clicks, 1);  // right button
  EXPECT_EQ(t.report(4, true, 1, 1, 0).mouse, MouseAction::WheelUp);
  EXPECT_EQ(t.report(5, true, 1, 1, 0).mouse, MouseAction::WheelDown);
  EXPECT_FALSE(t.report(5, false, 1, 1, 0).isMouse());
  // A wide terminal's columns reach a started program as they are.
  EXPECT_EQ(t.report(1, true, 300, 2, 0).column, 300);
  EXPECT_EQ(t.report(1, true, 70000, 2, 0).column, 0xFFFF);
}

// The characters after a report's prefix; the report it completed, if any.
struct Fed {
  bool complete = false;
  bool stillActive = false;
  MouseReport report;
};
Fed feedReport(MouseFormat format, const std::string& rest) {
  MouseReportReader reader;
  reader.start(format);
  Fed fed;
  for (char c : rest) fed.complete = reader.feed(static_cast<unsigned char>(c), &fed.report);
  fed.stillActive = reader.active();
  return fed;
}

TEST(MouseReportReader, ReadsSgrAndX10Reports) {
  struct Case {
    MouseFormat format;
    std::string rest;
    bool complete;
    int button;
    bool pressed;
    int column, row;
  } cases[] = {
      {MouseFormat::Sgr, "0;10;3M", true, 1, true, 10, 3},
      {MouseFormat::Sgr, "2;80;25m", true, 3, false, 80, 25},
      {MouseFormat::Sgr, "16;5;6M", true, 1, true, 5, 6},   // with Ctrl: the button still
      {MouseFormat::Sgr, "64;1;1M", true, 4, true, 1, 1},
      {MouseFormat::Sgr, "65;1;1M", true, 5, true, 1, 1},
      {MouseFormat::Sgr, "32;4;4M", true, 0, false, 4, 4},  // motion: no button
      {MouseFormat::Sgr, "0;10M", false, 0, false, 0, 0},   // cut short: dropped
      {MouseFormat::Sgr, "0;10;3x", false, 0, false, 0, 0},
      {MouseFormat::X10, std::string(" *#"), true, 1, true, 10, 3},
      {MouseFormat::X10, std::string("`!!"), true, 4, true, 1, 1},
  };
  for (const auto& c : cases) {
    Fed fed = feedReport(c.format, c.rest);
    EXPECT_EQ(fed.complete, c.complete) << c.rest;
    EXPECT_FALSE(fed.stillActive) << c.rest;
    if (!c.complete) continue;
    EXPECT_EQ(fed.report.button, c.button) << c.rest;
    EXPECT_EQ(fed.report.pressed, c.pressed) << c.rest;
    EXPECT_EQ(fed.report.column, c.column) << c.rest;
    EXPECT_EQ(fed.report.row, c.row) << c.rest;
  }
  // An X10 release names no button: it is the one pressed last.
  MouseReportReader reader;
  MouseReport r;
  reader.start(MouseFormat::X10);
  for (char c : std::string("\"*#")) reader.feed(static_cast<unsigned char>(c), &r);  // button 3
  reader.start(MouseFormat::X10);
  for (char c : std::string("#*#")) reader.feed(static_cast<unsigned char>(c), &r);
  EXPECT_EQ(r.button, 3);
  EXPECT_FALSE(r.pressed);
}

}  // namespace
