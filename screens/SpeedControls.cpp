#include "screens/SpeedControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "screens/FastForward.h"

namespace vd {

void SpeedControl::CycleSpeed() {
  chosen = (chosen + 1) % static_cast<int>(kSpeeds.size());
  FastForward* ff = fastForward.get();
  if (ff) ff->restScale = speed();
  // A running clock takes the new pace at once (a stopped one stays stopped; fast-forward held
  // keeps its own pace).
  if (engine().timeScale() > 0 && !(ff && ff->held)) engine().SetTimeScale(speed());
  Show();
}

void SpeedControl::Show() {
  if (rt::Text* text = label.get())
    text->text = caption + " " + std::to_string(static_cast<int>(speed())) + "x";
}

bool NextWaveNow::Ready() const {
  // Every test is a plain read, so the cheap ones go first: in most frames a wave is still
  // coming out and the stored tutorial step is never looked up. Animals still on the field do
  // not hold a call back, as they never hold a wave back.
  // While the clock stands still (a panel over the battle) nothing is called nor paid for.
  if (engine().timeScale() <= 0) return false;
  const EnemySpawner* spawner = Spawner();
  if (!spawner || spawner->waves.empty() ||
      spawner->waveIndex + 1 >= static_cast<int>(spawner->waves.size()))
    return false;
  if (spawner->waves[static_cast<size_t>(spawner->waveIndex)].totalEnemies > 0) return false;
  return engine().prefs().GetInt("tutorial", 0) >= 4;  // else the waves have not begun
}

int NextWaveNow::Bonus() const {
  if (bonusPerSecond <= 0 || !Ready()) return 0;
  // The driver starts the wave itself once the countdown is down to this.
  constexpr float kDriverStarts = 0.5f;
  const float saved = std::max(0.0f, Spawner()->NextWaveTime - kDriverStarts);
  return static_cast<int>(std::floor(saved * bonusPerSecond));
}

EnemySpawner* NextWaveNow::Spawner() const {
  if (!spawner_) spawner_ = engine().FindObjectOfType<EnemySpawner>();
  return spawner_.get();
}

void NextWaveNow::Update() {
  if (rt::Button* b = button.get()) b->interactable = Ready();
  if (rt::Text* text = label.get()) {
    const int bonus = Bonus();
    std::string shown = caption;
    if (bonus > 0) shown += " +" + std::to_string(bonus);
    if (text->text != shown) text->text = std::move(shown);
  }
}

void NextWaveNow::CallNextWave() {
  if (!Ready()) return;
  const int bonus = Bonus();
  // The driver's own step starts the wave once the countdown is this low, as if it had run out;
  // a second call before that step finds no seconds left to pay for.
  Spawner()->NextWaveTime = 0;
  if (bonus > 0) GameStats::AddCoins(bonus);  // stored and flushed, as every change of coins
}

}  // namespace vd
