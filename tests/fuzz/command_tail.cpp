// The command-tail splitter. A double quote switches quoting on or off and
// is dropped; a blank (space or tab) outside quotes separates words; every
// other character, a quoted blank included, belongs to a word. So, for any
// tail:
//   1. the words joined with one space are the tail with each run of
//      unquoted blanks made one space (none at either end) and then its
//      quotes removed; and there is one word for each stretch of the tail
//      between such runs (a stretch of only quotes is an empty word);
//   2. no word holds a quote, so each word put in quotes and the results
//      joined with a space split back into the same words;
//   3. the arguments a program gets are the same words, except that a word
//      naming a path on drive C ("C:\" or "c:/" and more) is its host path:
//      the word past "C:" with every backslash a slash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/command_tail.h"
#include "platform/process.h"

namespace {

struct Normalised {
  std::string text;
  std::size_t stretches = 0;
};

Normalised normalise(std::string_view tail) {
  Normalised out;
  bool quoted = false;
  bool inStretch = false;
  for (char c : tail) {
    bool separator = !quoted && platform::IsTailBlank(c);
    if (separator) {
      inStretch = false;
      continue;
    }
    if (!inStretch) {
      if (out.stretches++ > 0) out.text += ' ';
      inStretch = true;
    }
    if (c == '"') {
      quoted = !quoted;
    } else {
      out.text += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = platform::SplitTailWords(tail);

  const Normalised expected = normalise(tail);
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
  FUZZ_CHECK(words.size() == expected.stretches);
  FUZZ_CHECK(joined == expected.text);

  std::string requoted;
  for (const std::string& word : words) {
    FUZZ_CHECK(word.find('"') == std::string::npos);
    requoted += (requoted.empty() ? "\"" : " \"") + word + "\"";
  }
  FUZZ_CHECK(platform::SplitTailWords(requoted) == words);

  const std::vector<std::string> arguments = platform::SplitCommandTail(tail);
  FUZZ_CHECK(arguments.size() == words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool driveC = word.size() >= 3 && (word[0] == 'C' || word[0] == 'c') && word[1] == ':' &&
                        (word[2] == '\\' || word[2] == '/');
    std::string host = word;
    if (driveC) {
      host.erase(0, 2);
      for (char& c : host)
        if (c == '\\') c = '/';
    }
    FUZZ_CHECK(arguments[i] == host);
  }
  return 0;
}
