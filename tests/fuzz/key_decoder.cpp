// The key decoder, fed any bytes the terminal may send, in any pieces:
// every key it gives is a mouse event, a PC key with a code (a PC key's
// code 0 means "an extended code follows" and would be misread), or a key
// for a program only that carries its event, whether a paste is taken
// character by character or whole; once input pauses no escape sequence
// stays open, and after a quiet second no paste either.
//
// The input is a list of steps, each a tag byte and its operands:
//   tag % 4 == 0  bytes from the terminal: a length byte, then the bytes
//                 (tag bit 7: the keys taken whole, as a program takes them)
//   tag % 4 == 1  a pause (idle); tag bit 7: a pause past the paste's quiet
//   tag % 4 == 2  a reset, or (tag bit 7) mouse reports read from here on,
//                 or (tag bit 6) the paste of a program that ended dropped
//   tag % 4 == 3  a key string of the terminal: a length byte, the bytes
//                 after its Esc, and the key (a name and modifiers byte)
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace {

struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  int byte() { return at < size ? data[at++] : 0; }
  std::string bytes(int n) {
    std::string s;
    for (int i = 0; i < n && !done(); ++i) s += static_cast<char>(byte());
    return s;
  }
};

void takeKeys(platform::KeyDecoder& decoder, bool whole = false) {
  while (decoder.hasKey()) {
    platform::Key key = whole ? decoder.nextWhole() : decoder.next();
    if (key.isMouse()) continue;
    if (key.pc) FUZZ_CHECK(key.code != 0);
    else FUZZ_CHECK(key.event.kind != platform::KeyEvent::Kind::None);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  Input in{data, size};
  long long now = 0;
  while (!in.done()) {
    int tag = in.byte();
    switch (tag % 4) {
      case 0:
        decoder.feed(in.bytes(in.byte()), now += 10);
        takeKeys(decoder, tag & 0x80);
        break;
      case 1:
        if (tag & 0x80) now += platform::KeyDecoder::PasteQuietMs;
        decoder.idle(now);
        takeKeys(decoder);
        FUZZ_CHECK(!decoder.midSequence());
        if (tag & 0x80) FUZZ_CHECK(decoder.pasteDeadline() < 0);
        break;
      case 2:
        if (tag & 0x80) {
          decoder.readMouse(true);
        } else if (tag & 0x40) {
          decoder.dropPaste();
          takeKeys(decoder);
        } else {
          decoder.reset();
          FUZZ_CHECK(!decoder.hasKey() && !decoder.midSequence());
        }
        break;
      case 3: {
        std::string seq = "\033" + in.bytes(in.byte() % 8);
        int name = in.byte();
        auto key = platform::KeyEvent::Key(
            static_cast<platform::KeyName>(name % 16), static_cast<uint8_t>(in.byte() & 7),
            static_cast<uint8_t>(name / 16 % 12 + 1));
        decoder.addKeyString(seq, key);
        break;
      }
    }
  }
  return 0;
}
