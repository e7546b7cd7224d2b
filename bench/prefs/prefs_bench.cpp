// The preference store's cost per save write and per read, as a share of
// one 60 Hz frame (16.7 ms). Writes reach the disk (synchronous=FULL) on the
// store's writer thread, so they run against a real file: in
// $CHOMPION_BENCH_DIR when set, else in the system's temporary folder.
// BM_SaveWriteFrame is a save as the frame sees it (the write and the frame's
// end); goal: p99 <= 50 us. BM_SaveWriteDurable waits for the disk too.
//
// Counters: p50_us / p99_us per operation, p50_frame / p99_frame as the
// fraction of the frame budget (0.05 = 5% of a frame).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/prefs/preference_store.h"

namespace {

constexpr double kFrameBudgetUs = 16'700.0;

std::filesystem::path BenchDir() {
  const char* env = std::getenv("CHOMPION_BENCH_DIR");
  const std::filesystem::path root = env && *env ? env : std::filesystem::temp_directory_path();
  return root / ("chompion-prefs-bench-" + std::to_string(getpid()));
}

// Opens a fresh store on disk and removes it again afterwards.
class BenchStore {
 public:
  BenchStore() : dir_(BenchDir()) {
    std::filesystem::remove_all(dir_);
    log_.SetConsoleEnabled(false);
    store_ = engine::PreferenceStore::Open((dir_ / engine::kPreferenceFileName).string(), log_);
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  engine::PreferenceStore& operator*() { return *store_; }
  engine::PreferenceStore* operator->() { return store_.get(); }
  int Errors() const { return log_.ErrorCount(); }

 private:
  std::filesystem::path dir_;
  engine::Log log_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

// Times each iteration of body and reports its percentiles as counters.
template <class Body>
void RunTimed(benchmark::State& state, Body&& body) {
  std::vector<double> samplesUs;
  samplesUs.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    samplesUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (samplesUs.empty()) return;
  std::sort(samplesUs.begin(), samplesUs.end());
  auto percentile = [&](double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samplesUs.size() - 1));
    return samplesUs[index];
  };
  const double p50 = percentile(0.50);
  const double p99 = percentile(0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  state.counters["p50_frame"] = p50 / kFrameBudgetUs;
  state.counters["p99_frame"] = p99 / kFrameBudgetUs;
}

// A frame that saves: the write and the frame's end, timed; the disk is given
// time to keep up between frames (as 16.7 ms frames give it), untimed.
void BM_SaveWriteFrame(benchmark::State& state) {
  BenchStore store;
  int coins = 0;
  std::vector<double> samplesUs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(store->SetInt("NumberOfPlayerCoins", ++coins));
    store->SetString("LastAppQuitTimeString", std::to_string(coins));
    store->EndFrame();
    const auto end = std::chrono::steady_clock::now();
    samplesUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.PauseTiming();
    store->Flush();
    state.ResumeTiming();
  }
  std::sort(samplesUs.begin(), samplesUs.end());
  auto percentile = [&](double p) {
    return samplesUs[static_cast<std::size_t>(p * static_cast<double>(samplesUs.size() - 1))];
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["p99_frame"] = percentile(0.99) / kFrameBudgetUs;
  if (store.Errors() > 0) state.SkipWithError("the store logged errors");
}
BENCHMARK(BM_SaveWriteFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A write and its way to the disk, as the write used to cost the frame.
void BM_SaveWriteDurable(benchmark::State& state) {
  BenchStore store;
  int coins = 0;
  RunTimed(state, [&] {
    benchmark::DoNotOptimize(store->SetInt("NumberOfPlayerCoins", ++coins));
    store->Flush();
  });
  if (store.Errors() > 0) state.SkipWithError("the store logged errors");
}
BENCHMARK(BM_SaveWriteDurable)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_SaveWriteInt(benchmark::State& state) {
  BenchStore store;
  int coins = 0;
  RunTimed(state, [&] { benchmark::DoNotOptimize(store->SetInt("NumberOfPlayerCoins", ++coins)); });
  if (store.Errors() > 0) state.SkipWithError("the store logged errors");
}
BENCHMARK(BM_SaveWriteInt)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SaveWriteString(benchmark::State& state) {
  BenchStore store;
  long long stamp = 638700000000000000LL;
  RunTimed(state, [&] {
    benchmark::DoNotOptimize(store->SetString("LastAppQuitTimeString", std::to_string(++stamp)));
  });
  if (store.Errors() > 0) state.SkipWithError("the store logged errors");
}
BENCHMARK(BM_SaveWriteString)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SaveReadInt(benchmark::State& state) {
  BenchStore store;
  // A store the size of a long-played save: a few hundred per-ID keys.
  for (int id = 0; id < 300; ++id) store->SetInt("Character" + std::to_string(id) + "Unlocked", 1);
  store->SetInt("NumberOfPlayerCoins", 12345);
  RunTimed(state, [&] { benchmark::DoNotOptimize(store->GetInt("NumberOfPlayerCoins", 0)); });
  if (store.Errors() > 0) state.SkipWithError("the store logged errors");
}
BENCHMARK(BM_SaveReadInt)->Iterations(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
