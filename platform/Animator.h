#pragma once
// A small animation state machine: named bools and triggers move it between states, and events
// at set times of a state's clip call a named operation on the object's behaviours.
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

  // The names above turned into places, so a frame compares numbers instead of strings.
  struct Resolved {
    static constexpr int kAnyState = -1;
    static constexpr int kNoState = -2;  // names no state: never matches, never entered
    struct Check {
      int parameter;
      Condition::Kind kind;
    };
    struct Edge {
      int from, to;
      std::vector<Check> checks;
      float exitTime;
    };
    std::vector<std::string> parameters;  // every name a condition reads, first use first
    std::vector<Edge> edges;              // one a transition, in order
    int defaultState = kNoState;
    size_t stateCount = 0;
    int Parameter(std::string_view name) const;
  };
  // Fills `resolved` from the names; done once the controller is built (content loading does
  // it). An animator resolves a controller that was not, or was changed since, for itself.
  void Resolve();
  bool IsResolved() const;
  std::shared_ptr<const Resolved> resolved;
};

class Animator : public Behaviour {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name) { SetFlag(name, true, true); }
  void ResetTrigger(std::string_view name) { SetFlag(name, true, false); }
  void Play(const std::string& stateName);

  const std::string& currentState() const { return state_ ? state_->name : kNone; }
  float stateTime() const { return time_; }

  void Update() override;

 private:
  static inline const std::string kNone;
  // Makes the parameters follow the controller's names (again, when it was swapped).
  bool Prepare() const;
  void SetFlag(std::string_view name, bool trigger, bool value);
  bool Holds(const AnimatorController::Resolved::Edge& e) const;
  void Enter(const AnimatorController::State* s);
  void FireEvents(float from, float to, bool includeEnd);

  mutable const AnimatorController::State* state_ = nullptr;
  // The controller state_ belongs to, kept alive until the next one takes over.
  mutable std::shared_ptr<const AnimatorController> holding_;
  mutable float time_ = 0;
  // By the controller's parameter places; names it does not read live in the maps.
  mutable const AnimatorController* preparedFor_ = nullptr;
  mutable std::shared_ptr<const AnimatorController::Resolved> names_;
  mutable std::vector<char> bools_, triggers_;
  mutable std::map<std::string, bool, std::less<>> otherBools_, otherTriggers_;
};

}  // namespace rt
