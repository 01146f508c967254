// Trigger contacts among N moving spheres on a 200x200 battlefield, beside a naive all-pairs
// test on the same positions.
//
// The radius shrinks as N grows so that each sphere touches about kTouching others whatever N
// is, and each sphere moves a fixed share of its radius a frame, so that the pairs that begin
// and end each frame are the same share of all pairs too: ten times the colliders is then ten
// times the work a good broad phase has to do (compare enters_per_frame). Every frame each
// sphere moves along its own heading and bounces off the edges.
//
// Every timed case reports its slowest frame too (frame_max_us), beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kHalfSide = 100;  // the field is [-100, 100] on x and z, flat on y = 0
constexpr float kTouching = 3;    // expected neighbours of one sphere
// A frame's move as a share of the radius: 0.05 units at 1,000 spheres (3 units a second).
constexpr float kStepPerRadius = 0.0162f;

float RadiusFor(int n) {
  // Neighbours = n * pi * (2r)^2 / area.
  const float area = 4 * kHalfSide * kHalfSide;
  return 0.5f * std::sqrt(kTouching * area / (rt::kPi * static_cast<float>(n)));
}

// Deterministic positions and headings, the same on every run.
struct Field {
  std::vector<rt::Vec3> position, velocity;

  Field(int n, float radius) {
    const float step = kStepPerRadius * radius;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<float>(state >> 40) / static_cast<float>(1 << 24);  // [0, 1)
    };
    for (int i = 0; i < n; ++i) {
      position.push_back({(next() * 2 - 1) * kHalfSide, 0, (next() * 2 - 1) * kHalfSide});
      const float heading = next() * 2 * rt::kPi;
      velocity.push_back({std::cos(heading) * step, 0, std::sin(heading) * step});
    }
  }
};

void Advance(rt::Vec3& p, rt::Vec3& v) {
  p += v;
  if (std::abs(p.x) > kHalfSide) v.x = -v.x;
  if (std::abs(p.z) > kHalfSide) v.z = -v.z;
}

int64_t gEnters = 0, gExits = 0;

// Stands for the game's own handler on a unit, so contact delivery is paid for as in play.
class ContactCounter final : public rt::Behaviour {
 public:
  void OnTriggerEnter(rt::Collider&) override { ++gEnters; }
  void OnTriggerExit(rt::Collider&) override { ++gExits; }
};

// Moves its object as Advance does, for the whole-frame run.
class Mover final : public rt::Behaviour {
 public:
  rt::Vec3 velocity;
  void Update() override {
    rt::Vec3 at = gameObject().localPosition;
    Advance(at, velocity);
    gameObject().localPosition = at;
  }
};

// The slowest frame of a run, beside the mean the benchmark reports: a goal on frames needs the
// spikes too.
struct SlowestFrame {
  double us = 0;
  void Add(std::chrono::steady_clock::duration d) {
    us = std::max(us, std::chrono::duration<double, std::micro>(d).count());
  }
};

void ReportCounters(benchmark::State& state, int n, int64_t contacts, int64_t enters,
                    const SlowestFrame& slowest) {
  using C = benchmark::Counter;
  const double frames = static_cast<double>(state.iterations());
  state.counters["frame_max_us"] = slowest.us;
  state.counters["colliders"] = n;
  state.counters["contacts_per_frame"] = static_cast<double>(contacts) / frames;
  state.counters["enters_per_frame"] = static_cast<double>(enters) / frames;
  state.counters["ns_per_collider"] = C(n, C::kIsIterationInvariantRate | C::kInvert);
}

template <bool kWithMover>
rt::SceneObject& AddSphere(rt::Engine& engine, const Field& field, int i, float radius) {
  rt::SceneObject& o = engine.CreateObject("unit");
  o.localPosition = field.position[i];
  o.AddComponent<rt::SphereCollider>().radius = radius;
  o.AddComponent<ContactCounter>();
  if constexpr (kWithMover) o.AddComponent<Mover>().velocity = field.velocity[i];
  return o;
}

