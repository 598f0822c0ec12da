// The entry's key strings against a terminfo entry that is only a table:
// which capabilities become which keys, and the mouse only where the
// entry names one.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/terminal/keyboard.h"

namespace {
using namespace platform;

KeyEvent keyFor(KeyDecoder& decoder, const std::string& bytes) {
  decoder.feed(bytes);
  decoder.idle();
  KeyEvent e;
  while (decoder.hasKey()) e = decoder.next().event;
  return e;
}

TEST(TerminalKeys, CapabilitiesBecomeKeys) {
  // Sequences of an imagined terminal that no other reading would give.
  std::map<std::string, std::string> entry = {
      {"kcuu1", "\033[uu"}, {"kLFT", "\033[sl"},  {"kLFT5", "\033[cl"},
      {"kDC7", "\033[cad"}, {"kf13", "\033[f13"}, {"kf29", "\033[f29"},
      {"kf63", "\033[f63"}, {"kcbt", "\033[bt"},  {"ka1", "\033[a1"},
      {"kri", "\033[ri"}};
  auto capability = [&](const char* name) -> const char* {
    auto it = entry.find(name);
    return it == entry.end() ? nullptr : it->second.c_str();
  };
  KeyDecoder decoder;
  EXPECT_FALSE(LoadTerminalKeys(capability, &decoder));
  const std::pair<const char*, KeyEvent> cases[] = {
      {"kcuu1", KeyEvent::Key(KeyName::Up)},
      {"kLFT", KeyEvent::Key(KeyName::Left, ModShift)},
      {"kLFT5", KeyEvent::Key(KeyName::Left, ModCtrl)},
      {"kDC7", KeyEvent::Key(KeyName::Del, ModCtrl | ModAlt)},
      {"kf13", KeyEvent::Key(KeyName::Function, ModShift, 1)},
      {"kf29", KeyEvent::Key(KeyName::Function, ModCtrl, 5)},
      {"kf63", KeyEvent::Key(KeyName::Function, ModAlt | ModShift, 3)},
      {"kcbt", KeyEvent::Key(KeyName::Tab, ModShift)},
      {"ka1", KeyEvent::Key(KeyName::Home)},
      {"kri", KeyEvent::Key(KeyName::Up, ModShift)},
  };
  for (const auto& [cap, key] : cases) {
    KeyEvent got = keyFor(decoder, entry[cap]);
    EXPECT_EQ(got, key) << cap << ": " << DescribeKeyEvent(got);
  }
  // Without kmous the decoder leaves mouse reports alone; with it, reads them.
  EXPECT_EQ(keyFor(decoder, "\033[<0;1;1M").kind, KeyEvent::Kind::Sequence);
  entry["kmous"] = "\033[M";
  EXPECT_TRUE(LoadTerminalKeys(capability, &decoder));
  decoder.feed("\033[<0;1;1M");
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_TRUE(decoder.next().isMouse());
}

}  // namespace
