// Faults injected into the calls a save makes (platform/files/file_calls.h).
// While a FileFaults object lives, every call of the replace goes through
// it: it is recorded, and the one call chosen by arm() gets the fault
// chosen, so that a test can make the 1st, the 2nd, ... call of a save
// fail in turn and check what the save left.
//
//   testing_support::FileFaults faults;
//   faults.arm(0, Fault::None);      // a clean run: the calls recorded
//   ... save ...
//   std::vector<Call> clean = faults.calls();
//   faults.arm(3, Fault::Error);     // the third call fails (EIO; ENOSPC for a write)
//   ... save again, check ...
//   faults.injected()                // whether the third call came
//
// A failed or interrupted close still closes the descriptor, as Linux does.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

enum class Call {
  Open,           // a file: the one saved, its temporary or backup file
  OpenDirectory,  // the directory, to sync it
  Read,
  Write,
  Fsync,          // a file
  SyncDirectory,  // fsync of the directory
  Fchmod,
  Ftruncate,
  Close,
  Rename,
  Unlink,
};

enum class Fault {
  None,
  Error,        // -1: EIO, or ENOSPC for a write
  Interrupt,    // -1 and EINTR, nothing done
  ShortWrite,   // a write writes half of what it was given (at least a byte)
  Unsupported,  // an fsync gives EINVAL, as a file system that cannot sync
};

const char* CallName(Call call);
const char* FaultName(Fault fault);
// Whether a fault can be given to a call of this kind.
bool FaultApplies(Fault fault, Call call);
// The errno an Error fault gives a call.
int ErrorFor(Call call);

class FileFaults {
 public:
  FileFaults();
  ~FileFaults();  // the host's calls back
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // From now on the calls are counted afresh, and call number nth (from 1)
  // gets the fault, when it applies to its kind. nth 0: no fault. sticky:
  // every later call of the same kind fails too (Error), as on a disk that
  // has filled up or gone bad.
  void arm(int nth, Fault fault, bool sticky = false);
  const std::vector<Call>& calls() const { return calls_; }
  bool injected() const { return injected_; }

 private:
  friend struct FaultingCalls;
  std::vector<Call> calls_;
  int nth_ = 0;
  Fault fault_ = Fault::None;
  bool sticky_ = false;
  bool injected_ = false;
  Call injectedCall_ = Call::Open;
};

}  // namespace testing_support
