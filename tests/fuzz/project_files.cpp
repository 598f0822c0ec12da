// The recogniser of a project's files: whatever main.c and package.json
// hold (the input up to its first NUL byte and the rest; Cargo.toml and
// CMakeLists.txt hold the rest too), it reads at most 64 KB of each,
// proposes main.c or nothing, at most five include files that are files
// inside the directory, at most five program entries and switch texts
// that fit their 15 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/project/project_recogniser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::EnterWorkDirectory();
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t source = nul ? static_cast<std::size_t>(nul - data) : size;
  fuzz::WriteInput("main.c", data, source);
  fuzz::WriteInput("package.json", data + source, size - source);
  fuzz::WriteInput("Cargo.toml", data + source, size - source);
  fuzz::WriteInput("CMakeLists.txt", data + source, size - source);
  fuzz::WriteInput("main.h", data, 0);

  const platform::ProjectProposal p = platform::RecogniseProject();
  FUZZ_CHECK(p.mainFile.empty() || p.mainFile == "main.c");
  FUZZ_CHECK(p.includeFiles.size() <= 5);
  for (const std::string& include : p.includeFiles) {
    FUZZ_CHECK(std::filesystem::is_regular_file(include));
    const std::filesystem::path path(include);
    FUZZ_CHECK(path.is_relative());
    for (const auto& part : path) FUZZ_CHECK(part != "..");
  }
  FUZZ_CHECK(p.entries.size() <= 5);
  for (const platform::ProposedSwitch& proposed : p.switches) FUZZ_CHECK(proposed.switchText.size() <= 15);
  // main.c is the one source: it is the main file exactly when what is
  // read of it defines main.
  const std::size_t read = source < platform::RecogniserReadLimit ? source : platform::RecogniserReadLimit;
  FUZZ_CHECK(p.mainFile.empty() != platform::DefinesMain({reinterpret_cast<const char*>(data), read}));
  return 0;
}
