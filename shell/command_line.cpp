/*
 * Turns the arguments into either an exit code or a set of start options. One pass over argv
 * collects the screen option and remembers the first --help or --version; a bad argument ends it
 * at once with the usage on standard error and code 2. Only when the whole pass succeeds is an
 * answer printed on standard output or *options written.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <string_view>

#ifndef TARVENO_VERSION
#error "TARVENO_VERSION comes from the build (the project's version)"
#endif

namespace shell {

namespace {

constexpr const char* Usage =
    "Usage: tarveno [--screen 80x25] [--help | --version]\n"
    "\n"
    "Tarveno is a full-screen, text-mode front end for a programmer at the\n"
    "command line: it keeps one project's file names and tool paths and starts\n"
    "the editor, compiler, linker and debugger on them from a menu bar.\n"
    "\n"
    "It works on the settings files of the current directory (tea.cnf, pro.cnf,\n"
    "Switch.Dat, colors.dat or mono.dat): start it in the project's directory.\n"
    "It needs a terminal of at least 80 columns and 25 lines, and fills the\n"
    "whole terminal; --screen 80x25 keeps it to the top-left 80x25 corner.\n"
    "\n"
    "Keys to start with: the first letter of a menu opens it (F File, E Exec,\n"
    "/ Edit, C Comp, L Link, D Debug, M Misc, \\ DOS, Q Quit); Left, Right, Up,\n"
    "Down and Enter move and choose; Esc goes back; in a dialog F3 saves and\n"
    "Esc leaves without saving; Esc on the menu bar opens the Quit menu.\n"
    "\n"
    "  --screen 80x25  keep to an 80x25 screen in any terminal\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "The manual: man tarveno\n";

// Output that cannot be written (a full disk, a closed pipe) is an error,
// not a silent success.
int finish(std::FILE* out, int code) {
  // Output to a file or pipe is buffered, so a failed write may show only at the flush; ferror
  // also catches one that failed earlier.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(stderr, "tarveno: cannot write the answer\n");
    return 1;
  }
  return code;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv, StartOptions* options) {
  if (argc < 2) return std::nullopt;
  // Filled locally and copied out at the end, so the caller's options stay untouched after an
  // error, --help or --version.
  StartOptions start;
  std::string_view answer;  // --help or --version, the first given
  // Every argument is checked first, so that a mistyped one is reported
  // even when --help stands before it.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      if (answer.empty()) answer = arg;
      continue;
    }
    if (arg == "--screen" || arg.starts_with("--screen=")) {
      std::string_view size;
      if (arg == "--screen") {
        // Takes the next argument whatever it is: "--screen --help" gives the size "--help" and is
        // rejected. As the last argument, --screen leaves size empty.
        if (i + 1 < argc) size = argv[++i];
      } else {
        // Skips the 9 characters of "--screen=": "--screen=80x25" leaves "80x25", a bare
        // "--screen=" leaves nothing.
        size = arg.substr(9);
      }
      if (size == "80x25") {
        start.fixedScreen = true;
        continue;
      }
      if (size.empty())
        std::fprintf(stderr, "tarveno: --screen needs a size (80x25)\n");
      else
        std::fprintf(stderr, "tarveno: unknown screen size '%.*s' (only 80x25)\n",
                     static_cast<int>(size.size()), size.data());
      std::fputs(Usage, stderr);
      return 2;
    }
    if (arg.starts_with("-"))
      std::fprintf(stderr, "tarveno: unknown option '%s'\n", argv[i]);
    else
      std::fprintf(stderr, "tarveno: unexpected argument '%s' (Tarveno takes no file names)\n",
                   argv[i]);
    std::fputs(Usage, stderr);
    return 2;
  }
  if (answer.empty()) {
    // A caller may pass null when it needs only the verdict.
    if (options) *options = start;
    return std::nullopt;
  }
  if (answer == "--version")
    std::fputs("tarveno " TARVENO_VERSION "\n", stdout);
  else
    std::fputs(Usage, stdout);
  return finish(stdout, 0);
}

}  // namespace shell
