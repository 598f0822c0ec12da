#include "temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os_services.h"

namespace testing_support {

TempDir::TempDir() {
  char buffer[4096];
  previous_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  std::string templ = (std::filesystem::temp_directory_path() / "tarveno-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  path_ = made ? made : "/tmp";
  if (chdir(path_.c_str()) != 0) std::abort();
  platform::ChangeDir(platform::HostToDos(path_));
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  if (chdir(previous_.c_str()) != 0) {
    // Nothing sensible to do in a destructor; the next test sets its own.
  }
  platform::ChangeDir(platform::HostToDos(previous_));
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(file(name));
}

}  // namespace testing_support
