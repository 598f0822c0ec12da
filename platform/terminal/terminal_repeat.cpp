#include "platform/terminal/terminal_repeat.h"

#include <string_view>

namespace platform {
namespace {

// Terminals known to repeat right, by the start of their XTVERSION text.
// tmux 3.3 repeats a character of one byte but drops the repeat of a UTF-8
// one, and repeats the line-drawing set's bytes as the letters they stand
// for (the output never repeats those).
struct Known {
  std::string_view version;
  RepeatTrust trust;
};
constexpr Known KnownTerminals[] = {
    {"XTerm(", RepeatTrust::Any},
    {"tmux ", RepeatTrust::Ascii},
};

}  // namespace

RepeatTrust RepeatTrustFor(const TerminalAnswers& answers) {
  for (const Known& k : KnownTerminals)
    if (std::string_view(answers.version).starts_with(k.version)) return k.trust;
  return RepeatTrust::None;
}

}  // namespace platform
