#pragma once
// The battle HUD's coin and energy counters, and the video button offered at a fixed interval.
#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class StatsUIController : public rt::Behaviour {
 public:
  float adDelay = 60;     // game seconds between two offers of the video button
  float currentTime = 0;  // seconds left until the button is offered again
  rt::Ref<rt::SceneObject> adButton;
  rt::Ref<rt::Text> coinsLabel;
  rt::Ref<rt::Text> energyLabel;

  // The controller that most recently started. A handle, so that once its scene is gone the
  // refresh simply has nowhere to write.
  static inline rt::Ref<StatsUIController> instance;

  static void UpdateUI();
  void WatchVideo();
  // The video the button offers: 500 coins when watched to the end. Whatever the video comes
  // to, or when none is ready, the battle clock runs again if the battle is still on the HUD.
  void PlayRewardVideo();

  void Start() override;
  void Update() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  void ResumeAfterVideo();
};

}  // namespace vd
