// The global operator new and delete of a test program that makes allocations fail
// (testing/failing_operator_new.hpp). Linked into that program only: the replacement holds for the
// whole program, as the language's rule for the global allocation functions says.
#include "testing/failing_operator_new.hpp"

#include <cstdlib>
#include <new>

namespace {

// An allocation that may throw: failed when the program says so, or when memory is short.
void* allocate(std::size_t size) {
  if (allocation_fails()) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
