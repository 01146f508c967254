#pragma once
// The battle scene's screen switcher. For now it carries the HUD's wave label, which the wave
// driver writes every frame; the screens themselves come with the battle screens.
#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class UIManager : public rt::Behaviour {
 public:
  rt::Ref<rt::Text> waveTimeLabel;

  static inline rt::Ref<UIManager> defaultManager;

  void Awake() override { defaultManager = this; }
};

}  // namespace vd
