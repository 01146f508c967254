#include "platform/Animator.h"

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
  if (c == preparedFor_ && (!c || names_)) return c != nullptr;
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
  // Carry every value over by name, to the new places or to the maps.
  if (names_)
    for (size_t i = 0; i < names_->parameters.size(); ++i) {
      otherBools_[names_->parameters[i]] = bools_[i] != 0;
      otherTriggers_[names_->parameters[i]] = triggers_[i] != 0;
    }
  bools_.assign(names ? names->parameters.size() : 0, 0);
  triggers_.assign(bools_.size(), 0);
  if (names)
    for (size_t i = 0; i < names->parameters.size(); ++i) {
      const std::string& name = names->parameters[i];
      if (auto it = otherBools_.find(name); it != otherBools_.end()) {
        bools_[i] = it->second;
        otherBools_.erase(it);
      }
      if (auto it = otherTriggers_.find(name); it != otherTriggers_.end()) {
        triggers_[i] = it->second;
        otherTriggers_.erase(it);
      }
    }
  names_ = std::move(names);
  preparedFor_ = c;
  // A swapped controller goes on in its state of the same name, or starts over without one.
  if (state_) {
    state_ = c ? c->FindState(state_->name) : nullptr;
    if (!state_) time_ = 0;
  }
  holding_ = controller;
  return c != nullptr;
}

void Animator::SetFlag(std::string_view name, bool trigger, bool value) {
  const int p = Prepare() ? names_->Parameter(name) : -1;
  if (p >= 0) {
    (trigger ? triggers_ : bools_)[static_cast<size_t>(p)] = value;
    return;
  }
  auto& other = trigger ? otherTriggers_ : otherBools_;
  if (auto it = other.find(name); it != other.end())
    it->second = value;
  else
    other.emplace(std::string(name), value);
}

void Animator::SetBool(std::string_view name, bool value) {
  SetFlag(name, false, value);
}

bool Animator::GetBool(std::string_view name) const {
  const int p = Prepare() ? names_->Parameter(name) : -1;
  if (p >= 0) return bools_[static_cast<size_t>(p)] != 0;
  auto it = otherBools_.find(name);
  return it != otherBools_.end() && it->second;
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
}

bool Animator::Holds(const AnimatorController::Resolved::Edge& e) const {
  using R = AnimatorController::Resolved;
  const int current = static_cast<int>(state_ - controller->states.data());
  if (e.from != R::kAnyState && e.from != current) return false;
  if (e.from == R::kAnyState && e.to == current) return false;  // any-state: not into itself
  if (e.exitTime >= 0 && (state_->length <= 0 ? 1.0f : time_ / state_->length) < e.exitTime)
    return false;
  for (const auto& c : e.checks) {
    using K = AnimatorController::Condition::Kind;
    const bool value = (c.kind == K::Trigger ? triggers_ : bools_)[c.parameter] != 0;
    if (value != (c.kind != K::IsFalse)) return false;
  }
  return true;
}

void Animator::FireEvents(float from, float to, bool includeEnd) {
  // Copy the names first: an event may remove this animator's object or change its state.
  std::vector<std::string> due;
  for (const auto& e : state_->events)
    if (e.time >= from && (e.time < to || (includeEnd && e.time <= to))) due.push_back(e.operation);
  for (const auto& op : due)
    if (gameObject().SendMessage(op) == 0)
      Log::Error("animation event \"" + op + "\": no such operation on \"" + gameObject().name +
                 "\"");
}

void Animator::Update() {
  if (!Prepare()) return;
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
  if (!Prepare()) return;
  for (const auto& e : names_->edges) {
    if (!Holds(e)) continue;
    for (const auto& c : e.checks)
      if (c.kind == AnimatorController::Condition::Kind::Trigger) triggers_[c.parameter] = 0;
    if (e.to >= 0) Enter(&controller->states[static_cast<size_t>(e.to)]);
    break;
  }
}

}  // namespace rt
