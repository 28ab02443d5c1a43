// Landmarks to and from GPX and GeoJSON, 100,000 and 1,000,000 of them; each should take ten
// times as long for ten times as many.
// - BM_ReadGpx: a GPX text in memory into the store, beside BM_ParseGpxTreeOnly, which only parses
//   the same bytes into pugixml's tree.
// - BM_Save/BM_Load: our landmarks (every field, a name, a caption and a time each) to and from a
//   file, beside BM_Fwrite/BM_Fread of as many bytes. The files go streamed, so memory holds
//   the landmarks and a block of the file: measure the peak of one row with
//     /usr/bin/time -v build/bench/bench_interchange --benchmark_filter='BM_LoadGpx/1000000$'
//   ("Maximum resident set size").
//   build/bench/bench_interchange
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "KVL_geomap_interchange_formats.h"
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

// Count landmarks with a name, a caption and a time, spread over a country.
void FillStore(TLandMarkStore& Store, int64_t Count) {
  Store.ClearForReading();
  for (int64_t i = 0; i < Count; ++i) {
    TLandMark m;
    m.Latitude = 47.0 + static_cast<double>(i % 100000) * 1e-5;
    m.Longitude = 8.0 + static_cast<double>(i % 77777) * 3e-5;
    m.Altitude = static_cast<double>(i % 4000);
    m.Identifier = "WP" + std::to_string(i);
    m.Caption.Text = "Landmark " + std::to_string(i);
    m.Time = 46000.0 + static_cast<double>(i % 86400) / 86400.0;
    m.SymbolProps.Kind = static_cast<TLandMarkElement>(i % 8);
    Store.AppendReadLandMark(std::move(m));
  }
}

std::string FilePath(TInterchangeFormat Format, int64_t Count) {
  const char* extension = Format == TInterchangeFormat::Gpx ? ".gpx" : ".geojson";
  return (std::filesystem::temp_directory_path() /
          ("velmo_bench_" + std::to_string(::getpid()) + "_" + std::to_string(Count) + extension))
      .string();
}

// Writes the file of Count landmarks; the store is gone again before the timing starts.
std::string File(TInterchangeFormat Format, int64_t Count) {
  const std::string path = FilePath(Format, Count);
  TLandMarkStore store;
  FillStore(store, Count);
  return SaveInterchangeLandmarks(Format, store, path) ? path : std::string();
}

void Remove(const std::string& Path) {
  std::error_code ignored;
  std::filesystem::remove(Path, ignored);
}

int64_t FileSize(const std::string& Path) {
  std::error_code ignored;
  return static_cast<int64_t>(std::filesystem::file_size(Path, ignored));
}

void Save(benchmark::State& State, TInterchangeFormat Format) {
  TLandMarkStore store;
  FillStore(store, State.range(0));
  const std::string path = FilePath(Format, -State.range(0));
  for (auto _ : State) {
    const TInterchangeResult result = SaveInterchangeLandmarks(Format, store, path);
    if (!result) State.SkipWithError(result.Message.c_str());
  }
  State.SetBytesProcessed(State.iterations() * FileSize(path));
  State.SetItemsProcessed(State.iterations() * State.range(0));
  Remove(path);
}

void Load(benchmark::State& State, TInterchangeFormat Format) {
  const std::string path = File(Format, State.range(0));
  for (auto _ : State) {
    TLandMarkStore store;
    const TInterchangeResult result = LoadInterchangeLandmarks(Format, path, store);
    if (!result) State.SkipWithError(result.Message.c_str());
    benchmark::DoNotOptimize(store.NumLandMarks());
  }
  State.SetBytesProcessed(State.iterations() * FileSize(path));
  State.SetItemsProcessed(State.iterations() * State.range(0));
  Remove(path);
}

void BM_SaveGpx(benchmark::State& State) { Save(State, TInterchangeFormat::Gpx); }
void BM_SaveGeoJson(benchmark::State& State) { Save(State, TInterchangeFormat::GeoJson); }
void BM_LoadGpx(benchmark::State& State) { Load(State, TInterchangeFormat::Gpx); }
void BM_LoadGeoJson(benchmark::State& State) { Load(State, TInterchangeFormat::GeoJson); }

// The peers: the bytes of the GPX file of as many landmarks, written with fwrite and read back
// with fread in one piece, as a program that holds the whole text would.
void BM_Fwrite(benchmark::State& State) {
  const std::string source = File(TInterchangeFormat::Gpx, State.range(0));
  std::string bytes(static_cast<std::size_t>(FileSize(source)), 'x');
  Remove(source);
  const std::string path = FilePath(TInterchangeFormat::Gpx, -State.range(0));
  for (auto _ : State) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      State.SkipWithError("fwrite failed");
    if (file) std::fclose(file);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(bytes.size()));
  Remove(path);
}

void BM_Fread(benchmark::State& State) {
  const std::string path = File(TInterchangeFormat::Gpx, State.range(0));
  std::string bytes;
  for (auto _ : State) {
    bytes.assign(static_cast<std::size_t>(FileSize(path)), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
      State.SkipWithError("fread failed");
    if (file) std::fclose(file);
    benchmark::DoNotOptimize(bytes.data());
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(bytes.size()));
  Remove(path);
}

#define VELMO_FILE_BENCHMARK(NAME) \
  BENCHMARK(NAME)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)
VELMO_FILE_BENCHMARK(BM_SaveGpx);
VELMO_FILE_BENCHMARK(BM_LoadGpx);
VELMO_FILE_BENCHMARK(BM_SaveGeoJson);
VELMO_FILE_BENCHMARK(BM_LoadGeoJson);
VELMO_FILE_BENCHMARK(BM_Fwrite);
VELMO_FILE_BENCHMARK(BM_Fread);

}  // namespace

BENCHMARK_MAIN();
