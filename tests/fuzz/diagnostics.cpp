// The recogniser of a run's messages (diagnostics.h) on any output a
// program can write. What holds for any lines, the invariants checked here:
//   1. Every entry that names a file names one that exists, by its full
//      DOS path, and shows a name; an entry without a file shows none.
//   2. Line and column numbers are never negative, and a column comes
//      only with a line.
//   3. No line gives more than one entry.
//   4. A built-in one-line form matches a line only with a file name of 1
//      to 4096 bytes and a message that are parts of the line.
//   5. A column turned from one unit into another on any line is a column
//      (1 or more), and a column at a character's start comes back the
//      same from a unit that counts it as wide.
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/files/os_services.h"
#include "platform/text/columns.h"
#include "toolkit/messages/diagnostics.h"
#include "toolkit/messages/message_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::EnterWorkDirectory();
  static bool files = [] {
    mkdir("sub", 0700);
    mkdir("node_modules", 0700);
    mkdir("tests", 0700);
    for (const char* name : {"a.c", "sub/b.c", "Makefile", "x.py", "tests/t.rs", "t.js", "node_modules/m.js"}) {
      std::FILE* f = std::fopen(name, "w");
      if (f) std::fclose(f);
    }
    return true;
  }();
  (void)files;
  std::deque<std::string> lines;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    const std::string_view whole(line);
    auto inside = [&](std::string_view part) {
      return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
    };
    for (const toolkit::MessageForm& form : toolkit::BuiltInMessageForms()) {
      const auto m = toolkit::MatchMessageForm(form, line);
      if (!m) continue;
      FUZZ_CHECK(!m->file.empty() && m->file.size() <= 4096);
      FUZZ_CHECK(inside(m->file) && inside(m->message) && inside(m->beforeFile));
    }
  }
  using Unit = platform::ColumnUnit;
  constexpr Unit units[] = {Unit::Bytes, Unit::Characters, Unit::CharactersTab8, Unit::Utf16, Unit::Utf16Tab8,
                            Unit::Display};
  const std::string& first = lines.front();
  for (int column : {1, 2, 3, 7, 64, static_cast<int>(first.size()), static_cast<int>(first.size()) + 2})
    for (Unit from : units)
      for (Unit to : units) {
        if (column < 1) continue;
        const int converted = platform::ConvertColumn(first, column, from, to);
        FUZZ_CHECK(converted >= 1);
        // Every byte column names a character; its first byte's column in
        // a unit comes back as that first byte.
        if (from == Unit::Bytes) {
          const int start = platform::ConvertColumn(first, converted, to, Unit::Bytes);
          FUZZ_CHECK(start <= column);
          FUZZ_CHECK(platform::ConvertColumn(first, start, Unit::Bytes, to) == converted);
        }
      }
  const auto entries = toolkit::RecogniseDiagnostics(lines, platform::GetCurrentDir());
  FUZZ_CHECK(entries.size() <= lines.size());
  for (const toolkit::Diagnostic& d : entries) {
    uint8_t attr = 0;
    FUZZ_CHECK(d.file.empty() || (platform::GetFileAttr(d.file, attr) && attr != platform::AttrDirectory));
    FUZZ_CHECK(d.file.empty() == d.name.empty());
    FUZZ_CHECK(d.line >= 0 && d.column >= 0);
    FUZZ_CHECK(d.column == 0 || d.line > 0);
  }
  return 0;
}
