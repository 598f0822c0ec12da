// The screen of a started program, fed any output in pieces of any size,
// with resizes of the terminal between them: the column-mode scanner and
// the plain-text skipping never read or write outside their buffers, and
// after each copy the image and the terminal have one size with the cursor
// on the image. The output is captured, as every run's is (its lines within
// their bounds, as valid UTF-8), unless the first size byte is odd.
//
// The input: two bytes of the first size (rows 1-64, columns 1-255), then
// steps, each a tag byte and its operands:
//   tag % 4 == 0  output: a length byte and that many bytes
//   tag % 4 == 1  a resize: two bytes of the new size
//   tag % 4 == 2  a copy into the image
//   tag % 4 == 3  a key (one byte) typed for the program
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/programs/child_screen.h"
#include "platform/programs/process.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "platform/text/utf8.h"

namespace {

void checkCopy(platform::ChildScreen& screen) {
  screen.followImageSize();
  screen.copyToImage();
  FUZZ_CHECK(screen.rows() == platform::ScreenHeight());
  FUZZ_CHECK(screen.columns() == platform::ScreenWidth());
  FUZZ_CHECK(platform::WhereX() >= 1 && platform::WhereX() <= platform::ScreenWidth());
  FUZZ_CHECK(platform::WhereY() >= 1 && platform::WhereY() <= platform::ScreenHeight());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto& backend = platform::UseHeadless();
  backend.setTerminalSize(1 + data[0] % 64, 1 + data[1] % 255);
  platform::BeginToolScreen();
  std::string input;
  input.reserve(4096);
  {
    platform::ChildScreen screen(&input);
    if (!screen.open()) return 0;
    platform::RunCapture capture;
    if (data[0] % 2 == 0) screen.startCapture(&capture);
    std::size_t at = 2;
    while (at < size) {
      const uint8_t tag = data[at++];
      switch (tag % 4) {
        case 0: {
          std::size_t length = at < size ? data[at++] : 0;
          if (length > size - at) length = size - at;
          screen.write(reinterpret_cast<const char*>(data + at), length);
          at += length;
          break;
        }
        case 1: {
          int rows = 1 + (at < size ? data[at++] : 0) % 64;
          int columns = 1 + (at < size ? data[at++] : 0) % 255;
          backend.setTerminalSize(rows, columns);
          platform::TerminalResized();
          break;
        }
        case 2:
          checkCopy(screen);
          break;
        default:
          screen.key(platform::Key{false, at < size ? data[at++] : uint8_t(' ')});
          break;
      }
    }
    checkCopy(screen);
    screen.finishCapture();
    FUZZ_CHECK(capture.lines.size() <= platform::RunCapture::LineLimit);
    std::size_t bytes = 0;
    for (const std::string& line : capture.lines) {
      FUZZ_CHECK(line.size() <= platform::RunCapture::TextBytes);
      FUZZ_CHECK(platform::IsValidUtf8(line));
      bytes += line.size();
    }
    FUZZ_CHECK(bytes == capture.textBytes);
  }
  platform::EndToolScreen();
  return 0;
}
