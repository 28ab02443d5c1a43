// Saving and loading landmark files of 100,000 and 1,000,000 landmarks: SaveLandmarks (atomic
// replacement, flushed to disk), the writer onto an open text file, LoadLandMarks (again, and into
// a new store); beside them the peers that only move the same bytes: fwrite of the file's bytes
// (with and without the flush to disk) and fread of them. The time of 1,000,000 over that of
// 100,000 should be near 10.
//   build/bench/bench_landmark_files
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "KVL_geomap_files_landmarks.h"

namespace {

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / Name).string();
}

// A store of Count landmarks with every field in use, as a user's file would have them.
const TLandMarkStore& Store(int64_t Count) {
  static std::map<int64_t, std::unique_ptr<TLandMarkStore>> stores;
  std::unique_ptr<TLandMarkStore>& store = stores[Count];
  if (!store) {
    store = std::make_unique<TLandMarkStore>();
    int32_t pos = 1;
    bool failed = false;
    const TDateTime time = ScanDateTime("20240131120000", pos, "yyyymmddHHMMSS", 0, failed);
    for (int64_t i = 0; i < Count; ++i) {
      TLandMark lm = store->LandMarkDefault();
      lm.Latitude = 47.0 + static_cast<double>(i % 100000) * 1.234567e-5;
      lm.Longitude = 8.0 + static_cast<double>(i % 77777) * 3.21e-5;
      lm.Altitude = static_cast<double>(i % 4000);
      lm.ClassFlag = static_cast<uint8_t>(i);
      lm.Tag = static_cast<int32_t>(i);
      lm.SymbolProps.Kind = static_cast<TLandMarkElement>(i % 8);
      lm.Identifier = "LM" + std::to_string(i);
      lm.Time = time + static_cast<double>(i % 86400) / 86400.0;
      lm.Caption.Text = "Landmark " + std::to_string(i) + " at the river & the bridge";
      store->AppendReadLandMark(std::move(lm));
    }
  }
  return *store;
}

int64_t FileSize(const std::string& Path) {
  return static_cast<int64_t>(std::filesystem::file_size(Path));
}

// The bytes that SaveLandmarks writes for Count landmarks.
const std::string& FileBytes(int64_t Count) {
  static std::map<int64_t, std::string> bytes;
  std::string& text = bytes[Count];
  if (text.empty()) {
    const std::string path = TempPath("velmo_bench_lm_bytes.xml");
    SaveLandmarks(Store(Count), path, "bench");
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
  }
  return text;
}

void Finish(benchmark::State& State, int64_t Bytes) {
  State.SetBytesProcessed(State.iterations() * Bytes);
  State.counters["MB"] = static_cast<double>(Bytes) / 1e6;
}

void BM_SaveLandmarks(benchmark::State& State) {
  const TLandMarkStore& store = Store(State.range(0));
  const std::string path = TempPath("velmo_bench_lm_save.xml");
  for (auto _ : State) SaveLandmarks(store, path, "bench");
  Finish(State, FileSize(path));
  std::filesystem::remove(path);
}

void BM_WriteToOpenFile(benchmark::State& State) {
  const TLandMarkStore& store = Store(State.range(0));
  const std::string path = TempPath("velmo_bench_lm_write.xml");
  for (auto _ : State) {
    TTextFile file(path, tmRewrite);
    WriteLandMarksToOpenXMLFile(store, file, true, "bench");
    file.Close();
  }
  Finish(State, FileSize(path));
  std::filesystem::remove(path);
}

void FwriteBytes(benchmark::State& State, bool ToDisk) {
  const std::string& bytes = FileBytes(State.range(0));
  const std::string path = TempPath("velmo_bench_lm_fwrite.xml");
  for (auto _ : State) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    if (ToDisk) fsync(fileno(f));
    std::fclose(f);
  }
  Finish(State, static_cast<int64_t>(bytes.size()));
  std::filesystem::remove(path);
}
void BM_FwriteSameBytesSynced(benchmark::State& State) { FwriteBytes(State, true); }
void BM_FwriteSameBytes(benchmark::State& State) { FwriteBytes(State, false); }

void CheckLoad(benchmark::State& State, TLandMarkStore& Store, const std::string& Path) {
  const TLandMarkReadResult result = LoadLandMarks(Store, Path, "bench");
  if (result.Status != lrOk || Store.NumLandMarks() != State.range(0)) {
    State.SkipWithError("not read back");
  }
}

// Reading a file again into the store that holds it, as a user reloads it.
void BM_LoadLandMarks(benchmark::State& State) {
  const std::string path = TempPath("velmo_bench_lm_load.xml");
  SaveLandmarks(Store(State.range(0)), path, "bench");
  TLandMarkStore store;
  CheckLoad(State, store, path);
  for (auto _ : State) CheckLoad(State, store, path);
  Finish(State, FileSize(path));
  std::filesystem::remove(path);
}

// The first load of a new store, which takes all its memory fresh from the system.
void BM_LoadLandMarksIntoNewStore(benchmark::State& State) {
  const std::string path = TempPath("velmo_bench_lm_load_new.xml");
  SaveLandmarks(Store(State.range(0)), path, "bench");
  for (auto _ : State) {
    auto store = std::make_unique<TLandMarkStore>();
    CheckLoad(State, *store, path);
    State.PauseTiming();  // freeing the list is not part of the load
    store.reset();
    State.ResumeTiming();
  }
  Finish(State, FileSize(path));
  std::filesystem::remove(path);
}

void BM_FreadSameBytes(benchmark::State& State) {
  const std::string path = TempPath("velmo_bench_lm_fread.xml");
  SaveLandmarks(Store(State.range(0)), path, "bench");
  std::string buffer(static_cast<size_t>(FileSize(path)), '\0');
  for (auto _ : State) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
  }
  Finish(State, FileSize(path));
  std::filesystem::remove(path);
}

void Sizes(benchmark::internal::Benchmark* B) {
  B->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

}  // namespace

BENCHMARK(BM_SaveLandmarks)->Apply(Sizes);
BENCHMARK(BM_WriteToOpenFile)->Apply(Sizes);
BENCHMARK(BM_FwriteSameBytesSynced)->Apply(Sizes);
BENCHMARK(BM_FwriteSameBytes)->Apply(Sizes);
BENCHMARK(BM_LoadLandMarks)->Apply(Sizes);
BENCHMARK(BM_LoadLandMarksIntoNewStore)->Apply(Sizes);
BENCHMARK(BM_FreadSameBytes)->Apply(Sizes);
BENCHMARK_MAIN();
