// The batch file editor's reader: whatever the file holds, reading it gives
// fifteen lines of at most 40 characters without a line feed. Saving them
// writes the non-empty ones, so reading the saved file gives those lines in
// their order (the empty ones after them), with nothing to warn of (no line
// too long, none past the fifteenth); and a second save writes the same
// bytes as the first.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "shell/batch_editor.h"

namespace {

constexpr const char* FileName = "t.bat";

fuzz::Values lines() {
  fuzz::Values v;
  for (int n = 1; n <= shell::BatchLineCount; ++n)
    v.push_back(shell::batchLines[static_cast<std::size_t>(n)].str());
  return v;
}

std::string fileBytes() {
  std::ifstream in(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::WriteInput(FileName, data, size);
  shell::batchFileName = FileName;
  bool tooLong = false, tooMany = false;
  FUZZ_CHECK(shell::readBatchFile(tooLong, tooMany));
  const fuzz::Values first = lines();
  FUZZ_CHECK(fuzz::LineValues(first));
  fuzz::Values kept;
  for (const std::string& line : first) {
    FUZZ_CHECK(line.size() <= static_cast<std::size_t>(shell::BatchLineLength));
    if (!line.empty()) kept.push_back(line);
  }
  kept.resize(first.size());

  FUZZ_CHECK(shell::saveBatchFile());
  const std::string saved = fileBytes();
  FUZZ_CHECK(shell::readBatchFile(tooLong, tooMany));
  FUZZ_CHECK(!tooLong && !tooMany);
  FUZZ_CHECK(lines() == kept);
  FUZZ_CHECK(shell::saveBatchFile());
  FUZZ_CHECK(fileBytes() == saved);
  return 0;
}
