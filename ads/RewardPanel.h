#pragma once
// The Shop panel's rewards for watching videos: the video-reward button (coins and energy for a
// watched video, then a rest) and the instant-reward button (coins and energy at once, then a
// shorter rest), as content/rewards.json says; and two small behaviours that hide ad buttons.
#include <span>

#include "config/RewardContent.h"
#include "platform/Object.h"
#include "platform/VideoAdSdk.h"

namespace vd {

class RewardPanel : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> vme;    // carries the video-reward button
  rt::Ref<rt::SceneObject> intme;  // carries the instant-reward button

  RewardContent rewards;  // what the buttons pay and how long they rest (game seconds)

  void showvme();
  void showme();
  void showrewards();
  void HandleShowResult(rt::ShowResult result);
  void HandleShowResult1(rt::ShowResult result);
  void enablevme();
  void enableme();

  std::span<const rt::Operation> Operations() const override;

 private:
  void PaidForVideo();
};

// Hides its own object on its first frame when no video of the video-ad SDK is ready.
class checkad : public rt::Behaviour {
 public:
  void Start() override;
};

// Hides a rewarded button on its first frame.
class rewardedbtnssss : public rt::Behaviour {
 public:
  static inline rt::Ref<rewardedbtnssss> instance;  // the last one started; nothing reads it
  rt::Ref<rt::SceneObject> rewardedbtngo;

  void Start() override;
};

}  // namespace vd
