// Makes operator new fail for large requests while an object of this class lives, so that a test
// can reach a control's "insufficient memory" path through its public interface.
#pragma once

#include <cstddef>

class TFailingAllocations {
 public:
  // Requests of at least Bytes throw std::bad_alloc.
  explicit TFailingAllocations(std::size_t Bytes);
  ~TFailingAllocations();
  TFailingAllocations(const TFailingAllocations&) = delete;
  TFailingAllocations& operator=(const TFailingAllocations&) = delete;
};
