#include "platform/Animator.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace rt {

const AnimatorController::State* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

int AnimatorController::Resolved::Parameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i] == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::Resolve() {
  auto r = std::make_shared<Resolved>();
  auto stateIndex = [this](std::string_view name) {
    const State* s = FindState(name);
    return s ? static_cast<int>(s - states.data()) : Resolved::kNoState;
  };
  for (const Transition& t : transitions) {
    Resolved::Edge edge{t.from.empty() ? Resolved::kAnyState : stateIndex(t.from),
                        stateIndex(t.to),
                        {},
                        t.exitTime};
    for (const Condition& c : t.conditions) {
      int p = r->Parameter(c.parameter);
      if (p < 0) {
        p = static_cast<int>(r->parameters.size());
        r->parameters.push_back(c.parameter);
      }
      edge.checks.push_back({p, c.kind});
    }
    r->edges.push_back(std::move(edge));
  }
  r->leaving.resize(states.size());
  for (size_t s = 0; s < states.size(); ++s)
    for (size_t i = 0; i < r->edges.size(); ++i) {
      const Resolved::Edge& e = r->edges[i];
      const int state = static_cast<int>(s);
      // An any-state edge never leads back into the state it leaves.
      if (e.from == state || (e.from == Resolved::kAnyState && e.to != state))
        r->leaving[s].push_back(static_cast<int>(i));
    }
  r->defaultState = stateIndex(defaultState);
  r->stateCount = states.size();
  resolved = std::move(r);
}

bool AnimatorController::IsResolved() const {
  return resolved && resolved->edges.size() == transitions.size() &&
         resolved->stateCount == states.size();
}

bool Animator::Prepare() const {
  const AnimatorController* c = controller.get();
  std::shared_ptr<const AnimatorController::Resolved> names;
  if (c) {
    if (c->IsResolved()) {
      names = c->resolved;
    } else {
      AnimatorController copy = *c;
      copy.Resolve();
      names = copy.resolved;
    }
  }
  // The values stay in their slots by name; only the controller's places move.
  slotOf_.clear();
  if (names)
    for (const std::string& name : names->parameters)
      slotOf_.push_back(SlotFor(name));
  names_ = std::move(names);
  prepared_ = controller;
  settled_ = false;
  // A swapped controller goes on in its state of the same name, or starts over without one.
  if (state_) {
    state_ = c ? c->FindState(state_->name) : nullptr;
    if (!state_) time_ = 0;
  }
  holding_ = controller;
  return c != nullptr;
}

int Animator::Find(std::string_view name) const {
  for (size_t i = 0; i < slotNames_.size(); ++i)
    if (slotNames_[i] == name) return static_cast<int>(i);
  return -1;
}

int Animator::SlotFor(std::string_view name) const {
  int slot = Find(name);
  if (slot < 0) {
    slot = static_cast<int>(slotNames_.size());
    slotNames_.emplace_back(name);
    bools_.push_back(0);
    triggers_.push_back(0);
  }
  return slot;
}

Animator::ParameterId Animator::Parameter(std::string_view name) {
  return {SlotFor(name)};
}

bool Animator::GetBool(std::string_view name) const {
  return GetBool(ParameterId{Find(name)});
}

bool Animator::GetBool(ParameterId id) const {
  Ready();
  const auto slot = static_cast<size_t>(id.slot);
  return slot < bools_.size() && bools_[slot] != 0;
}

void Animator::Play(const std::string& stateName) {
  if (!controller) return;
  if (const auto* s = controller->FindState(stateName))
    Enter(s);
  else
    Log::Error("animator on \"" + gameObject().name + "\": no state \"" + stateName + "\"");
}

void Animator::Enter(const AnimatorController::State* s) {
  state_ = s;
  holding_ = controller;
  time_ = 0;
  settled_ = false;
}

// Whether the edge (one that leaves the current state) fires now; `waits` is set when it
// has an exit time, so the answer may change with no parameter changing.
bool Animator::Holds(const AnimatorController::Resolved::Edge& e, bool& waits) const {
  if (e.exitTime >= 0) {
    waits = true;
    if ((state_->length <= 0 ? 1.0f : time_ / state_->length) < e.exitTime) return false;
  }
  for (const auto& c : e.checks) {
    using K = AnimatorController::Condition::Kind;
    const auto slot = static_cast<size_t>(slotOf_[static_cast<size_t>(c.parameter)]);
    const bool value = (c.kind == K::Trigger ? triggers_ : bools_)[slot] != 0;
    if (value != (c.kind != K::IsFalse)) return false;
  }
  return true;
}

namespace {

bool Due(const AnimatorController::Event& e, float from, float to, bool includeEnd) {
  return e.time >= from && (e.time < to || (includeEnd && e.time <= to));
}

}  // namespace

void Animator::FireEvents(float from, float to, bool includeEnd) {
  // Most frames of most clips have no event due: they get away with this look.
  const auto& events = state_->events;
  if (std::none_of(events.begin(), events.end(),
                   [&](const auto& e) { return Due(e, from, to, includeEnd); }))
    return;
  FireDue(from, to, includeEnd);
}

void Animator::FireDue(float from, float to, bool includeEnd) {
  // Copy the names first: an event may remove this animator's object or change its state.
  std::vector<std::string> ops;
  for (const auto& e : state_->events)
    if (Due(e, from, to, includeEnd)) ops.push_back(e.operation);
  for (const auto& op : ops)
    if (gameObject().SendMessage(op) == 0)
      Log::Error("animation event \"" + op + "\": no such operation on \"" + gameObject().name +
                 "\"");
}

void Animator::Step() {
  if (!state_) {
    if (names_->defaultState < 0) return;
    state_ = &controller->states[static_cast<size_t>(names_->defaultState)];
    holding_ = controller;
  }
  const AnimatorController::State* playing = state_;
  const float previous = time_;
  time_ += engine().time().deltaTime * speed;
  if (playing->loop && playing->length > 0) {
    float from = previous;
    while (time_ >= playing->length && state_ == playing) {
      FireEvents(from, playing->length, false);
      time_ -= playing->length;
      from = 0;
    }
    if (state_ == playing) FireEvents(from, time_, false);
  } else {
    const bool ended = time_ >= playing->length && previous < playing->length;
    FireEvents(previous, std::min(time_, playing->length), ended);
    if (state_ == playing) time_ = std::min(time_, playing->length);
  }
  if (state_ != playing) return;  // an event chose the next state
  // An event may have swapped the controller; its names then need their places again.
  if (!Ready() || settled_) return;
  bool waits = false;
  const size_t current = static_cast<size_t>(state_ - controller->states.data());
  for (const int i : names_->leaving[current]) {
    const auto& e = names_->edges[static_cast<size_t>(i)];
    if (!Holds(e, waits)) continue;
    for (const auto& c : e.checks)
      if (c.kind == AnimatorController::Condition::Kind::Trigger)
        triggers_[static_cast<size_t>(slotOf_[static_cast<size_t>(c.parameter)])] = 0;
    if (e.to >= 0) Enter(&controller->states[static_cast<size_t>(e.to)]);
    return;
  }
  // Nothing fired, and nothing will until a parameter, the state or the controller changes.
  settled_ = !waits;
}

}  // namespace rt
