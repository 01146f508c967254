// An animator-heavy frame: 1,000 or 10,000 units, each with an animator like an enemy's (run,
// attack with an event that calls Shoot, dead) and a behaviour that sets its bools every
// frame, as the enemies do, walking for three seconds and standing to attack for one, each
// in its own phase. BM_Animators times the parameters and the animators alone;
// BM_AnimatedUnits adds the unit turning toward a goal and walking, as an enemy does.
// The second argument says how the bools are set: 0 by name, 1 by a parameter id looked up
// at Start. Compare ns_per_unit of equal counts.
//
// Measured on one pinned core of a shared 15-core VM (9 runs each, min/median/max in us):
// before the animator kept its parameters in slots, 1,000 units by name: animators alone
// 41.5/50.7/92.4, whole units 142.8/166.9/235.9. After: animators alone by name
// 22.9/25.6/42.1, by id 13.0/14.8/31.2; whole units by id 100.0/118.5/133.3 (turning's square
// roots and divisions are most of what is left). In instructions a frame (callgrind): animators
// 613k before, 367k by name and 208k by id after; whole units 1,040k before, 529k by id after.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::shared_ptr<const rt::AnimatorController> UnitController() {
  using K = rt::AnimatorController::Condition::Kind;
  auto c = std::make_shared<rt::AnimatorController>();
  c->states = {{"run", 0.6f, true, {}},
               {"attack", 1.2f, true, {{0.5f, "Shoot"}}},
               {"dead", 1.2f, false, {}}};
  c->transitions = {{"", "dead", {{"dead", K::Trigger}}, -1},
                    {"run", "attack", {{"attack", K::IsTrue}, {"run", K::IsFalse}}, -1},
                    {"attack", "run", {{"run", K::IsTrue}, {"attack", K::IsFalse}}, -1}};
  c->defaultState = "run";
  c->Resolve();
  return c;
}

class Unit final : public rt::Behaviour {
 public:
  bool byId = false;
  bool walks = false;
  uint64_t phase = 0;  // frames
  rt::Vec3 goal{0, 0, 1000};
  uint64_t shots = 0;

  void Start() override {
    animator_ = gameObject().GetComponent<rt::Animator>();
    runId_ = animator_->Parameter("run");
    attackId_ = animator_->Parameter("attack");
  }
  void Update() override {
    const rt::Clock& clock = engine().time();
    const bool running = (clock.frameCount + phase) % 240 < 180;
    if (byId) {
      animator_->SetBool(runId_, running);
      animator_->SetBool(attackId_, !running);
    } else {
      animator_->SetBool("run", running);
      animator_->SetBool("attack", !running);
    }
    if (!walks) return;
    rt::SceneObject& self = gameObject();
    rt::Vec3 direction = goal - self.position();
    direction.y = 0;
    self.SetRotation(turning_.Toward(self.rotation(), direction, 6 * clock.deltaTime));
    if (running) self.SetPosition(self.position() + self.forward() * (3 * clock.deltaTime));
  }
  void Shoot() { ++shots; }
  std::span<const rt::Operation> Operations() const override {
    static constexpr rt::Operation kOps[] = {rt::Op<&Unit::Shoot>("Shoot")};
    return kOps;
  }

 private:
  rt::Animator* animator_ = nullptr;
  rt::Animator::ParameterId runId_, attackId_;
  rt::Turning turning_;
};

void Frames(benchmark::State& state, bool walks) {
  const int count = static_cast<int>(state.range(0));
  const bool byId = state.range(1) != 0;
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  const auto controller = UnitController();
  std::vector<Unit*> units;
  for (int i = 0; i < count; ++i) {
    rt::SceneObject& o = engine.CreateObject("unit");
    o.localPosition = {static_cast<float>(i % 100) - 50, 0, static_cast<float>(i / 100)};
    o.AddComponent<rt::Animator>().controller = controller;
    Unit& u = o.AddComponent<Unit>();
    u.byId = byId;
    u.walks = walks;
    u.phase = static_cast<uint64_t>(i) * 240 / static_cast<uint64_t>(count);
    units.push_back(&u);
  }
  // A few seconds first, so every unit has walked, attacked and shot before the timing.
  for (int f = 0; f < 300; ++f)
    engine.Step(kFrame);
  for (auto _ : state)
    engine.Step(kFrame);
  uint64_t shots = 0;
  for (const Unit* u : units)
    shots += u->shots;
  if (shots < static_cast<uint64_t>(count)) state.SkipWithError("units stopped attacking");
  state.counters["ns_per_unit"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both cases: 1,000 and 10,000 units, each by name and by id.
void UnitsByNameAndById(benchmark::internal::Benchmark* b) {
  b->ArgNames({"units", "by_id"});
  for (int units : {1'000, 10'000})
    for (int byId : {0, 1})
      b->Args({units, byId});
  b->Unit(benchmark::kMicrosecond);
}

void BM_Animators(benchmark::State& state) {
  Frames(state, false);
}
BENCHMARK(BM_Animators)->Apply(UnitsByNameAndById);

void BM_AnimatedUnits(benchmark::State& state) {
  Frames(state, true);
}
BENCHMARK(BM_AnimatedUnits)->Apply(UnitsByNameAndById);

}  // namespace

BENCHMARK_MAIN();
