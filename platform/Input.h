#pragma once
// Keyboard and pointer state as behaviours read it during a frame. Devices (the window, the
// headless script, tests) post events; the frame loop applies them at the start of the frame.
#include <bitset>
#include <deque>

#include "platform/Keys.h"
#include "platform/Math.h"

namespace rt {

struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Focus, Pause };
  Kind kind;
  Vec2 position{};
  Key key{};
  bool flag = false;  // focus gained / paused
};

class Input {
 public:
  static constexpr int kKeyCount = static_cast<int>(Key::Z) + 1;

  bool GetKeyDown(Key k) const { return pressed_[Index(k)]; }
  bool GetKey(Key k) const { return held_[Index(k)]; }
  bool GetKeyUp(Key k) const { return released_[Index(k)]; }
  // Only the primary button (0) exists: mouse left or a touch.
  bool GetMouseButtonDown(int button) const { return button == 0 && pointerPressed_; }
  bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && pointerReleased_; }
  // Screen pixels, origin at the top left, y down.
  Vec2 mousePosition() const { return mouse_; }

 private:
  friend class Engine;
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  void BeginFrame() {
    pressed_.reset();
    released_.reset();
    pointerPressed_ = pointerReleased_ = false;
  }

  std::bitset<kKeyCount> pressed_, held_, released_;
  bool pointerPressed_ = false, pointerHeld_ = false, pointerReleased_ = false;
  Vec2 mouse_{};
  std::deque<InputEvent> queue_;
};

}  // namespace rt
