// The preference store on the real disk: one flush of a changed coin value, as every kill and
// every delivery makes one. The folder is a fresh one under the system's temporary folder, so
// the figure is that disk's sync. A flush commits at once and its disk sync is grouped (at most
// one per 250 ms of wall time), so a loop of flushes shows the commit's own cost and a sync
// now and then. Counters per flush: the syncs SQLite asked for (syncs_per_flush) and the wall
// time they took (sync_us), and the processor time split into
// user (user_us: SQLite's own work) and system (sys_us: writes and syncs in the kernel). Also
// under
//   strace -f -c -e trace=fsync,fdatasync build/release/bench/bench_store
// (--benchmark_filter=iterations:1000 makes exactly 1,000 flushes, beside the store's opening
// and closing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "SyncCounter.h"
#include "TempFolder.h"
#include "platform/PrefStore.h"

namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

void BM_FlushChangedCoins(benchmark::State& state) {
  vdbench::TempFolder folder;
  rt::PrefStore store(folder.path() / "prefs.sqlite3");
  // A store as a player's looks after some play.
  for (int i = 0; i < 40; ++i)
    store.SetInt("key" + std::to_string(i), i);
  store.SetInt("coins", 0);
  store.Flush();
  int coins = 0;
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  const auto synced = vdbench::SyncCounter::Now();
  for (auto _ : state) {
    store.SetInt("coins", ++coins);
    store.Flush();
  }
  const auto spent = vdbench::SyncCounter::Now() - synced;
  getrusage(RUSAGE_THREAD, &after);
  using C = benchmark::Counter;
  state.counters["flushes"] = static_cast<double>(coins);
  state.counters["syncs_per_flush"] = C(static_cast<double>(spent.syncs), C::kAvgIterations);
  state.counters["sync_us"] = C(spent.seconds * 1e6, C::kAvgIterations);
  state.counters["user_us"] =
      C((Seconds(after.ru_utime) - Seconds(before.ru_utime)) * 1e6, C::kAvgIterations);
  state.counters["sys_us"] =
      C((Seconds(after.ru_stime) - Seconds(before.ru_stime)) * 1e6, C::kAvgIterations);
}
BENCHMARK(BM_FlushChangedCoins)->Unit(benchmark::kMicrosecond);
// A fixed count, for counting the syncs: under strace this run makes 1,000 flushes.
BENCHMARK(BM_FlushChangedCoins)->Iterations(1'000)->Unit(benchmark::kMicrosecond);

// What a session pays beside its flushes: the store opened (made, on a fresh folder), one
// changed coin value flushed, the store closed. Per session: the syncs (syncs_per_session) and
// their wall time (sync_us). existing:1 opens a store an earlier session closed.
void BM_StoreSession(benchmark::State& state) {
  const bool existing = state.range(0) != 0;
  vdbench::TempFolder folder;
  const auto file = folder.path() / "prefs.sqlite3";
  if (existing) {
    rt::PrefStore store(file);
    for (int i = 0; i < 40; ++i)
      store.SetInt("key" + std::to_string(i), i);
  }
  int coins = 0;
  vdbench::SyncCounter::Totals spent;
  for (auto _ : state) {
    if (!existing) {
      state.PauseTiming();
      std::filesystem::remove(file);
      state.ResumeTiming();
    }
    const auto synced = vdbench::SyncCounter::Now();
    {
      rt::PrefStore store(file);
      store.SetInt("coins", ++coins);
      store.Flush();
    }
    const auto session = vdbench::SyncCounter::Now() - synced;
    spent.syncs += session.syncs;
    spent.seconds += session.seconds;
  }
  using C = benchmark::Counter;
  state.counters["syncs_per_session"] = C(static_cast<double>(spent.syncs), C::kAvgIterations);
  state.counters["sync_us"] = C(spent.seconds * 1e6, C::kAvgIterations);
}
BENCHMARK(BM_StoreSession)->ArgNames({"existing"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
