// colors.dat (and mono.dat, read the same way): whatever the file holds,
// saving the scheme that was read and reading it again gives the same 26
// values, whatever the scheme was before the second read (so the save wrote
// every one); and the sample panel draws with any scheme a file can give.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/terminal/headless.h"
#include "toolkit/views/color_setup.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {

fuzz::Values values() {
  fuzz::Values v;
  for (auto field : toolkit::ColorFileOrder) v.push_back(std::to_string(toolkit::colors.*field));
  return v;
}

// The first read starts from the defaults, the second from another scheme:
// a value the save left out would keep that scheme's and show.
int reads = 0;
void readScheme() {
  if (reads++ % 2 == 0) {
    toolkit::LoadDefaultColors();
  } else {
    for (auto field : toolkit::ColorFileOrder) toolkit::colors.*field = 12345;
  }
  toolkit::LoadColorFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool screenStarted = [] {
    platform::UseHeadless();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    return true;
  }();
  (void)screenStarted;
  reads = 0;
  fuzz::CheckReadWriteRead(toolkit::colorFileName.str().c_str(), data, size, readScheme,
                           toolkit::SaveColorFile, values, [](const fuzz::Values&) { return true; });
  toolkit::DrawColorSamples();
  return 0;
}
