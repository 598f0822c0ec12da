// A private temporary directory that a test works in: created on
// construction (mode 0700 under $TMPDIR, else /tmp), made the current
// directory, and removed (with the previous current directory restored)
// on destruction.
//
// When the directory cannot be made or entered (a full disk, a read-only
// or missing $TMPDIR) the constructor throws std::runtime_error: GoogleTest
// reports it as a failure of the test, whether the TempDir is a local or a
// fixture member, and nothing is removed. It never falls back to working
// in (and deleting) a shared directory.
//
//   testing_support::TempDir dir;
//   dir.write("a.c", "int x;\n");
//   EXPECT_EQ(dir.read("a.c"), "int x;\n");
//   dir.file("a.c")         // the host path of a name in it
//   dir.openToOthers();     // mode 0777, for a child run as nobody
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }   // host path
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Lets any user work in the directory (see unprivileged_child.h).
  void openToOthers() const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace testing_support
