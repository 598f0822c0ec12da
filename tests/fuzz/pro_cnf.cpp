// pro.cnf: whatever the file holds, reading it gives fifteen values of at
// most 255 characters without a line feed, and saving and reading them
// again gives the same fifteen values.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shell/program_entries.h"

namespace {

fuzz::Values values() {
  fuzz::Values v;
  for (const shell::ProgramEntry& e : shell::programEntries) {
    v.push_back(e.menuName.str());
    v.push_back(e.programPath.str());
    v.push_back(e.commandLine.str());
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CheckReadWriteRead(
      shell::ProgramEntriesFile, data, size, [] { shell::readProgramEntries(); },
      shell::writeProgramEntries, values, fuzz::LineValues);
  return 0;
}
