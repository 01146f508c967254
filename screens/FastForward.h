#pragma once
// The fast-forward button: the game clock eases towards four times normal speed while it is
// held and back towards normal once it is let go. A stopped clock (a battle screen is up) is
// left alone. The HUD's speed control may raise the pace the clock rests at.
#include <array>

#include "platform/Engine.h"

namespace vd {

class FastForward : public rt::Behaviour {
 public:
  static constexpr float kFastScale = 4;
  static constexpr float kNormalScale = 1;
  bool held = false;
  float restScale = kNormalScale;  // where the clock settles when not held

  static constexpr float kSpeedUpSeconds = 5;  // the factor while held is delta time / 5

  void OnTouchDown() { held = true; }
  void OnTouchUp() { held = false; }

  void OnPointerDown(rt::PointerEvent&) override { OnTouchDown(); }
  void OnPointerUp(rt::PointerEvent&) override { OnTouchUp(); }
  // A hidden button never hears its release; it must not stay held.
  void OnDisable() override { held = false; }
  void Update() override;

  std::span<const rt::Operation> Operations() const override { return kOperations; }

 private:
  static constexpr std::array<rt::Operation, 2> kOperations = {
      rt::Op<&FastForward::OnTouchDown>("OnTouchDown"),
      rt::Op<&FastForward::OnTouchUp>("OnTouchUp")};
};

}  // namespace vd
