// Replaces the global operator new and delete of the program it is linked into, to count
// what one thread allocates (other threads, like the sound library's workers, are left out).
#include "bench/support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local long long t_allocations = 0;
}  // namespace

namespace bench {

long long CountAllocations(bool on) {
  t_counting = on;
  return t_allocations;
}

}  // namespace bench

void* operator new(std::size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
