// A file-size limit for the test's own process, so that a save can be made
// to fail part way: the limit binds every user, root included, where
// permission bits do not. While it holds, SIGXFSZ is ignored and a write
// past the limit fails with EFBIG. The old limit and handler come back
// when the object goes.
//
//   {
//     testing_support::FileSizeLimit limit(16);
//     ASSERT_TRUE(limit.active());
//     ... a save of more than 16 bytes fails ...
//   }
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct rlimit tight = saved_;
    tight.rlim_cur = bytes;
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    active_ = setrlimit(RLIMIT_FSIZE, &tight) == 0;
  }
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return active_; }

 private:
  struct rlimit saved_ {};
  sighandler_t previousHandler_ = SIG_DFL;
  bool active_ = false;
};

}  // namespace testing_support
