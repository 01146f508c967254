/*
 * Pays coins and energy for the Shop's reward buttons and rests a button after its press has paid.
 * AdsManager tells which video is ready; where payment depends on the outcome, the panel shows the
 * video itself and waits for the result. A rest disables the button and schedules enablevme or
 * enableme by name, matching the entries in Operations().
 */
#include "ads/RewardPanel.h"

#include "ads/AdsManager.h"
#include "battle/BattleState.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace vd {
namespace {

// An unset holder, or one without a button, is passed over silently.
void SetInteractable(const rt::Ref<rt::SceneObject>& holder, bool on) {
  if (!holder) return;
  if (auto* button = holder->GetComponent<rt::Button>()) button->interactable = on;
}

}  // namespace

void RewardPanel::showvme() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return;
  // The video-ad SDK is tried first and the ad SDK second. With neither ready, the press pays
  // nothing and the button stays usable.
  if (ads->rewardvidnet()) {
    // Paid, and the button rested, only when the result says the video was watched.
    const rt::Ref<RewardPanel> self(this);
    rt::VideoAdSdk::Current()->Show("rewardedVideo", {[self](rt::ShowResult r) {
                                      if (RewardPanel* p = self.get()) p->HandleShowResult(r);
                                    }});
    return;
  }
  if (ads->checkrewardedvidoe()) {
    // The ad SDK's video is paid up front: the payment stands however it is watched.
    PayReward(rewards.video.coins, rewards.video.energy);
    ads->ShowRewardBasedVideo();
    BattleState::Of(engine()).events.purseChanged.Emit();
    SetInteractable(vme, false);
    Invoke("enablevme", rewards.videoRest);
  }
}

void RewardPanel::HandleShowResult(rt::ShowResult result) {
  if (result != rt::ShowResult::Finished) return;
  PaidForVideo();
}

// Reached only from a Finished result, so a skipped video leaves the button ready for another try.
void RewardPanel::PaidForVideo() {
  PayReward(rewards.video.coins, rewards.video.energy);
  SetInteractable(vme, false);
  Invoke("enablevme", rewards.videoRest);
}

void RewardPanel::showme() {
  if (AdsManager* ads = AdsManager::Instance()) ads->oncoinp();
  SetInteractable(intme, false);
  BattleState::Of(engine()).events.purseChanged.Emit();
  Invoke("enableme", rewards.instantRest);
}

// Pays the watchedVideo amounts, not the video button's, and rests no button.
void RewardPanel::showrewards() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->rewardvidnet()) return;
  const rt::Ref<RewardPanel> self(this);
  rt::VideoAdSdk::Current()->Show("rewardedVideo", {[self](rt::ShowResult r) {
                                    if (RewardPanel* p = self.get()) p->HandleShowResult1(r);
                                  }});
}

void RewardPanel::HandleShowResult1(rt::ShowResult result) {
  if (result == rt::ShowResult::Finished)
    PayReward(rewards.watchedVideo.coins, rewards.watchedVideo.energy);
}

void RewardPanel::enablevme() {
  SetInteractable(vme, true);
}

void RewardPanel::enableme() {
  SetInteractable(intme, true);
}

std::span<const rt::Operation> RewardPanel::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&RewardPanel::showvme>("showvme"),
      rt::Op<&RewardPanel::showme>("showme"),
      rt::Op<&RewardPanel::showrewards>("showrewards"),
      rt::Op<&RewardPanel::enablevme>("enablevme"),
      rt::Op<&RewardPanel::enableme>("enableme"),
  };
  return kOps;
}

void checkad::Start() {
  // Tested once: a video that becomes ready later does not bring the object back.
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->rewardvidnet()) gameObject().SetActive(false);
}

void rewardedbtnssss::Start() {
  instance = this;
  if (rewardedbtngo) rewardedbtngo->SetActive(false);
}

}  // namespace vd
