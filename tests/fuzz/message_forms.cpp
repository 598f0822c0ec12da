// The user's message forms: whatever tarveno.forms holds (the input up to
// its first NUL byte), and the output lines after it recognised with the
// forms it gives. What holds for any input:
//   1. A problem names the forms file and one of its lines, and says why.
//   2. Each line gives a form or a problem or is a comment: never both.
//   3. A form matches a line only with a file name of 1 to 4096 bytes and
//      a message that are parts of the line, and numbers never negative.
//   4. The recogniser's entries name files that exist, one line at most
//      one entry, as without the user's forms.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/files/os_services.h"
#include "toolkit/messages/message_forms.h"

namespace {

bool inside(std::string_view part, std::string_view line) {
  return part.empty() || (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::EnterWorkDirectory();
  static bool files = [] {
    setenv("XDG_CONFIG_HOME", "/nonexistent-tarveno-fuzz", 1);  // no user's file
    mkdir("sub", 0700);
    for (const char* name : {"a.c", "sub/b.c", "x.py"}) {
      std::FILE* f = std::fopen(name, "w");
      if (f) std::fclose(f);
    }
    return true;
  }();
  (void)files;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t formsSize = nul ? static_cast<std::size_t>(nul - data) : size;
  fuzz::WriteInput("tarveno.forms", data, formsSize);
  toolkit::LoadMessageForms();

  std::size_t fileLines = 0;
  for (std::size_t i = 0; i < formsSize; ++i) fileLines += data[i] == '\n';
  fileLines += formsSize > 0 && data[formsSize - 1] != '\n';
  const std::string file = toolkit::ProjectFormsFile();
  for (const toolkit::FormProblem& p : toolkit::messageFormProblems) {
    FUZZ_CHECK(p.file == file);
    FUZZ_CHECK(p.line >= 1 && static_cast<std::size_t>(p.line) <= fileLines);
    FUZZ_CHECK(!p.reason.empty());
  }
  FUZZ_CHECK(toolkit::userMessageForms.size() + toolkit::messageFormProblems.size() <= fileLines);

  std::deque<std::string> lines;
  const std::string_view text = nul ? std::string_view(reinterpret_cast<const char*>(nul + 1), size - formsSize - 1)
                                    : std::string_view();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    for (const toolkit::MessageForm& form : toolkit::userMessageForms) {
      const auto m = toolkit::MatchMessageForm(form, line);
      if (!m) continue;
      FUZZ_CHECK(!m->file.empty() && m->file.size() <= 4096);
      FUZZ_CHECK(inside(m->file, line) && inside(m->message, line) && inside(m->beforeFile, line));
      FUZZ_CHECK(m->line >= 0 && m->column >= 0);
    }
  }
  const auto entries = toolkit::RecogniseDiagnostics(lines, platform::GetCurrentDir());
  FUZZ_CHECK(entries.size() <= lines.size());
  for (const toolkit::Diagnostic& d : entries) {
    FUZZ_CHECK(d.file.empty() || platform::IsFile(d.file));
    FUZZ_CHECK(d.line >= 0 && d.column >= 0 && (d.column == 0 || d.line > 0));
  }
  return 0;
}
