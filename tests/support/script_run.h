// Running code under test on the headless key script until it ends.
#pragma once

#include <functional>

#include "platform/terminal/headless.h"

namespace testing_support {

// Runs the code; false when it read more keys than the script held (it was
// still waiting for a key when the script ran out), true when it returned.
inline bool RunUntilScriptEnds(const std::function<void()>& code) {
  try {
    code();
    return true;
  } catch (const platform::ScriptExhausted&) {
    return false;
  }
}

}  // namespace testing_support
