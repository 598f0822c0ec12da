#include "platform/terminal/terminal_locale.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The terminal side speaks UTF-8: the user's character type when it is a
// UTF-8 one, C.UTF-8 otherwise.
void chooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (utf8Locale()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) && utf8Locale()) return;
  }
}

// True, with the character type set, when the user's own locale names a
// character set other than UTF-8.
bool chooseAsciiLocale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
  if (!LocaleWantsAscii(name, installed ? nl_langinfo(CODESET) : nullptr)) return false;
  if (!installed) std::setlocale(LC_CTYPE, "C");
  return true;
}

}  // namespace

bool ChooseTerminalLocale() {
  if (chooseAsciiLocale()) return true;
  chooseUtf8Locale();
  return false;
}

bool LocaleWantsAscii(const char* localeName, const char* codeset) {
  if (!localeName || !*localeName) return false;
  if (std::strcmp(localeName, "C") == 0 || std::strcmp(localeName, "POSIX") == 0) return false;
  auto isUtf8 = [](std::string name) {
    std::string folded;
    for (char c : name)
      if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded == "utf8";
  };
  if (codeset) return !isUtf8(codeset);
  // Not installed: the name tells its character set, if it has one
  // ("de_DE.ISO-8859-1", "en_US.UTF-8@euro").
  std::string name(localeName);
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  std::string set = name.substr(dot + 1);
  set = set.substr(0, set.find('@'));
  return !isUtf8(set);
}

}  // namespace platform
