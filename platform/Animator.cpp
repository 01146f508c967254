#include "platform/Animator.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace rt {

const AnimatorController::State* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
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
  time_ = 0;
}

bool Animator::Holds(const AnimatorController::Transition& t) const {
  if (!t.from.empty() && t.from != state_->name) return false;
  if (t.from.empty() && t.to == state_->name) return false;  // any-state: not into itself
  if (t.exitTime >= 0 && (state_->length <= 0 ? 1.0f : time_ / state_->length) < t.exitTime)
    return false;
  for (const auto& c : t.conditions) {
    using K = AnimatorController::Condition::Kind;
    const bool value = c.kind == K::Trigger
                           ? (triggers_.count(c.parameter) && triggers_.at(c.parameter))
                           : GetBool(c.parameter);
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
  if (!controller) return;
  if (!state_) {
    state_ = controller->FindState(controller->defaultState);
    if (!state_) return;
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
  for (const auto& t : controller->transitions) {
    if (!Holds(t)) continue;
    for (const auto& c : t.conditions)
      if (c.kind == AnimatorController::Condition::Kind::Trigger) triggers_[c.parameter] = false;
    if (const auto* next = controller->FindState(t.to)) Enter(next);
    break;
  }
}

}  // namespace rt
