#pragma once
// The battle scene's screen switcher: the six battle panels and the game clock around them.
#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

enum class UIType { Play = 0, Defeat = 1, Victory = 2, Upgrade = 3, Shop = 4, Pause = 5 };

class UIManager : public rt::Behaviour {
 public:
  rt::Ref<rt::Text> waveTimeLabel;

  static inline rt::Ref<UIManager> defaultManager;

  void ShowUI(UIType type, bool hideActiveUI);

  void Awake() override { defaultManager = this; }
};

}  // namespace vd
