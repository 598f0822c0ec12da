#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files/os_services.h"

namespace testing_support {

namespace {

// $TMPDIR when set and not empty, else /tmp; never checked or created here.
std::string tempBase() {
  const char* env = std::getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

}  // namespace

TempDir::TempDir() {
  char buffer[4096];
  previous_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  const std::string base = tempBase();
  std::string templ = base + "/tarveno-test-XXXXXX";
  if (!mkdtemp(templ.data()))
    throw std::runtime_error("TempDir: cannot make a directory in " + base + ": " +
                             std::strerror(errno));
  if (chdir(templ.c_str()) != 0) {
    const int error = errno;
    rmdir(templ.c_str());  // empty: only what was just made
    throw std::runtime_error("TempDir: cannot enter " + templ + ": " + std::strerror(error));
  }
  path_ = templ;
  platform::ChangeDir(platform::HostToDos(path_));
}

TempDir::~TempDir() {
  // Only ever a directory this object made.
  if (path_.find("/tarveno-test-") == std::string::npos) return;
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

void TempDir::openToOthers() const { chmod(path_.c_str(), 0777); }

}  // namespace testing_support
