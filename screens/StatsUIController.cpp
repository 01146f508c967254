/*
 * Keeps the battle HUD's counters in step with the purse and runs the video offer. A purse event
 * reaches the static refresh, which writes through the scene's current instance. The offer goes
 * from the countdown to the button, then to WatchVideo, which stops the clock, and
 * PlayRewardVideo, whose every path ends in an attempt to restart it.
 */
#include "screens/StatsUIController.h"

#include <string>

#include "ads/AdsManager.h"
#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/VideoAdSdk.h"
#include "screens/UIManager.h"

namespace vd {

namespace {
struct Hud {
  rt::Ref<StatsUIController> instance;
};
}  // namespace

rt::Ref<StatsUIController>& StatsUIController::instance() {
  return rt::Engine::Current()->SceneState<Hud>().instance;
}

void StatsUIController::UpdateUI() {
  StatsUIController* hud = instance().get();
  if (!hud) return;
  if (rt::Text* label = hud->coinsLabel.get()) label->text = std::to_string(GameStats::Get().coins);
  if (rt::Text* label = hud->energyLabel.get())
    label->text = std::to_string(GameStats::Get().energy);
}

void StatsUIController::WatchVideo() {
  // Game time stays stopped until whatever the video leads to restarts it.
  engine().SetTimeScale(0);
  if (rt::SceneObject* button = adButton.get()) button->SetActive(false);
}

void StatsUIController::PlayRewardVideo() {
  AdsManager* ads = AdsManager::Instance();
  rt::VideoAdSdk* video = rt::VideoAdSdk::Current();
  if (!ads || !video || !ads->rewardvidnet()) {
    ResumeAfterVideo();
    return;
  }
  // The result may come after this HUD is gone, so the callback holds a Ref and checks it instead
  // of using `this`.
  const rt::Ref<StatsUIController> self(this);
  video->Show("rewardedVideo", {[self](rt::ShowResult result) {
                if (AdsManager* m = AdsManager::Instance()) m->HandleShowResult1(result);
                if (StatsUIController* hud = self.get()) hud->ResumeAfterVideo();
              }});
}

void StatsUIController::ResumeAfterVideo() {
  // A battle that was paused or ended meanwhile stays as its screen has it.
  const UIManager* ui = UIManager::defaultManager().get();
  if (ui && ui->ActiveScreenName() == "Play") engine().SetTimeScale(1);
}

void StatsUIController::Start() {
  // Set before UpdateUI, which finds its labels through the instance; the stats load first so that
  // the labels show the loaded values.
  instance() = this;
  if (!purseChanged_.connected())
    purseChanged_ = BattleState::Of(engine()).events.purseChanged.Connect([] { UpdateUI(); });
  currentTime = adDelay;
  GameStats::LoadStats();
  UpdateUI();
}

void StatsUIController::Update() {
  if (currentTime > 0) {
    // Counts game time, so a stopped clock holds the offer back too. The countdown restarts when
    // the button is offered, not when it is pressed.
    currentTime -= engine().time().deltaTime;
    return;
  }
  currentTime = adDelay;
  if (rt::SceneObject* button = adButton.get()) button->SetActive(true);
}

std::span<const rt::Operation> StatsUIController::Operations() const {
  // Static because the returned span points into this array after the call ends.
  static constexpr rt::Operation kOps[] = {
      rt::Op<&StatsUIController::WatchVideo>("WatchVideo"),
      rt::Op<&StatsUIController::PlayRewardVideo>("PlayRewardVideo")};
  return kOps;
}

}  // namespace vd
