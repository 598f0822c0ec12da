// The test support itself where a fault would cost more than a test: a
// TempDir that cannot be made fails its test and removes nothing, and an
// unprivileged child really has no rights of root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace {
using testing_support::TempDir;

std::string currentDir() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Sets TMPDIR for the scope of one check.
class TmpDirIs {
 public:
  explicit TmpDirIs(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirIs() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(TempDirTest, UnusableTempDirectoryThrowsAndRemovesNothing) {
  TempDir outer;
  outer.write("keep.txt", "data");
  std::filesystem::create_directory(outer.file("ro"));
  outer.write("ro/keep.txt", "data");
  chmod(outer.file("ro").c_str(), 0555);
  outer.openToOthers();
  const std::string here = currentDir();

  // In a child without root rights: a TempDir that fell back to a shared
  // directory could then remove no more than the child's own files there.
  testing_support::RunUnprivileged([&] {
    {
      TmpDirIs missing(outer.file("missing"));
      EXPECT_THROW(TempDir{}, std::runtime_error);
    }
    EXPECT_EQ(currentDir(), here);
    TmpDirIs readOnly(outer.file("ro"));  // binds only a user other than root
    EXPECT_THROW(TempDir{}, std::runtime_error);
    EXPECT_EQ(currentDir(), here);
  });
  EXPECT_EQ(outer.read("keep.txt"), "data");
  EXPECT_EQ(outer.read("ro/keep.txt"), "data");
  EXPECT_FALSE(std::filesystem::exists(outer.file("missing")));
  chmod(outer.file("ro").c_str(), 0755);
}

TEST(UnprivilegedChildTest, ChildHasNoRootRightsAndReportsItsFailures) {
  TempDir dir;
  dir.openToOthers();
  std::filesystem::create_directory(dir.file("ro"));
  chmod(dir.file("ro").c_str(), 0555);
  testing_support::RunUnprivileged([&] {
    EXPECT_NE(geteuid(), 0u);
    EXPECT_NE(access(dir.file("ro").c_str(), W_OK), 0);
    dir.write("made-by-child", "x");
  });
  EXPECT_TRUE(dir.exists("made-by-child"));  // the directory was open to the child
  EXPECT_EQ(testing_support::RunInChild([] { return 7; }, false), 7);
  EXPECT_EQ(testing_support::RunInChild([] { return 7; }, true), 7);
}

}  // namespace
