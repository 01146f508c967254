// The preference store on the real disk: one flush of a changed coin value, as every kill and
// every delivery makes one. The folder is a fresh one under the system's temporary folder, so
// the figure is that disk's sync; run it under
//   strace -f -e trace=fsync,fdatasync build/release/bench/bench_store
// to count the syncs of a flush (--benchmark_filter=iterations:1000 makes exactly 1,000 of
// them, beside the store's opening and closing).
#include <benchmark/benchmark.h>

#include "TempFolder.h"
#include "platform/PrefStore.h"

namespace {

void BM_FlushChangedCoins(benchmark::State& state) {
  vdbench::TempFolder folder;
  rt::PrefStore store(folder.path() / "prefs.sqlite3");
  // A store as a player's looks after some play.
  for (int i = 0; i < 40; ++i)
    store.SetInt("key" + std::to_string(i), i);
  store.SetInt("coins", 0);
  store.Flush();
  int coins = 0;
  for (auto _ : state) {
    store.SetInt("coins", ++coins);
    store.Flush();
  }
  state.counters["flushes"] = static_cast<double>(coins);
}
BENCHMARK(BM_FlushChangedCoins)->Unit(benchmark::kMicrosecond);
// A fixed count, for counting the syncs: under strace this run makes 1,000 flushes.
BENCHMARK(BM_FlushChangedCoins)->Iterations(1'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
