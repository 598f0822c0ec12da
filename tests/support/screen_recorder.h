// A headless backend that keeps the text of the screen each time it is
// presented, that is before every key read, so a test can tell what a
// message box showed while it waited for its key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/screen.h"

namespace testing_support {

class RecordingBackend : public platform::HeadlessBackend {
 public:
  void present() override {
    HeadlessBackend::present();
    std::string text;
    for (int row = 1; row <= platform::ScreenRows; ++row) {
      for (int column = 1; column <= platform::ScreenColumns; ++column)
        text += static_cast<char>(platform::CellChar(column, row));
      text += '\n';
    }
    shots.push_back(std::move(text));
  }
  // True when some presented screen held the text.
  bool wasShown(std::string_view text) const {
    for (const std::string& shot : shots)
      if (shot.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> shots;
};

inline RecordingBackend& UseRecording() {
  auto backend = std::make_unique<RecordingBackend>();
  RecordingBackend& ref = *backend;
  platform::InstallBackend(std::move(backend));
  return ref;
}

}  // namespace testing_support
