// Resuming 10,000 waiting routines in one frame: each behaviour starts one routine that waits
// and counts, and Engine::Step is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kCount = 10'000;

class EveryFrame final : public rt::Behaviour {
 public:
  void Start() override { StartRoutine(Loop()); }
  uint64_t count = 0;

 private:
  rt::Routine Loop() {
    while (true) {
      co_await rt::NextFrame();
      ++count;
    }
  }
};

// Waits exactly one frame of game time, so every routine is due in every frame.
class EveryFrameSeconds final : public rt::Behaviour {
 public:
  void Start() override { StartRoutine(Loop()); }
  uint64_t count = 0;

 private:
  rt::Routine Loop() {
    while (true) {
      co_await rt::WaitSeconds(kFrame);
      ++count;
    }
  }
};

// Waits half a second, with the starts spread over 30 frames: about 1 in 30 is due in a
// frame and the rest are only looked at, as with the game's cooldowns.
class HalfSecond final : public rt::Behaviour {
 public:
  int offsetFrames = 0;
  void Start() override { StartRoutine(Loop()); }
  uint64_t count = 0;

 private:
  rt::Routine Loop() {
    co_await rt::WaitSeconds(offsetFrames * kFrame);
    while (true) {
      co_await rt::WaitSeconds(0.5);
      ++count;
    }
  }
};

template <class T>
void Routines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  std::vector<T*> owners;
  for (int i = 0; i < n; ++i) {
    T& t = engine.CreateObject("waiter").AddComponent<T>();
    if constexpr (requires { t.offsetFrames; }) t.offsetFrames = i % 30;
    owners.push_back(&t);
  }
  // Starts (and so the routines) run in the first frame; let a second one settle the offsets.
  engine.Step(kFrame);
  engine.Step(kFrame);
  uint64_t before = 0;
  for (const T* t : owners)
    before += t->count;

  for (auto _ : state)
    engine.Step(kFrame);

  uint64_t after = 0;
  for (const T* t : owners)
    after += t->count;
  using C = benchmark::Counter;
  const double frames = static_cast<double>(state.iterations());
  state.counters["routines"] = static_cast<double>(engine.scheduler().routineCount());
  state.counters["resumed_per_frame"] = static_cast<double>(after - before) / frames;
  state.counters["ns_per_routine"] = C(n, C::kIsIterationInvariantRate | C::kInvert);
}

void BM_Routines_NextFrame(benchmark::State& state) {
  Routines<EveryFrame>(state);
}
BENCHMARK(BM_Routines_NextFrame)->Arg(kCount)->Unit(benchmark::kMicrosecond);

void BM_Routines_WaitSecondsEachFrame(benchmark::State& state) {
  Routines<EveryFrameSeconds>(state);
}
BENCHMARK(BM_Routines_WaitSecondsEachFrame)->Arg(kCount)->Unit(benchmark::kMicrosecond);

void BM_Routines_WaitHalfSecond(benchmark::State& state) {
  Routines<HalfSecond>(state);
}
BENCHMARK(BM_Routines_WaitHalfSecond)->Arg(kCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
