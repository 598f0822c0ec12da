/*
 * Cuts a command tail into words at unquoted blanks, then rewrites each for the host, with
 * absolute drive C paths converted apart from other text.
 */
#include "platform/command_tail.h"

#include "platform/cp437.h"
#include "platform/os_services.h"
#include "platform/os_services_internal.h"
#include "platform/process.h"

namespace platform {
namespace {

// The slash is required: c:/x passes, while C:x and a bare C: do not.
bool isDriveCPath(std::string_view arg) {
  return arg.size() >= 3 && SameIgnoringCase(arg[0], 'C') && arg[1] == ':' &&
         (arg[2] == '\\' || arg[2] == '/');
}

}  // namespace

std::vector<std::string> SplitTailWords(std::string_view tail) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && IsTailBlank(tail[i])) ++i;
    if (i >= tail.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < tail.size(); ++i) {
      char c = tail[i];
      if (c == '"') {
        // Quotes are dropped but join text: a"b c"d gives ab cd. An unclosed one runs to the end.
        quoted = !quoted;
      } else if (IsTailBlank(c) && !quoted) {
        break;
      } else {
        word += c;
      }
    }
    // Pushed even when empty, so "" still counts as an argument.
    words.push_back(std::move(word));
  }
  return words;
}

std::string HostArgument(std::string word) {
  // Only the word's start is tested, so /o:C:\x is not converted as a path.
  return isDriveCPath(word) ? DosToHost(word) : HostTextOf(word, false);
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> args = SplitTailWords(tail);
  for (std::string& arg : args) arg = HostArgument(std::move(arg));
  return args;
}

}  // namespace platform
