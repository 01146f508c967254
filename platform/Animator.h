#pragma once
// A small animation state machine: named bools and triggers move it between states, and events
// at set times of a state's clip call a named operation on the object's behaviours.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace rt {

struct AnimatorController {
  struct Event {
    float time = 0;  // seconds into the clip
    std::string operation;
  };
  struct State {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    std::vector<Event> events;
  };
  struct Condition {
    enum class Kind { IsTrue, IsFalse, Trigger };
    std::string parameter;
    Kind kind = Kind::IsTrue;
  };
  struct Transition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<Condition> conditions;
    float exitTime = -1;  // share of the clip played before it may fire; negative: any time
  };
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::string defaultState;

  const State* FindState(std::string_view name) const;
};

class Animator : public Behaviour {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_[name] = false; }
  void Play(const std::string& stateName);

  const std::string& currentState() const { return state_ ? state_->name : kNone; }
  float stateTime() const { return time_; }

  void Update() override;

 private:
  static inline const std::string kNone;
  bool Holds(const AnimatorController::Transition& t) const;
  void Enter(const AnimatorController::State* s);
  void FireEvents(float from, float to, bool includeEnd);

  const AnimatorController::State* state_ = nullptr;
  float time_ = 0;
  std::map<std::string, bool, std::less<>> bools_, triggers_;
};

}  // namespace rt
