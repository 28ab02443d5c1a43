// Reading GPX files of 100,000 and 1,000,000 waypoints into the landmark store, beside the peer
// that only parses the same bytes into pugixml's tree. Both should grow tenfold from 10^5 to 10^6.
//   build/bench/bench_interchange
#include <benchmark/benchmark.h>

#include <map>
#include <pugixml.hpp>
#include <string>

#include "KVL_geomap_interchange_gpx.h"

namespace {

// Waypoints as other programs write them: one element per line, a name and an elevation.
const std::string& GpxText(int64_t Count) {
  static std::map<int64_t, std::string> texts;
  std::string& text = texts[Count];
  if (text.empty()) {
    text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\">\n";
    for (int64_t i = 0; i < Count; ++i) {
      text += "  <wpt lat=\"" + std::to_string(47.0 + static_cast<double>(i % 100000) * 1e-5) +
              "\" lon=\"" + std::to_string(8.0 + static_cast<double>(i % 77777) * 3e-5) +
              "\">\n    <ele>" + std::to_string(i % 4000) + "</ele>\n    <name>WP" +
              std::to_string(i) + "</name>\n  </wpt>\n";
    }
    text += "</gpx>\n";
  }
  return text;
}

void BM_ReadGpx(benchmark::State& State) {
  const std::string& text = GpxText(State.range(0));
  for (auto _ : State) {
    TLandMarkStore store;
    const TInterchangeResult result = ReadGpx(text, store);
    if (!result) State.SkipWithError(result.Message.c_str());
    benchmark::DoNotOptimize(store.NumLandMarks());
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(text.size()));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_ParseGpxTreeOnly(benchmark::State& State) {
  const std::string& text = GpxText(State.range(0));
  for (auto _ : State) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(text.size()));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(BM_ReadGpx)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseGpxTreeOnly)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
