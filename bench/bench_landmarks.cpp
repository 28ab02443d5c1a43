// Filling the landmark store: AddLandMark for 10^5 and 10^6 landmarks (the time should grow
// tenfold, not a hundredfold), against push_back of the same records into a std::vector.
#include <benchmark/benchmark.h>

#include <vector>

#include "KVL_geomap_landmarks.h"

namespace {

void BM_AddLandMark(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TLandMarkStore store;
    for (int32_t i = 0; i < n; ++i) store.AddLandMark(i * 1e-4, i * 2e-4, 0.0);
    benchmark::DoNotOptimize(store.NumLandMarks());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the same record built from a template and appended to a plain vector.
void BM_VectorPushBack(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const TLandMark tpl = TLandMarkStore().LandMarkDefault();
  for (auto _ : state) {
    std::vector<TLandMark> v;
    for (int32_t i = 0; i < n; ++i) {
      TLandMark lm = tpl;
      lm.Latitude = i * 1e-4;
      lm.Longitude = i * 2e-4;
      lm.Altitude = 0.0;
      v.push_back(lm);
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_AddLandMark)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPushBack)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
