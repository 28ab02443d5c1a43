// The test program's replacement of the global operator new: it behaves as the standard one
// unless a TFailingAllocations is alive.
#include "failing_allocation.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::size_t gFailFrom = std::numeric_limits<std::size_t>::max();

}  // namespace

TFailingAllocations::TFailingAllocations(std::size_t Bytes) { gFailFrom = Bytes; }

TFailingAllocations::~TFailingAllocations() { gFailFrom = std::numeric_limits<std::size_t>::max(); }

void* operator new(std::size_t Size) {
  if (Size >= gFailFrom) throw std::bad_alloc();
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* Pointer) noexcept { std::free(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { std::free(Pointer); }
