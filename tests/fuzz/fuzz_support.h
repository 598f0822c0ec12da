// What the fuzz targets share: a check that stops the run with the failed
// condition, and a private working directory for the readers, which read
// their files from the current directory as the program does.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
//     fuzz::EnterWorkDirectory();               // once; removed at exit
//     fuzz::WriteInput("tea.cnf", data, size);  // the input as the file
//     shell::readProjectSettings();
//     FUZZ_CHECK(...);
//     return 0;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Prints where and what failed, then aborts (libFuzzer keeps the input).
[[noreturn]] void Fail(const char* file, int line, const char* condition);

// Makes a private temporary directory the current one, the program's view
// of it included; later calls do nothing. It is removed when the run ends.
// (work_directory.cpp: a target that uses it also gets an initializer that
// enters it before the first input, the command line's paths made absolute.)
void EnterWorkDirectory();

// Writes the bytes as the named file of the current directory, replacing
// what was there.
void WriteInput(const char* name, const uint8_t* data, std::size_t size);

// The values of a settings file of lines, each compared as a whole.
using Values = std::vector<std::string>;

// True when each value could be a line of a text file as the readers give
// it: at most 255 characters and no line feed.
bool LineValues(const Values& values);

// The round trip every reader of a settings file must survive: the input is
// read (the values must be well formed, see `wellFormed`), written back by
// the program's own save, and read again; both reads must give the same
// values, and the save must work.
template <class Read, class Write, class Snapshot, class WellFormed>
void CheckReadWriteRead(const char* name, const uint8_t* data, std::size_t size, Read read,
                        Write write, Snapshot snapshot, WellFormed wellFormed);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(__FILE__, __LINE__, #condition))

namespace fuzz {

template <class Read, class Write, class Snapshot, class WellFormed>
void CheckReadWriteRead(const char* name, const uint8_t* data, std::size_t size, Read read,
                        Write write, Snapshot snapshot, WellFormed wellFormed) {
  EnterWorkDirectory();
  WriteInput(name, data, size);
  read();
  const auto first = snapshot();
  FUZZ_CHECK(wellFormed(first));
  FUZZ_CHECK(write());
  read();
  FUZZ_CHECK(snapshot() == first);
}

}  // namespace fuzz
