// An invariant of a fuzz target: when it does not hold, the run ends so the fuzzer keeps the input.
#pragma once

#include <cstdlib>

inline void Check(bool ok) {
  if (!ok) std::abort();
}
