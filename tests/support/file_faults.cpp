/*
 * Injects failures into file operations by swapping the function table platform::fileCalls while a
 * FileFaults object lives. Each replacement classifies its call, records it through next and
 * learns whether this one is to fail; if not, it goes on to the host function. arm picks the call
 * by its position in the sequence, so a test can record a run once and then repeat it with the
 * fault at each position in turn.
 */
#include "file_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/files/file_calls.h"

namespace testing_support {

namespace {
// The replacements are plain functions without an object, so they find their state here; it is set
// exactly as long as the table is swapped.
FileFaults* active = nullptr;
}  // namespace

const char* CallName(Call call) {
  switch (call) {
    case Call::Open: return "open";
    case Call::OpenDirectory: return "open(dir)";
    case Call::Read: return "read";
    case Call::Write: return "write";
    case Call::Fsync: return "fsync";
    case Call::SyncDirectory: return "fsync(dir)";
    case Call::Fchmod: return "fchmod";
    case Call::Ftruncate: return "ftruncate";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
    case Call::Unlink: return "unlink";
  }
  return "?";
}

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::None: return "none";
    case Fault::Error: return "error";
    case Fault::Interrupt: return "EINTR";
    case Fault::ShortWrite: return "short write";
    case Fault::Unsupported: return "EINVAL";
  }
  return "?";
}

// Says whether a fault makes sense for a kind of call: any call can fail or be interrupted, but
// only a write can be short and only the two syncs can be unsupported.
bool FaultApplies(Fault fault, Call call) {
  switch (fault) {
    case Fault::None: return false;
    case Fault::Error:
    case Fault::Interrupt: return true;
    case Fault::ShortWrite: return call == Call::Write;
    case Fault::Unsupported: return call == Call::Fsync || call == Call::SyncDirectory;
  }
  return false;
}

int ErrorFor(Call call) { return call == Call::Write ? ENOSPC : EIO; }

// The functions put into platform::fileCalls. Each records its call and
// asks whether this one gets the fault.
struct FaultingCalls {
  static const platform::FileCalls& host() { return platform::hostFileCalls; }

  // The fault for this call, or None.
  static Fault next(Call call) {
    FileFaults& f = *active;
    // Recorded before the decision, so that the size below is this call's own number, counted from
    // 1.
    f.calls_.push_back(call);
    // A sticky fault returns as a plain Error on later calls of the same kind, even if it began as
    // an interrupt or a short write.
    if (f.injected_ && f.sticky_ && call == f.injectedCall_) return Fault::Error;
    // With nth 3 and ShortWrite, the third call is hit only if it is a write; if it is a close,
    // nothing is injected in this run, as the count never comes back to 3. An nth of 0 matches no
    // call and only records.
    if (static_cast<int>(f.calls_.size()) != f.nth_ || !FaultApplies(f.fault_, call))
      return Fault::None;
    f.injected_ = true;
    f.injectedCall_ = call;
    return f.fault_;
  }
  static int fail(int error) {
    errno = error;
    return -1;
  }

  static int open(const char* path, int flags, mode_t mode) {
    // Opening a directory is a kind of its own, so a sticky fault on it leaves ordinary opens
    // alone.
    const Call call = flags & O_DIRECTORY ? Call::OpenDirectory : Call::Open;
    switch (next(call)) {
      case Fault::Error: return fail(ErrorFor(call));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().open(path, flags, mode);
    }
  }
  static ssize_t read(int fd, void* buffer, size_t size) {
    switch (next(Call::Read)) {
      case Fault::Error: return fail(ErrorFor(Call::Read));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().read(fd, buffer, size);
    }
  }
  static ssize_t write(int fd, const void* data, size_t size) {
    switch (next(Call::Write)) {
      case Fault::Error: return fail(ErrorFor(Call::Write));
      case Fault::Interrupt: return fail(EINTR);
      // Really writes the first half, so the file holds what the result claims: 10 bytes give 5. A
      // single byte goes whole, since half of it would be 0.
      case Fault::ShortWrite: return host().write(fd, data, size > 1 ? size / 2 : size);
      default: return host().write(fd, data, size);
    }
  }
  static int fsync(int fd) {
    struct stat st;
    // The descriptor alone does not tell a directory from a file, so fstat is asked directly,
    // outside the table, and is not recorded. If it fails, the call counts as a file's fsync.
    const Call call = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? Call::SyncDirectory : Call::Fsync;
    switch (next(call)) {
      case Fault::Error: return fail(ErrorFor(call));
      case Fault::Interrupt: return fail(EINTR);
      case Fault::Unsupported: return fail(EINVAL);
      default: return host().fsync(fd);
    }
  }
  static int fchmod(int fd, mode_t mode) {
    switch (next(Call::Fchmod)) {
      case Fault::Error: return fail(ErrorFor(Call::Fchmod));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().fchmod(fd, mode);
    }
  }
  static int ftruncate(int fd, off_t size) {
    switch (next(Call::Ftruncate)) {
      case Fault::Error: return fail(ErrorFor(Call::Ftruncate));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().ftruncate(fd, size);
    }
  }
  static int close(int fd) {
    const Fault fault = next(Call::Close);
    // Closing for real even under a fault keeps descriptors from leaking through the test; a
    // caller that closes again after the error would hit a number no longer its own.
    const int result = host().close(fd);  // the descriptor goes whatever close says
    switch (fault) {
      case Fault::Error: return fail(ErrorFor(Call::Close));
      case Fault::Interrupt: return fail(EINTR);
      default: return result;
    }
  }
  static int rename(const char* from, const char* to) {
    switch (next(Call::Rename)) {
      case Fault::Error: return fail(ErrorFor(Call::Rename));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().rename(from, to);
    }
  }
  static int unlink(const char* path) {
    switch (next(Call::Unlink)) {
      case Fault::Error: return fail(ErrorFor(Call::Unlink));
      case Fault::Interrupt: return fail(EINTR);
      default: return host().unlink(path);
    }
  }
};

FileFaults::FileFaults() {
  // Thrown before anything is changed; the destructor does not run for an object whose constructor
  // threw, so the first one stays in force.
  if (active) throw std::logic_error("FileFaults: one at a time");
  active = this;
  // Filled by position: fsync and close have the same signature, so swapping them would still
  // compile.
  platform::fileCalls = {FaultingCalls::open,   FaultingCalls::read,      FaultingCalls::write,
                         FaultingCalls::fsync,  FaultingCalls::fchmod,    FaultingCalls::ftruncate,
                         FaultingCalls::close,  FaultingCalls::rename,    FaultingCalls::unlink};
}

FileFaults::~FileFaults() {
  // The table goes back before active is cleared, since next dereferences active without a check.
  platform::fileCalls = platform::hostFileCalls;
  active = nullptr;
}

// Starts a new count and drops the earlier record, so calls are numbered from 1 again and a sticky
// fault already under way ends. injectedCall_ may stay stale, as it is read only once injected_ is
// set.
void FileFaults::arm(int nth, Fault fault, bool sticky) {
  calls_.clear();
  nth_ = nth;
  fault_ = fault;
  sticky_ = sticky;
  injected_ = false;
}

}  // namespace testing_support
