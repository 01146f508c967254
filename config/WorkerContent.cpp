/*
 * Reads the worker template and the worker panel from JSON and returns the first problem as text.
 * Beyond number ranges it checks that the animator can play the worker's walk: the states must
 * exist and a trigger must lead to "walk".
 */
#include "config/WorkerContent.h"

#include "config/JsonReader.h"

namespace vd {

namespace {

// One transition has to meet both tests: it ends in "walk" and has a Trigger condition named
// "walk". A condition of another kind with that name does not count.
bool WalkOnTrigger(const rt::AnimatorController& c) {
  using K = rt::AnimatorController::Condition::Kind;
  for (const auto& t : c.transitions)
    if (t.to == "walk")
      for (const auto& cond : t.conditions)
        if (cond.kind == K::Trigger && cond.parameter == "walk") return true;
  return false;
}

void ReadWorker(const JsonReader& w, WorkerContent& out) {
  out.radius = w.Number("radius", 0.05f, 10);
  out.goldOffset = w.Vector("goldOffset");
  const JsonReader animator = w.Object("animator");
  out.animator = ReadAnimator(animator, {{}, {"walk"}});
  for (const char* state : {"idle", "walk"})
    if (w.ok() && !out.animator.FindState(state))
      animator.FailAt("states", std::string("expected a state named \"") + state + "\"");
  // Every switch between the mine and the house fires "walk".
  if (w.ok() && !WalkOnTrigger(out.animator))
    animator.FailAt("transitions", "expected a transition to \"walk\" on the trigger \"walk\"");
  w.Done();
}

void ReadPanel(const JsonReader& p, WorkerContent& out) {
  // A range starting at 0.1 rejects 0 at load time, whereas the increments below may be 0.
  out.speed = p.Number("speed", 0.1f, 100);  // 0 would leave the workers standing
  out.digGold = p.Int("digGold", 0, 1000000);
  out.CostSpeed = p.Number("CostSpeed", 0, 1000000);
  out.CostDig = p.Int("CostDig", 0, 1000000);
  out.spdInc = p.Number("spdInc", 0, 100);
  out.gldInc = p.Int("gldInc", 0, 1000000);
  out.spdcstInc = p.Number("spdcstInc", 0, 1000000);
  out.gldcstInc = p.Int("gldcstInc", 0, 1000000);
  out.lvls = p.Int("lvls", 0, 100);
  p.Done();
}

std::string Read(const JsonReader& root, WorkerContent& out) {
  ReadWorker(root.Object("worker"), out);
  ReadPanel(root.Object("panel"), out);
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseWorkerContent(std::string_view text, std::string_view source, WorkerContent& out) {
  return ParseContentText(text, source, out, Read);
}

WorkerContentResult LoadWorkerContent(const std::filesystem::path& dir) {
  return LoadContentFile<WorkerContentResult>(dir / "workers.json", Read);
}

}  // namespace vd
