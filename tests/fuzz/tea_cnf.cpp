// tea.cnf: whatever the file holds, reading it gives thirteen values of at
// most 255 characters without a line feed, and saving and reading them
// again gives the same thirteen values.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shell/project_settings.h"

namespace {

fuzz::Values values() {
  const shell::ProjectSettings& s = shell::projectSettings;
  fuzz::Values v = {s.mainFile.str(), s.executeFile.str()};
  for (const auto& include : s.includeFiles) v.push_back(include.str());
  for (const auto* f : {&s.commandPath, &s.editorPath, &s.linkerPath, &s.compilerPath,
                        &s.defaultExtension, &s.debuggerPath})
    v.push_back(f->str());
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CheckReadWriteRead(
      shell::ProjectSettingsFile, data, size, [] { shell::readProjectSettings(); },
      shell::writeProjectSettings, values, fuzz::LineValues);
  return 0;
}
