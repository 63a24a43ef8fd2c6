// For a test program that makes allocations fail: replaces the global operator new and delete.
// Every allocation that may throw goes through allocation_fails, which the program defines (and
// counts or chooses as it will); one that it fails throws std::bad_alloc, as a real one does when
// memory is short. An allocation that may fail without an exception (a sort's scratch buffer) has
// a way on without it: it is neither asked about nor failed. Include this file in one source file
// of the program only.
#pragma once

#include <cstdlib>
#include <new>

// Whether the allocation now asked for fails. Defined by the test program.
bool allocation_fails() noexcept;

namespace failing_operator_new_detail {
inline void* allocate(std::size_t size) {
  if (allocation_fails()) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace failing_operator_new_detail

void* operator new(std::size_t size) { return failing_operator_new_detail::allocate(size); }
void* operator new[](std::size_t size) { return failing_operator_new_detail::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
