// The floor that the map control's frame benchmarks are measured beside: a control's worth of
// RGB555 front-buffer bytes copied once.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void MemcpyOfAFrame(benchmark::State& state, int32_t Width, int32_t Height) {
  const std::size_t bytes = std::size_t(Width) * std::size_t(Height) * 2;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
