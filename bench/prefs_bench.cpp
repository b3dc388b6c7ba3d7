// PrefsStore costs as the game pays them: one key written every frame (the hearts timer) with the
// engine's per-frame Tick, and a read.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/prefs_store.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kOtherKeys = 200;  // a played-in save: levels, settings, counters

// A file-backed store in a folder of its own, removed afterwards.
class BenchStore {
 public:
  BenchStore()
      : dir_(fs::temp_directory_path() / ("inkpaw-prefs-bench-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    store_.Open(dir_ / "prefs.db");
    for (int i = 0; i < kOtherKeys; ++i) store_.SetInt("level." + std::to_string(i) + ".stars", 3);
    store_.Save();
  }
  ~BenchStore() {
    store_.Save();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  PrefsStore& store() { return store_; }

 private:
  fs::path dir_;
  PrefsStore store_;
};

// Per iteration: one frame's SetInt plus Tick on a 60 fps clock, so the one-per-second flush
// (one transaction to the WAL) is amortised over the frames as in the game.
void BM_PrefsSetIntPerFrame(benchmark::State& state) {
  BenchStore bench;
  PrefsStore& store = bench.store();
  double now = 0;
  int hearts = 0;
  for (auto _ : state) {
    store.SetInt("hearts.timer", ++hearts);
    now += kFrameSeconds;
    store.Tick(now);
  }
  state.counters["flushes"] = now / store.flushInterval();
}
BENCHMARK(BM_PrefsSetIntPerFrame)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frames on an in-memory store: the hash-map part alone, no flush.
void BM_PrefsSetIntPerFrameInMemory(benchmark::State& state) {
  PrefsStore store;
  double now = 0;
  int hearts = 0;
  for (auto _ : state) {
    store.SetInt("hearts.timer", ++hearts);
    now += kFrameSeconds;
    store.Tick(now);
  }
}
BENCHMARK(BM_PrefsSetIntPerFrameInMemory)->Repetitions(5)->ReportAggregatesOnly(true);

// A save point: the keys it changed written in one transaction and synced to the disk. Coins
// added or spent and a setting switched change one key, a level won two (the level and the next).
void BM_PrefsSavePoint(benchmark::State& state) {
  BenchStore bench;
  PrefsStore& store = bench.store();
  int value = 0;
  for (auto _ : state) {
    ++value;
    for (int key = 0; key < state.range(0); ++key)
      store.SetInt("save.point." + std::to_string(key), value);
    store.Save();
  }
  state.SetLabel(state.range(0) == 1 ? "coins, purchase, setting" : "level won");
}
BENCHMARK(BM_PrefsSavePoint)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true);

// The per-second batch: the same one key committed without the sync.
void BM_PrefsBatchOneKey(benchmark::State& state) {
  BenchStore bench;
  PrefsStore& store = bench.store();
  int hearts = 0;
  double now = 0;
  for (auto _ : state) {
    store.SetInt("hearts.timer", ++hearts);
    now += store.flushInterval();
    store.Tick(now);
  }
}
BENCHMARK(BM_PrefsBatchOneKey)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefsGetInt(benchmark::State& state) {
  BenchStore bench;
  PrefsStore& store = bench.store();
  store.SetInt("hearts.timer", 5);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("hearts.timer"));
}
BENCHMARK(BM_PrefsGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ink
