// The key tables against a terminal library that is only a table: which
// sequences are bound, which keep the meaning the entry gives them, and
// which are left out.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/terminal/keyboard.h"

namespace {
using namespace platform;

// A terminfo entry: its strings, and the sequences bound to key codes.
class FakeHost : public KeyBindingHost {
 public:
  std::map<std::string, std::string> strings;
  std::map<std::string, int> bound;

  const char* capability(const char* name) override {
    auto it = strings.find(name);
    return it == strings.end() ? nullptr : it->second.c_str();
  }
  int keyDefined(const char* seq) override {
    std::string s(seq);
    auto it = bound.find(s);
    if (it != bound.end()) return it->second;
    for (const auto& [other, code] : bound)
      if (other.size() > s.size() && other.compare(0, s.size(), s) == 0) return -1;
    return 0;
  }
  bool defineKey(const char* seq, int code) override {
    bound[seq] = code;
    return true;
  }
};

// The PC key the decoder makes of one key code.
Key keyFor(KeyDecoder& decoder, int code) {
  decoder.feed(TerminalInput{true, code});
  decoder.idle();
  return decoder.hasKey() ? decoder.next() : Key{false, 0};
}

TEST(TerminalKeys, EntryKeysKeepTheirMeaningAndOthersAreBoundOnce) {
  FakeHost host;
  // kLFT5 as the entry names it, on an extended code of its own.
  host.strings["kLFT5"] = "\033[1;5D";
  host.bound["\033[1;5D"] = 0x220;
  // The entry's own Up (KEY_UP) for the sequence of the other cursor mode.
  host.bound["\033OA"] = 0403;
  // A longer key of the entry starting with ESC [ 1 ~: that one stays out.
  host.bound["\033[1~x"] = 0x221;
  KeyDecoder decoder;
  BindTerminalKeys(host, &decoder);

  EXPECT_EQ(keyFor(decoder, 0x220).code, keys::CtrlLeft);
  EXPECT_EQ(host.bound["\033OA"], 0403);  // not bound over
  EXPECT_EQ(keyFor(decoder, 0403).code, keys::Up);
  EXPECT_EQ(host.bound.count("\033[1~"), 0u);

  struct Case {
    const char* seq;
    uint8_t code;
  } cases[] = {{"\033[1;5C", keys::CtrlRight}, {"\033Od", keys::CtrlLeft},
               {"\033[5;5~", keys::CtrlPgUp},  {"\033[B", keys::Down},
               {"\033OH", keys::Home},         {"\033[8~", keys::End}};
  for (auto c : cases) {
    ASSERT_TRUE(host.bound.count(c.seq)) << c.seq + 1;
    int code = host.bound[c.seq];
    EXPECT_GE(code, PrivateKeyBase) << c.seq + 1;
    Key k = keyFor(decoder, code);
    EXPECT_TRUE(k.extended && k.code == c.code) << c.seq + 1;
  }
}

TEST(TerminalKeys, MousePrefixesOnlyWhereTheEntryHasAMouse) {
  FakeHost host;
  EXPECT_TRUE(BindMousePrefixes(host).empty());
  EXPECT_TRUE(host.bound.empty());

  host.strings["kmous"] = "\033[M";
  host.bound["\033[M"] = 0631;  // KEY_MOUSE
  auto prefixes = BindMousePrefixes(host);
  ASSERT_EQ(prefixes.size(), 2u);
  EXPECT_EQ(prefixes[0], std::make_pair(PrivateMouseBase, MouseFormat::Sgr));
  EXPECT_EQ(prefixes[1], std::make_pair(0631, MouseFormat::X10));
}

}  // namespace
