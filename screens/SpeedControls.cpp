#include "screens/SpeedControls.h"

#include "battle/EnemySpawner.h"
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
  // coming out and the stored tutorial step is never looked up.
  const EnemySpawner* spawner = Spawner();
  if (!spawner || spawner->waves.empty() ||
      spawner->waveIndex + 1 >= static_cast<int>(spawner->waves.size()))
    return false;
  if (spawner->waves[static_cast<size_t>(spawner->waveIndex)].totalEnemies > 0) return false;
  if (engine().prefs().GetInt("tutorial", 0) < 4) return false;  // the waves have not begun
  for (const rt::Ref<Enemy>& enemy : EnemySpawner::enemies())
    if (enemy) return false;
  return true;
}

EnemySpawner* NextWaveNow::Spawner() const {
  if (!spawner_) spawner_ = engine().FindObjectOfType<EnemySpawner>();
  return spawner_.get();
}

void NextWaveNow::Update() {
  if (rt::Button* b = button.get()) b->interactable = Ready();
}

void NextWaveNow::CallNextWave() {
  if (!Ready()) return;
  // The driver's own step starts the wave once the countdown is this low, as if it had run out.
  Spawner()->NextWaveTime = 0;
}

}  // namespace vd
