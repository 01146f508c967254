#pragma once
// The battle HUD's coin and energy counters, and the video button offered at a fixed interval.
#include "platform/Object.h"
#include "platform/Signal.h"
#include "platform/UI.h"

namespace vd {

class StatsUIController : public rt::Behaviour {
 public:
  float adDelay = 60;     // game seconds between two offers of the video button
  float currentTime = 0;  // seconds left until the button is offered again
  rt::Ref<rt::SceneObject> adButton;
  rt::Ref<rt::Text> coinsLabel;
  rt::Ref<rt::Text> energyLabel;

  // The controller of the scene in play that most recently started; none once it is gone, so
  // the refresh simply has nowhere to write.
  static rt::Ref<StatsUIController>& instance();

  // Writes the purse into the labels of `instance`; it hears every change of the purse.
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

  rt::Connection purseChanged_;
};

}  // namespace vd
