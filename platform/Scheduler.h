#pragma once
// Delayed and repeating calls, and timed routines, run by the frame loop.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace rt {

struct Clock;

class Scheduler {
 public:
  // A call on game time: a named operation of `owner` or a callable. rate < 0: once.
  // With rate 0 a repeating call comes once a frame.
  uint64_t Add(Behaviour* owner, std::string operation, std::function<void()> call, double due,
               float rate);
  void Cancel(uint64_t id);
  void CancelAll(const Behaviour* owner);
  void CancelNamed(const Behaviour* owner, std::string_view operation);
  bool IsInvoking(const Behaviour* owner, std::string_view operation) const;

  void StartRoutine(Behaviour* owner, Routine routine, const Clock& clock);
  void StopRoutines(const Behaviour* owner);
  size_t routineCount() const { return routines_.size() + endOfFrame_.size(); }

  // Frame step: due calls in the order they fall due, then routines whose wait is over.
  void RunDue(const Clock& clock);
  // End of frame: routines waiting for it.
  void RunEndOfFrame(const Clock& clock);
  void Clear();

 private:
  struct Call {
    uint64_t id;
    Ref<Behaviour> owner;
    bool owned;  // false: the engine's own (delayed removals), ends with nothing
    std::string operation;
    std::function<void()> call;
    double due;
    float rate;
    bool cancelled = false;
    // The named operation, looked up in its owner's table the first time it runs (a class's
    // table never changes).
    bool resolved = false;
    void (*run)(Behaviour&) = nullptr;
  };
  struct Due {
    double due;
    uint64_t id;
    friend bool operator>(const Due& a, const Due& b) {
      return a.due != b.due ? a.due > b.due : a.id > b.id;
    }
  };
  struct Waiting {
    Ref<Behaviour> owner;
    Routine::Handle handle;
    RoutineWait::Kind kind = RoutineWait::Kind::None;
    double deadline = 0;
    uint64_t frame = 0;  // the frame it began waiting in
    std::function<bool()> until;
  };

  void Arm(Waiting& w, const Clock& clock);
  bool Ready(const Waiting& w, const Clock& clock, bool endOfFrame) const;
  void Resume(std::vector<Waiting>& list, const Clock& clock, bool endOfFrame);
  Call* Find(uint64_t id);
  void Finish(Call& c);

  uint64_t nextId_ = 1;
  std::vector<Call> calls_;  // kept sorted by id, so Find is a binary search
  std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
  std::vector<Waiting> routines_;
  std::vector<Waiting> endOfFrame_;  // those waiting for the end of the frame
  std::vector<Waiting> started_;     // routines started while others were resuming
  bool resuming_ = false;
  // Calls cancelled or run their last time and still in calls_: swept once they are half of it,
  // so a frame that ends one call does not walk all the others.
  size_t finished_ = 0;
};

}  // namespace rt