// Times physics().Step() alone; moving the objects is left out of the clock.
void BM_PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float radius = RadiusFor(n);
  Field field(n, radius);
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  std::vector<rt::SceneObject*> objects;
  for (int i = 0; i < n; ++i)
    objects.push_back(&AddSphere<false>(engine, field, i, radius));
  rt::Physics& physics = engine.physics();
  physics.Step();  // the first contacts all enter at once; measure the steady state after it

  int64_t contacts = 0;
  const int64_t entersBefore = gEnters;
  SlowestFrame slowest;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      Advance(field.position[i], field.velocity[i]);
      objects[i]->localPosition = field.position[i];
    }
    const auto start = std::chrono::steady_clock::now();
    physics.Step();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    slowest.Add(end - start);
    contacts += static_cast<int64_t>(physics.contactCount());
  }
  ReportCounters(state, n, contacts, gEnters - entersBefore, slowest);
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The whole frame: Mover behaviours move the spheres, then Engine::Step finds the contacts.
void BM_FrameWithMovers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float radius = RadiusFor(n);
  Field field(n, radius);
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  for (int i = 0; i < n; ++i)
    AddSphere<true>(engine, field, i, radius);
  engine.Step(kFrame);

  int64_t contacts = 0;
  const int64_t entersBefore = gEnters;
  SlowestFrame slowest;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.Step(kFrame);
    slowest.Add(std::chrono::steady_clock::now() - start);
    contacts += static_cast<int64_t>(engine.physics().contactCount());
  }
  ReportCounters(state, n, contacts, gEnters - entersBefore, slowest);
}
BENCHMARK(BM_FrameWithMovers)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Every pair, the same test and the same positions (the field moves as in BM_PhysicsStep).
void BM_NaiveAllPairs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float reach = 2 * RadiusFor(n);
  Field field(n, RadiusFor(n));
  int64_t contacts = 0;
  SlowestFrame slowest;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i)
      Advance(field.position[i], field.velocity[i]);
    const auto start = std::chrono::steady_clock::now();
    int64_t found = 0;
    for (int i = 0; i < n; ++i) {
      const rt::Vec3 a = field.position[i];
      for (int j = i + 1; j < n; ++j)
        found += (a - field.position[j]).SqrMagnitude() <= reach * reach;
    }
    benchmark::DoNotOptimize(found);
    slowest.Add(std::chrono::steady_clock::now() - start);
    contacts += found;
  }
  ReportCounters(state, n, contacts, 0, slowest);
  state.counters.erase("enters_per_frame");
}
BENCHMARK(BM_NaiveAllPairs)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A battle's few colliders on the game's layers, where the step's fixed costs show: enemies
// (boxes and spheres, their centres raised off the ground) walking along a lane at a shallow
// angle, player shots turning as they fly at them, enemy shots, soldiers standing, workers going
// to and fro between the mine and the house, a defeat line and a dragon's zone.
void BM_BattleStep(benchmark::State& state) {
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  rt::Physics& physics = engine.physics();
  physics.SetLayers({"enemies", "enemy shots", "soldiers", "player shots", "workers", "mine",
                     "house", "defeat line", "lock", "dragon zone"},
                    {{"player shots", "enemies"},
                     {"enemy shots", "soldiers"},
                     {"defeat line", "enemies"},
                     {"dragon zone", "enemies"},
                     {"workers", "mine"},
                     {"workers", "house"}});
  struct Moving {
    rt::SceneObject* object;
    rt::Vec3 velocity;
    float turn;  // degrees a frame
  };
  std::vector<Moving> moving;
  auto add = [&](const char* layer, rt::Vec3 at, bool sphere, rt::Vec3 size, rt::Vec3 velocity,
                 float turn) {
    rt::SceneObject& o = engine.CreateObject(layer);
    o.localPosition = at;
    rt::Collider* c = nullptr;
    if (sphere) {
      auto& s = o.AddComponent<rt::SphereCollider>();
      s.radius = size.x;
      c = &s;
    } else {
      auto& b = o.AddComponent<rt::BoxCollider>();
      b.size = size;
      c = &b;
    }
    c->layer = physics.LayerIndex(layer);
    o.AddComponent<ContactCounter>();
    if (velocity != rt::Vec3{} || turn != 0) moving.push_back({&o, velocity, turn});
    return c;
  };
  for (int i = 0; i < 24; ++i) {
    rt::Collider* c = add("enemies", {20.0f + 3 * i, 0, (i % 5) * 1.5f - 3}, i % 3 == 0,
                          {0.6f, 1.8f, 0.6f}, {-0.05f, 0, 0.004f * (i % 3 - 1)}, 0);
    c->center = {0, 0.9f, 0};
  }
  for (int i = 0; i < 10; ++i)
    add("player shots", {2.0f + 4 * i, 1, (i % 4) - 1.5f}, false, {0.3f, 0.3f, 0.3f}, {0.3f, 0, 0},
        2);
  for (int i = 0; i < 3; ++i)
    add("enemy shots", {30.0f - 5 * i, 1, 0}, false, {0.3f, 0.3f, 0.3f}, {-0.3f, 0, 0}, 0);
  for (int i = 0; i < 10; ++i)
    add("soldiers", {-4.0f + 2 * (i % 5), 0, 3.0f * (i / 5) - 1.5f}, true, {0.5f, 0, 0}, {}, 0);
  for (int i = 0; i < 5; ++i)
    add("workers", {-20.0f + 2 * i, 0, -10}, true, {0.4f, 0, 0}, {0.05f, 0, 0}, 0);
  add("mine", {-10, 0, -10}, false, {3, 3, 3}, {}, 0);
  add("house", {-22, 0, -10}, false, {4, 4, 4}, {}, 0);
  add("defeat line", {-8, 0, 0}, false, {1, 4, 40}, {}, 0);
  add("dragon zone", {10, 0, 0}, true, {6, 0, 0}, {}, 0);
  physics.Step();

  int64_t contacts = 0, frame = 0;
  const int64_t entersBefore = gEnters;
  SlowestFrame slowest;
  for (auto _ : state) {
    // Back and forth, so the scene stays a battle however long the benchmark runs.
    const float sign = (frame++ / 600) % 2 == 0 ? 1.0f : -1.0f;
    for (Moving& m : moving) {
      m.object->localPosition += m.velocity * sign;
      if (m.turn != 0)
        m.object->localRotation = m.object->localRotation * rt::Quat::Euler(0, m.turn, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    physics.Step();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    slowest.Add(end - start);
    contacts += static_cast<int64_t>(physics.contactCount());
  }
  ReportCounters(state, static_cast<int>(physics.colliderCount()), contacts, gEnters - entersBefore,
                 slowest);
}
BENCHMARK(BM_BattleStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame's contact count from both, so a reader can see they agree.
void BM_Agreement(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float radius = RadiusFor(n);
  Field field(n, radius);
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  std::vector<rt::SceneObject*> objects;
  for (int i = 0; i < n; ++i)
    objects.push_back(&AddSphere<false>(engine, field, i, radius));
  int64_t mismatches = 0, frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      Advance(field.position[i], field.velocity[i]);
      objects[i]->localPosition = field.position[i];
    }
    engine.physics().Step();
    int64_t found = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        found +=
            (field.position[i] - field.position[j]).SqrMagnitude() <= (2 * radius) * (2 * radius);
    mismatches += found != static_cast<int64_t>(engine.physics().contactCount());
    ++frames;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames_disagreeing"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_Agreement)->Arg(1'000)->Arg(10'000)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
