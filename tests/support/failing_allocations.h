// Allocation failures on demand, for the code that must live through them.
// This unit puts itself in front of the global operator new of the test
// binaries (each request goes on to the one it replaces, the sanitizer's
// when there is one, so its checks hold): while allocations fail on a
// thread, every operator new on that thread for at least fromBytes bytes
// throws std::bad_alloc (the nothrow forms give null). Other threads, and
// malloc (libvterm, the C library), are not touched.
//
//   {
//     testing_support::FailingAllocations failing;   // every request fails
//     try { capture.finish(); } catch (...) { threw = true; }
//     refused = failing.refused();
//   }
//   EXPECT_FALSE(threw);   // checks outside: gtest allocates as it reports
//
// FailAllocations / StopFailingAllocations are the same without a scope,
// for failures that start inside a callback (a backend's, during a run).
#pragma once

#include <cstddef>

namespace testing_support {

void FailAllocations(std::size_t fromBytes = 0);
// Returns how many requests were refused since FailAllocations.
std::size_t StopFailingAllocations();

class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t fromBytes = 0) { FailAllocations(fromBytes); }
  ~FailingAllocations() { StopFailingAllocations(); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  std::size_t refused() const;
};

}  // namespace testing_support
