// The key decoder, fed what ncurses may report for any bytes the terminal
// sends: no key comes out with code 0 (a PC key's code 0 means "an extended
// code follows" and would be misread), one event gives at most two keys (an
// Esc and the key after it), and once input pauses no sequence stays open.
//
// The input is a list of steps, each a tag byte and its operands:
//   tag % 4 == 0  a character: one byte, or (tag bit 7) three bytes of a
//                 code point up to 0x10FFFF and beyond
//   tag % 4 == 1  a key code: two bytes
//   tag % 4 == 2  a pause (idle), or (tag bit 7) a reset
//   tag % 4 == 3  a terminal-specific key bound to a PC code: two bytes of
//                 key code, one byte of PC code (never 0, as the program
//                 binds only real PC codes)
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace {

struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  int byte() { return at < size ? data[at++] : 0; }
  int bytes(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) value = value << 8 | byte();
    return value;
  }
};

void takeKeys(platform::KeyDecoder& decoder, std::size_t most) {
  std::size_t got = 0;
  while (decoder.hasKey()) {
    platform::Key key = decoder.next();
    FUZZ_CHECK(key.code != 0);
    ++got;
  }
  FUZZ_CHECK(got <= most);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  Input in{data, size};
  while (!in.done()) {
    int tag = in.byte();
    switch (tag % 4) {
      case 0:
        decoder.feed({false, tag & 0x80 ? in.bytes(3) : in.byte()});
        takeKeys(decoder, 2);
        break;
      case 1:
        decoder.feed({true, in.bytes(2)});
        takeKeys(decoder, 2);
        break;
      case 2:
        if (tag & 0x80) {
          decoder.reset();
          FUZZ_CHECK(!decoder.hasKey());
        } else {
          decoder.idle();
          takeKeys(decoder, 1);
        }
        FUZZ_CHECK(!decoder.midSequence());
        break;
      case 3: {
        int code = in.bytes(2);
        decoder.mapKeyCode(code, static_cast<uint8_t>(1 + in.byte() % 255));
        break;
      }
    }
  }
  return 0;
}
