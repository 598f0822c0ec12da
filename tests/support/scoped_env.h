// Environment variables set for one test and put back afterwards, so that
// no test sees the developer's own PATH, SHELL, EDITOR or VISUAL.
//
//   testing_support::ScopedEnv env({{"PATH", dir.file("bin")}, {"EDITOR", std::nullopt}});
//   // std::nullopt removes a variable for the test's time
#pragma once

#include <stdlib.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ScopedEnv {
 public:
  using Setting = std::pair<std::string, std::optional<std::string>>;
  explicit ScopedEnv(std::initializer_list<Setting> settings = {}) {
    for (const Setting& s : settings) set(s.first, s.second);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
  }

  // Only the tools of one directory: PATH is that directory, and none of
  // SHELL, VISUAL and EDITOR is set.
  void toolsOnlyIn(const std::string& path) {
    set("PATH", path);
    for (const char* name : {"SHELL", "VISUAL", "EDITOR"}) set(name, std::nullopt);
  }

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::vector<Setting> saved_;
};

}  // namespace testing_support
