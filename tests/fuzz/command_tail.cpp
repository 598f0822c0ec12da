// The command-tail splitter (process.h gives the rule). What holds for any
// tail, the invariants checked here:
//   1. Blanks outside quotes only separate. A double quote is a quoting one
//      (it switches quoting on or off) unless an odd number of backslashes
//      stands right before it; a blank (space, tab) outside quotes is a
//      separator. Replacing each run of separators by one space, and
//      dropping the runs at both ends, splits into the same words; and
//      there is one word for each stretch of the tail between such runs (a
//      stretch of only quotes is one empty word).
//   2. Every word can be written back: the words that are not empty, each
//      written by QuoteTailWord and joined with spaces, split into the same
//      words; and any text at all, written by QuoteTailWord, splits into
//      exactly that text (or nothing, when it is empty).
//   3. The arguments a program gets are the words in their order, one
//      each. A word of ASCII bytes only is passed as it is, except that one
//      naming a path on drive C ("C:" and a backslash or a slash, then
//      more) is its host path: the word past "C:" with each backslash a
//      slash. (Other words have their names turned into host bytes by
//      HostArgument, whose own tests cover that.)
//   4. A tail splits as its first word and the rest: FirstTailWord gives
//      the first word (empty when there is none), and the text it leaves
//      splits into the words after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/programs/command_tail.h"
#include "platform/programs/process.h"

namespace {

using Words = std::vector<std::string>;

struct Collapsed {
  std::string tail;
  std::size_t stretches = 0;
};

Collapsed collapse(std::string_view tail) {
  Collapsed out;
  bool quoted = false;
  bool inStretch = false;
  std::size_t backslashes = 0;  // just before this character
  for (char c : tail) {
    if (!quoted && platform::IsTailBlank(c)) {
      inStretch = false;
      backslashes = 0;
      continue;
    }
    if (!inStretch) {
      if (out.stretches++ > 0) out.tail += ' ';
      inStretch = true;
    }
    if (c == '"' && backslashes % 2 == 0) quoted = !quoted;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out.tail += c;
  }
  return out;
}

std::string hostPath(const std::string& word) {
  const bool driveC = word.size() >= 3 && (word[0] == 'C' || word[0] == 'c') && word[1] == ':' &&
                      (word[2] == '\\' || word[2] == '/');
  if (!driveC) return word;
  std::string host = word.substr(2);
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const Words words = platform::SplitTailWords(tail);

  const Collapsed collapsed = collapse(tail);
  FUZZ_CHECK(words.size() == collapsed.stretches);
  FUZZ_CHECK(platform::SplitTailWords(collapsed.tail) == words);

  std::string written;
  Words nonEmpty;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    written += (written.empty() ? "" : " ") + platform::QuoteTailWord(word);
    nonEmpty.push_back(word);
  }
  FUZZ_CHECK(platform::SplitTailWords(written) == nonEmpty);
  const Words itself = platform::SplitTailWords(platform::QuoteTailWord(tail));
  FUZZ_CHECK(tail.empty() ? itself.empty() : itself == Words{std::string(tail)});

  std::string_view rest;
  const std::string first = platform::FirstTailWord(tail, &rest);
  FUZZ_CHECK(first == (words.empty() ? std::string() : words.front()));
  FUZZ_CHECK(platform::SplitTailWords(rest) == (words.empty() ? Words{} : Words(words.begin() + 1, words.end())));

  const Words arguments = platform::SplitCommandTail(tail);
  FUZZ_CHECK(arguments.size() == words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool ascii = std::all_of(word.begin(), word.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    FUZZ_CHECK(arguments[i] == (ascii ? hostPath(word) : platform::HostArgument(word)));
  }
  return 0;
}
