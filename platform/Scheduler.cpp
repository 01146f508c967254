#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace rt {

uint64_t Scheduler::Add(Behaviour* owner, std::string operation, std::function<void()> call,
                        double due, float rate) {
  const uint64_t id = nextId_++;
  calls_.push_back({id, Ref<Behaviour>(owner), owner != nullptr, std::move(operation),
                    std::move(call), due, rate});
  queue_.push({due, id});
  return id;
}

Scheduler::Call* Scheduler::Find(uint64_t id) {
  auto it = std::lower_bound(calls_.begin(), calls_.end(), id,
                             [](const Call& c, uint64_t key) { return c.id < key; });
  return it != calls_.end() && it->id == id ? &*it : nullptr;
}

void Scheduler::Finish(Call& c) {
  if (c.cancelled) return;
  c.cancelled = true;
  ++finished_;
}

void Scheduler::Cancel(uint64_t id) {
  if (Call* c = Find(id)) Finish(*c);
}

void Scheduler::CancelAll(const Behaviour* owner) {
  for (auto& c : calls_)
    if (c.owner.get() == owner) Finish(c);
}

void Scheduler::CancelNamed(const Behaviour* owner, std::string_view operation) {
  for (auto& c : calls_)
    if (c.owner.get() == owner && !c.call && c.operation == operation) Finish(c);
}

bool Scheduler::IsInvoking(const Behaviour* owner, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.owner.get() == owner && !c.call && c.operation == operation;
  });
}

void Scheduler::RunDue(const Clock& clock) {
  // Calls that fall due during this step wait for the next frame, so a repeating call with a
  // rate of 0 comes once a frame instead of forever.
  const uint64_t lastId = nextId_ - 1;
  std::vector<Due> again;
  while (!queue_.empty() && queue_.top().due <= clock.time) {
    const Due next = queue_.top();
    queue_.pop();
    if (next.id > lastId) {
      again.push_back(next);
      continue;
    }
    Call* call = Find(next.id);
    if (!call) continue;
    Behaviour* owner = call->owner.get();
    if (call->cancelled || (call->owned && !owner)) {
      Finish(*call);
      continue;
    }
    const bool repeating = call->rate >= 0;
    if (repeating) {
      // Repeats add up from the due time, not from now, so they never drift.
      call->due += call->rate > 0 ? call->rate : 0.0;
      if (call->rate > 0) {
        queue_.push({call->due, call->id});
      } else {
        again.push_back({clock.time, call->id});
      }
    } else {
      Finish(*call);
    }
    // Take what we need: the call may add calls (and so move the vector) while it runs. A
    // call that comes once is over, so its callable moves out instead of being copied.
    if (call->call) {
      auto fn = repeating ? call->call : std::move(call->call);
      fn();
    } else {
      if (!call->resolved) {
        call->resolved = true;
        for (const Operation& op : owner->Operations())
          if (op.name == call->operation) {
            call->run = op.call;
            break;
          }
      }
      if (auto run = call->run) {
        run(*owner);
      } else {
        Log::Error("timed call \"" + call->operation + "\": no such operation on object \"" +
                   owner->gameObject().name + "\"");
      }
    }
  }
  for (const auto& d : again)
    queue_.push(d);
  if (finished_ > 0 && finished_ * 2 >= calls_.size()) {
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
    finished_ = 0;
  }

  Resume(routines_, clock, false);
}

void Scheduler::RunEndOfFrame(const Clock& clock) {
  Resume(endOfFrame_, clock, true);
}

void Scheduler::StartRoutine(Behaviour* owner, Routine routine, const Clock& clock) {
  if (routine.done()) return;  // ran to its end without waiting
  Waiting w;
  w.owner = owner;
  w.handle = routine.Release();
  Arm(w, clock);
  if (resuming_)
    started_.push_back(std::move(w));
  else
    (w.kind == RoutineWait::Kind::EndOfFrame ? endOfFrame_ : routines_).push_back(std::move(w));
}

void Scheduler::Arm(Waiting& w, const Clock& clock) {
  RoutineWait& wait = w.handle.promise().wait;
  w.kind = wait.kind;
  w.frame = clock.frameCount;
  w.until = std::move(wait.until);
  switch (wait.kind) {
    case RoutineWait::Kind::GameSeconds:
      w.deadline = clock.time + wait.seconds;
      break;
    case RoutineWait::Kind::RealSeconds:
      w.deadline = clock.realtimeSinceStartup + wait.seconds;
      break;
    default:
      w.deadline = 0;
  }
  wait = {};
}

bool Scheduler::Ready(const Waiting& w, const Clock& clock, bool endOfFrame) const {
  using K = RoutineWait::Kind;
  if (endOfFrame) return w.kind == K::EndOfFrame;
  switch (w.kind) {
    case K::GameSeconds:
      return clock.time >= w.deadline && clock.frameCount > w.frame;
    case K::RealSeconds:
      return clock.realtimeSinceStartup >= w.deadline && clock.frameCount > w.frame;
    case K::NextFrame:
      return clock.frameCount > w.frame;
    case K::Until:
      return w.until && w.until();
    case K::EndOfFrame:
    case K::None:
      return false;
  }
  return false;
}

void Scheduler::Resume(std::vector<Waiting>& list, const Clock& clock, bool endOfFrame) {
  resuming_ = true;
  auto misplaced = [endOfFrame](const Waiting& w) {
    return (w.kind == RoutineWait::Kind::EndOfFrame) != endOfFrame;
  };
  bool changed = false;  // a routine ended or now waits in the other list
  for (auto& w : list) {
    if (!w.handle) continue;
    Behaviour* owner = w.owner.get();
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      w.handle.destroy();
      w.handle = {};
      changed = true;
      continue;
    }
    if (!Ready(w, clock, endOfFrame)) continue;
    w.handle.resume();
    if (w.handle.done()) {
      w.handle.destroy();
      w.handle = {};
      changed = true;
    } else {
      Arm(w, clock);
      changed = changed || misplaced(w);
    }
  }
  resuming_ = false;
  // Routines waiting for the end of the frame live in a list of their own, so the end-of-frame
  // pass looks only at them.
  if (changed) {
    std::vector<Waiting>& other = endOfFrame ? routines_ : endOfFrame_;
    for (auto& w : list)
      if (w.handle && misplaced(w)) other.push_back(std::exchange(w, Waiting{}));
    std::erase_if(list, [](const Waiting& w) { return !w.handle; });
  }
  for (auto& w : started_)
    (w.kind == RoutineWait::Kind::EndOfFrame ? endOfFrame_ : routines_).push_back(std::move(w));
  started_.clear();
}

void Scheduler::StopRoutines(const Behaviour* owner) {
  auto stop = [owner](std::vector<Waiting>& list) {
    for (auto& w : list) {
      // A routine that is running right now cannot be destroyed under itself, so routines
      // are only let go of here and destroyed when the frame loop next looks at them.
      if (w.handle && w.owner.get() == owner) w.owner = nullptr;
    }
  };
  stop(routines_);
  stop(endOfFrame_);
  stop(started_);
}

void Scheduler::Clear() {
  for (auto& w : routines_)
    if (w.handle) w.handle.destroy();
  for (auto& w : started_)
    if (w.handle) w.handle.destroy();
  for (auto& w : endOfFrame_)
    if (w.handle) w.handle.destroy();
  endOfFrame_.clear();
  routines_.clear();
  started_.clear();
  calls_.clear();
  queue_ = {};
  finished_ = 0;
}

}  // namespace rt
