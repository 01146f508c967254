#pragma once
// A small animation state machine: named bools and triggers move it between states, and events
// at set times of a state's clip call a named operation on the object's behaviours.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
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
    // By state: the edges that may leave it (its own and the any-state ones that lead
    // elsewhere), in the transitions' order, so a frame looks at no other.
    std::vector<std::vector<int>> leaving;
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

  // A parameter's place in this animator, for callers that set it every frame: look it up
  // once (Start is a good time), then set it by the place with no name to compare. It stays
  // good for this animator's life, whatever controller it is given later.
  struct ParameterId {
    int slot = -1;
  };
  ParameterId Parameter(std::string_view name);

  void SetBool(std::string_view name, bool value) { SetFlag(Parameter(name), false, value); }
  void SetBool(ParameterId id, bool value) { SetFlag(id, false, value); }
  bool GetBool(std::string_view name) const;
  bool GetBool(ParameterId id) const;
  void SetTrigger(std::string_view name) { SetFlag(Parameter(name), true, true); }
  void SetTrigger(ParameterId id) { SetFlag(id, true, true); }
  void ResetTrigger(std::string_view name) { SetFlag(Parameter(name), true, false); }
  void ResetTrigger(ParameterId id) { SetFlag(id, true, false); }
  void Play(const std::string& stateName);

  const std::string& currentState() const { return state_ ? state_->name : kNone; }
  float stateTime() const { return time_; }

  // Inline, so the every-frame pass makes the common frame with no call: a settled state with
  // no events, its clip not yet at its end, where all Step would do is move the time on, the
  // same sum as here.
  void Update() override {
    if (!Ready()) return;
    if (const AnimatorController::State* playing = state_;
        playing && settled_ && playing->events.empty()) {
      const float time = time_ + engine().time().deltaTime * speed;
      if (time < playing->length) {
        time_ = time;
        return;
      }
    }
    Step();
  }

 private:
  static inline const std::string kNone;
  // Whether there is a controller, its names given their slots here.
  bool Ready() const {
    return controller.get() == prepared_.get() ? prepared_ != nullptr : Prepare();
  }
  // Makes the controller's parameters point at this animator's slots (again, when swapped).
  bool Prepare() const;
  void SetFlag(ParameterId id, bool trigger, bool value) {
    Ready();  // a swapped controller takes over at once, as the state it goes on in shows
    auto& flags = trigger ? triggers_ : bools_;
    // An id of no slot here (a default one, say) sets nothing; -1 wraps to past the end.
    const auto slot = static_cast<size_t>(id.slot);
    if (slot >= flags.size() || flags[slot] == value) return;
    flags[slot] = value;
    settled_ = false;
  }
  int Find(std::string_view name) const;
  int SlotFor(std::string_view name) const;  // its slot, made (unset) when it has none
  bool Holds(const AnimatorController::Resolved::Edge& e, bool& waits) const;
  void Enter(const AnimatorController::State* s);
  void Step();
  void FireEvents(float from, float to, bool includeEnd);
  void FireDue(float from, float to, bool includeEnd);

  mutable const AnimatorController::State* state_ = nullptr;
  // The controller state_ belongs to, kept alive until the next one takes over.
  mutable std::shared_ptr<const AnimatorController> holding_;
  mutable float time_ = 0;
  // Every name set here or read by a controller keeps its values in a slot, whichever
  // controller comes next.
  mutable std::vector<std::string> slotNames_;
  mutable std::vector<char> bools_, triggers_;  // by slot
  // The controller the places below were made for, kept so its address stays its own.
  mutable std::shared_ptr<const AnimatorController> prepared_;
  mutable std::shared_ptr<const AnimatorController::Resolved> names_;
  mutable std::vector<int> slotOf_;  // by the controller's parameter place
  // No transition can fire until a parameter, the state or the controller changes: the
  // last look found none that held and none waiting for its exit time.
  mutable bool settled_ = false;
};

}  // namespace rt
