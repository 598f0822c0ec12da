#include "platform/programs/command_tail.h"

#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "platform/files/os_services_internal.h"
#include "platform/programs/process.h"

namespace platform {
namespace {

bool isDriveCPath(std::string_view arg) {
  return arg.size() >= 3 && SameIgnoringCase(arg[0], 'C') && arg[1] == ':' &&
         (arg[2] == '\\' || arg[2] == '/');
}

// One word from `i` on (blanks before it passed over); `i` ends after it.
// False when only blanks are left.
bool nextWord(std::string_view tail, std::size_t& i, std::string& word) {
  while (i < tail.size() && IsTailBlank(tail[i])) ++i;
  if (i >= tail.size()) return false;
  word.clear();
  bool quoted = false;
  while (i < tail.size()) {
    char c = tail[i];
    if (c == '\\') {
      size_t run = 0;
      while (i < tail.size() && tail[i] == '\\') ++run, ++i;
      if (i < tail.size() && tail[i] == '"') {
        word.append(run / 2, '\\');
        if (run % 2 == 1) {
          word += '"';
          ++i;
        }
        // An even run leaves the quote for the next round: it toggles.
      } else {
        word.append(run, '\\');
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (IsTailBlank(c) && !quoted) {
      break;
    } else {
      word += c;
    }
    ++i;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitTailWords(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  std::string word;
  while (nextWord(tail, i, word)) words.push_back(word);
  return words;
}

std::string FirstTailWord(std::string_view tail, std::string_view* rest) {
  std::size_t i = 0;
  std::string word;
  nextWord(tail, i, word);
  if (rest) *rest = tail.substr(i);
  return word;
}

std::string QuoteTailWord(std::string_view name) {
  if (name.find_first_of(" \t\"") == std::string_view::npos) return std::string(name);
  std::string word = "\"";
  size_t run = 0;  // backslashes just copied
  for (char c : name) {
    if (c == '"') {
      // The backslashes before a quote are doubled and the quote escaped.
      word.append(run + 1, '\\');
      run = 0;
    } else {
      run = c == '\\' ? run + 1 : 0;
    }
    word += c;
  }
  // The closing quote follows the name's own trailing backslashes.
  word.append(run, '\\');
  word += '"';
  return word;
}

std::string FileNameWord(std::string_view name) {
  if (!name.empty() && name[0] == '-') return QuoteTailWord(FExpand(name));
  return QuoteTailWord(name);
}

std::string HostArgument(std::string word) {
  return isDriveCPath(word) ? DosToHost(word) : HostTextOf(word, false);
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> args = SplitTailWords(tail);
  for (std::string& arg : args) arg = HostArgument(std::move(arg));
  return args;
}

}  // namespace platform
