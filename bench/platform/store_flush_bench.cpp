// The preference store's flush: a save of 700 changed keys in one transaction against the same
// 700 keys committed one by one, on the same store in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/store/preference_store.hpp"

namespace {

// Times the store's flush in two ways over one shared set of keys. Both timing functions raise the
// store's generation and write that number to every key, so each round's values differ from the
// last round's. They return seconds, which the benchmarks hand over as manual iteration time, so
// only the stretch between the two clock reads counts.
constexpr int kKeys = 700;

struct BenchStore {
  BenchStore() {
    engine::Log::setConsoleEnabled(false);
    folder = std::filesystem::temp_directory_path() / ("pawparade-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    store = std::make_unique<engine::PreferenceStore>(folder);
    for (int i = 0; i < kKeys; ++i) keys.push_back("F" + std::to_string(i));
  }
  ~BenchStore() {
    // The store is destroyed before the folder it was opened on is deleted.
    store.reset();
    std::filesystem::remove_all(folder);
  }
  void change(int i, int value) { store->setInt(keys[static_cast<std::size_t>(i)], value); }

  std::filesystem::path folder;
  std::unique_ptr<engine::PreferenceStore> store;
  std::vector<std::string> keys;
  int generation = 0;
};

BenchStore& shared() {
  static BenchStore s;  // the same store for every benchmark of the run
  return s;
}

double oneTransaction(BenchStore& s) {
  ++s.generation;
  for (int i = 0; i < kKeys; ++i) s.change(i, s.generation);
  // The clock starts after the 700 writes, so the flush alone is timed; separateCommits has its
  // writes inside the timed stretch.
  auto t0 = std::chrono::steady_clock::now();
  if (!s.store->flush()) throw std::runtime_error("flush failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double separateCommits(BenchStore& s) {
  ++s.generation;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kKeys; ++i) {
    s.change(i, s.generation);
    if (!s.store->flush()) throw std::runtime_error("flush failed");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Flush700KeysOneTransaction(benchmark::State& state) {
  auto& s = shared();
  for (auto _ : state) state.SetIterationTime(oneTransaction(s));
}
BENCHMARK(BM_Flush700KeysOneTransaction)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Flush700KeysSeparateCommits(benchmark::State& state) {
  auto& s = shared();
  for (auto _ : state) state.SetIterationTime(separateCommits(s));
}
// Five rounds come to 5 × 700 = 3,500 flushes.
BENCHMARK(BM_Flush700KeysSeparateCommits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Both, interleaved, with the ratio as a counter (aim: separate / one ≥ 50).
void BM_Flush700KeysRatio(benchmark::State& state) {
  auto& s = shared();
  double one = 0, separate = 0;
  for (auto _ : state) {
    double a = oneTransaction(s);
    double b = separateCommits(s);
    one += a;
    separate += b;
    state.SetIterationTime(a + b);
  }
  auto n = static_cast<double>(state.iterations());
  // The sums are in seconds: 0.05 s over 5 rounds gives 0.05 / 5 × 1000 = 10 ms.
  state.counters["one_transaction_ms"] = one / n * 1e3;
  state.counters["separate_commits_ms"] = separate / n * 1e3;
  // Dividing the totals lets longer rounds weigh more than an average of per-round ratios would.
  state.counters["ratio"] = separate / one;
}
BENCHMARK(BM_Flush700KeysRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
