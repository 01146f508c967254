/*
 * Counts down to the next video offer and copies the stored coin and energy totals into the labels
 * of the controller that started last. Pressing the button hides it without touching the
 * countdown.
 */
#include "battle/StatsUIController.h"

#include <string>

#include "battle/GameStats.h"
#include "platform/Engine.h"

namespace vd {

void StatsUIController::UpdateUI() {
  StatsUIController* hud = instance.get();
  if (!hud) return;
  if (rt::Text* label = hud->coinsLabel.get()) label->text = std::to_string(GameStats::coins);
  if (rt::Text* label = hud->energyLabel.get()) label->text = std::to_string(GameStats::energy);
}

void StatsUIController::WatchVideo() {
  // Game time stays stopped until whatever the video leads to restarts it.
  engine().SetTimeScale(0);
  if (rt::SceneObject* button = adButton.get()) button->SetActive(false);
}

void StatsUIController::Start() {
  instance = this;
  currentTime = adDelay;
  // Must precede the refresh, which writes whatever totals are in memory.
  GameStats::LoadStats();
  UpdateUI();
}

void StatsUIController::Update() {
  if (currentTime > 0) {
    currentTime -= engine().time().deltaTime;
    // The frame that brings the count to zero also leaves here, so the button appears one frame
    // later.
    return;
  }
  currentTime = adDelay;
  if (rt::SceneObject* button = adButton.get()) button->SetActive(true);
}

std::span<const rt::Operation> StatsUIController::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&StatsUIController::WatchVideo>("WatchVideo")};
  return kOps;
}

}  // namespace vd
