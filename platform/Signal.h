#pragma once
// A signal: the game tells, whoever cares listens. Listeners are called in the order they
// connected; a listener may disconnect itself or any other during the call, and one that connects
// during a call is first called by the next one. The handle Connect returns disconnects when it
// goes, so a listener that dies stops listening by itself; a handle that outlives its signal is
// harmless.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rt {

namespace detail {
struct SlotLife {
  bool live = true;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotLife> slot) : slot_(std::move(slot)) {}
  Connection(Connection&& other) noexcept : slot_(std::exchange(other.slot_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      slot_ = std::exchange(other.slot_, {});
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (auto slot = slot_.lock()) slot->live = false;
    slot_.reset();
  }
  bool connected() const {
    auto slot = slot_.lock();
    return slot && slot->live;
  }

 private:
  std::weak_ptr<detail::SlotLife> slot_;
};

template <class... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Connection Connect(std::function<void(Args...)> listener) {
    Prune(*state_);
    auto slot = std::make_shared<Slot>();
    slot->call = std::move(listener);
    state_->slots.push_back(slot);
    return Connection(std::shared_ptr<detail::SlotLife>(slot, &slot->life));
  }

  void Emit(Args... args) {
    // Held for the call: a listener may end the signal's owner.
    const std::shared_ptr<State> state = state_;
    ++state->emitting;
    const size_t count = state->slots.size();  // those connected from here on wait
    for (size_t i = 0; i < count; ++i) {
      const std::shared_ptr<Slot> slot = state->slots[i];
      if (slot->life.live) slot->call(args...);
    }
    --state->emitting;
    Prune(*state);
  }

  size_t listenerCount() const {
    size_t n = 0;
    for (const auto& slot : state_->slots)
      n += slot->life.live ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    detail::SlotLife life;
    std::function<void(Args...)> call;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
    int emitting = 0;
  };
  static void Prune(State& state) {
    if (state.emitting > 0) return;  // an emit in progress walks the list by index
    std::erase_if(state.slots, [](const std::shared_ptr<Slot>& s) { return !s->life.live; });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rt
