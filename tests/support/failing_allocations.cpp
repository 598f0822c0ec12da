/*
 * Replaces the four allocating forms of the global operator new with ones that can refuse a
 * request. Each form looks up the next definition once, asks refuse about the size, and then
 * either fails in its own way or passes the request on. The threshold and the count of refusals
 * are kept per thread, so starting, allocating, stopping and reading the count belong on the same
 * thread.
 */
#include "failing_allocations.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace testing_support {
namespace {

constexpr std::size_t NotFailing = SIZE_MAX;
// constinit rules out initialisation at run time, so operator new can read this even when called
// before other statics are set up.
constinit thread_local std::size_t failFrom = NotFailing;
constinit thread_local std::size_t refusedCount = 0;

bool refuse(std::size_t bytes) {
  // The bound is inclusive: from 100 bytes on, 99 passes and 100 is refused; 0 refuses every size.
  if (failFrom == NotFailing || bytes < failFrom) return false;
  ++refusedCount;
  return true;
}

using Allocator = void* (*)(std::size_t);
using NothrowAllocator = void* (*)(std::size_t, const std::nothrow_t&);

// The operator that this one stands in front of, by its mangled name.
template <typename Function>
Function next(const char* name) {
  // RTLD_NEXT searches only the objects after this one, otherwise the lookup would find this
  // operator again and recurse.
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "failing_allocations: no %s to pass requests on to\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

}  // namespace

void FailAllocations(std::size_t fromBytes) {
  refusedCount = 0;
  failFrom = fromBytes;
}

std::size_t StopFailingAllocations() {
  // The count is left standing, so it can still be read until the next FailAllocations sets it to
  // zero.
  failFrom = NotFailing;
  return refusedCount;
}

std::size_t FailingAllocations::refused() const { return refusedCount; }

}  // namespace testing_support

// Only the forms that allocate: each delete stays the one that pairs with
// the operator the request went on to.
void* operator new(std::size_t bytes) {
  // The m in the name stands for unsigned long, so the lookup relies on size_t being that type.
  static const auto real = testing_support::next<testing_support::Allocator>("_Znwm");
  if (testing_support::refuse(bytes)) throw std::bad_alloc();
  return real(bytes);
}

void* operator new[](std::size_t bytes) {
  static const auto real = testing_support::next<testing_support::Allocator>("_Znam");
  if (testing_support::refuse(bytes)) throw std::bad_alloc();
  return real(bytes);
}

void* operator new(std::size_t bytes, const std::nothrow_t& tag) noexcept {
  static const auto real = testing_support::next<testing_support::NothrowAllocator>("_ZnwmRKSt9nothrow_t");
  if (testing_support::refuse(bytes)) return nullptr;
  return real(bytes, tag);
}

void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept {
  static const auto real = testing_support::next<testing_support::NothrowAllocator>("_ZnamRKSt9nothrow_t");
  if (testing_support::refuse(bytes)) return nullptr;
  return real(bytes, tag);
}
