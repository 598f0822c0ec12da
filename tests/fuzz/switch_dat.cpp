// Switch.Dat: whatever the file holds (any length, any bytes), reading it
// gives a table whose strings fit their fields, and saving and reading the
// table again gives the same descriptions, switch texts and flags.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shell/switch_table.h"

namespace {

fuzz::Values values() {
  const shell::SwitchTable& t = shell::switchTable;
  fuzz::Values v;
  for (std::size_t r = 0; r < shell::SwitchRows; ++r) {
    v.push_back(t.description[r].str());
    v.push_back(t.switchText[r].str());
    v.push_back(t.enabled[r] ? "on" : "off");
  }
  return v;
}

bool fitsTheRecord(const fuzz::Values& v) {
  for (std::size_t r = 0; r < shell::SwitchRows; ++r)
    if (v[3 * r].size() > 40 || v[3 * r + 1].size() > 15) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CheckReadWriteRead(
      shell::SwitchTableFile, data, size, [] { shell::readSwitchTable(); },
      shell::writeSwitchTable, values, fitsTheRecord);
  return 0;
}
