// Every-frame dispatch: what one Engine::Step costs with 1,000, 10,000 and 100,000 behaviours
// that each do a little float work in Update(), beside a plain loop doing the same work over
// as many structs in the same run (compare the ns_per_item of equal counts).
// BM_EngineStep_Alternating: the same behaviours two classes to an object, so the list
// alternates between them as a battle's units and their animators do.
//
// The work goes through one out-of-line call in both (Accumulate), so neither side gets it
// vectorised or folded away and the difference is the dispatch itself. The inline loops are
// kept scalar: vectorised, the interleaved float and counter come out slower than the plain
// call, which would make a poor baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kCount = 10'000;

struct Tally {
  float elapsed = 0;
  uint32_t frames = 0;
};

[[gnu::noinline]] void Accumulate(Tally& t, float dt) {
  t.elapsed += dt;
  ++t.frames;
}

class Ticker final : public rt::Behaviour {
 public:
  void Update() override { Accumulate(tally, engine().time().deltaTime); }
  Tally tally;
};

// The same work written straight into Update, for comparison with the plain inline loop.
class InlineTicker final : public rt::Behaviour {
 public:
  void Update() override {
    elapsed += engine().time().deltaTime;
    ++frames;
  }
  float elapsed = 0;
  uint32_t frames = 0;
};

void PerItem(benchmark::State& state, int items) {
  if (items == 0) return;  // the bare frame: nothing to share its cost out over
  state.counters["ns_per_item"] = benchmark::Counter(
      items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}

// Times the engine's frames, after one that runs the Starts so that every timed frame is a
// steady one; `frames` are the behaviours' own frame counts, each of which must have seen them all.
void TimeSteps(benchmark::State& state, rt::Engine& engine,
               const std::vector<const uint32_t*>& frames) {
  engine.Step(kFrame);
  for (auto _ : state)
    engine.Step(kFrame);
  uint64_t seen = 0;
  for (const uint32_t* f : frames)
    seen += *f;
  if (seen != frames.size() * (state.iterations() + 1)) state.SkipWithError("an Update was missed");
  PerItem(state, static_cast<int>(frames.size()));
}

template <class T>
void EngineStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  std::vector<const uint32_t*> frames;
  frames.reserve(count);
  for (int i = 0; i < count; ++i) {
    T& t = engine.CreateObject("ticker").AddComponent<T>();
    if constexpr (requires { t.tally; })
      frames.push_back(&t.tally.frames);
    else
      frames.push_back(&t.frames);
  }
  TimeSteps(state, engine, frames);
}

void BM_EngineStep_Behaviours(benchmark::State& state) {
  EngineStep<Ticker>(state);
}
BENCHMARK(BM_EngineStep_Behaviours)->Arg(1'000)->Arg(kCount)->Arg(100'000)->Arg(0);

void BM_EngineStep_InlineBehaviours(benchmark::State& state) {
  EngineStep<InlineTicker>(state);
}
BENCHMARK(BM_EngineStep_InlineBehaviours)->Arg(kCount)->Arg(100'000);

class OtherTicker final : public rt::Behaviour {
 public:
  void Update() override { Accumulate(tally, engine().time().deltaTime); }
  Tally tally;
};

void BM_EngineStep_Alternating(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  std::vector<const uint32_t*> frames;
  frames.reserve(count);
  for (int i = 0; i < count / 2; ++i) {
    rt::SceneObject& unit = engine.CreateObject("unit");
    frames.push_back(&unit.AddComponent<Ticker>().tally.frames);
    frames.push_back(&unit.AddComponent<OtherTicker>().tally.frames);
  }
  TimeSteps(state, engine, frames);
}
BENCHMARK(BM_EngineStep_Alternating)->Arg(kCount)->Arg(100'000);

void BM_PlainLoop(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Tally> tallies(count);
  rt::Clock clock;
  for (auto _ : state) {
    clock.Advance(kFrame);
    float dt = clock.deltaTime;
    benchmark::DoNotOptimize(dt);  // else the compiler bakes the constant frame time in
    for (Tally& t : tallies)
      Accumulate(t, dt);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(tallies.data());
  PerItem(state, count);
}
BENCHMARK(BM_PlainLoop)->Arg(1'000)->Arg(kCount)->Arg(100'000);

[[gnu::optimize("no-tree-vectorize")]] void BM_PlainLoop_Inline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Tally> tallies(count);
  rt::Clock clock;
  for (auto _ : state) {
    clock.Advance(kFrame);
    float dt = clock.deltaTime;
    benchmark::DoNotOptimize(dt);
    for (Tally& t : tallies) {
      t.elapsed += dt;
      ++t.frames;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(tallies.data());
  PerItem(state, count);
}
BENCHMARK(BM_PlainLoop_Inline)->Arg(kCount)->Arg(100'000);

// The plain loop again, but through one heap block per struct visited through a pointer, as
// the engine's list of behaviours is: separates memory layout from the rest of the dispatch.
void BM_PlainLoop_Scattered(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Tally>> tallies;
  std::vector<std::unique_ptr<char[]>> padding;  // spaces the blocks out as objects do
  for (int i = 0; i < count; ++i) {
    tallies.push_back(std::make_unique<Tally>());
    padding.push_back(std::make_unique<char[]>(384));
  }
  rt::Clock clock;
  for (auto _ : state) {
    clock.Advance(kFrame);
    float dt = clock.deltaTime;
    benchmark::DoNotOptimize(dt);
    for (auto& t : tallies)
      Accumulate(*t, dt);
    benchmark::ClobberMemory();
  }
  PerItem(state, count);
}
BENCHMARK(BM_PlainLoop_Scattered)->Arg(kCount)->Arg(100'000);

}  // namespace

BENCHMARK_MAIN();
