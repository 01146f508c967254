/*
 * Drives the level's waves. Start totals what the waves owe and sets two countdowns, one to the
 * next release and one to the next wave. Update runs both down each frame, calling SpwanEnemy for
 * the first and NextWave for the second, and refreshes the HUD label. Progress is shared through
 * BattleState, its events and GameStats, so Start has to run before Update relies on the totals.
 */
#include "battle/EnemySpawner.h"

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

EnemyList& EnemySpawner::enemies() {
  return BattleState::Current().enemies;
}

Enemy* EnemySpawner::Nearest(rt::Vec3 from, float& distance) {
  return enemies().Nearest(from, distance);
}

void EnemySpawner::Start() {
  // Battle set-up.
  BattleState& battle = BattleState::Of(engine());
  battle.enemies.clear();
  // The totals are recomputed from the counts before they are added up below; summing first would
  // use stale totals.
  for (Wave& wave : waves)
    wave.totalEnemies = wave.Sum();
  GameStats::Get().enemiesToKill = 0;
  for (const Wave& wave : waves)
    GameStats::Get().enemiesToKill += wave.totalEnemies;
  battle.enemiesInBattle = GameStats::Get().enemiesToKill;
  battle.wave = waveIndex;
  battle.waves = static_cast<int>(waves.size());
  nextSpawnTime = engine().random().Range(1.1f, 1.5f);
  // With three waves and waveIndex 0 this is the wait of waves[1]; with one wave or none it is 0,
  // and no index is read past the end.
  NextWaveTime = waveIndex + 1 < static_cast<int>(waves.size()) ? waves[waveIndex + 1].wait : 0;
}

void EnemySpawner::Update() {
  if (waves.empty()) return;  // the level has no attack to drive
  // Frozen until the tutorial is over.
  if (engine().prefs().GetInt("tutorial", 0) < 4) return;

  const float dt = engine().time().deltaTime;
  nextSpawnTime -= dt;
  // The timer is set again even when the wave owes nothing, so releases resume at a random moment
  // after the wave changes.
  if (nextSpawnTime <= 0) {
    nextSpawnTime = engine().random().Range(0.5f, 1.5f);
    if (waves[waveIndex].totalEnemies > 0) SpwanEnemy();
  }

  if (NextWaveTime > 0) NextWaveTime -= dt;

  const auto& clock = BattleState::Of(engine()).waveTimeLabel;
  if (rt::Text* label = clock ? clock() : nullptr) {
    const int seconds = static_cast<int>(NextWaveTime);
    // Comparing the label's own text as well makes the spawner restore it after another writer
    // changed it.
    if (waveIndex != shownWave_ || seconds != shownSeconds_ || waves.size() != shownWaves_ ||
        label->text != shownText_) {
      label->text = WaveText();
      shownText_ = label->text;
      shownWave_ = waveIndex;
      shownSeconds_ = seconds;
      shownWaves_ = waves.size();
    }
  }

  // A wave ends on release, not on kills. Thirty enemies need at least 14.5 s after the first
  // release, so a 10 s countdown runs out early and the change waits for the last of them.
  if (NextWaveTime <= 0.5f && !IsLastWave() && waves[waveIndex].totalEnemies < 1) NextWave();
}

const Wave* EnemySpawner::NextWavePreview() const {
  if (waves.empty() || IsLastWave()) return nullptr;
  return &waves[static_cast<size_t>(waveIndex) + 1];
}

std::string EnemySpawner::WaveText() const {
  return "Waves: " + std::to_string(waveIndex + 1) + "/" + std::to_string(waves.size()) +
         " - Next wave in: " + std::to_string(static_cast<int>(NextWaveTime));
}

void EnemySpawner::SpwanEnemy() {
  Wave& wave = waves[waveIndex];
  // The kind each draw from 1 to 10 names: the five animals, then their bosses.
  using K = EnemyKind;
  // This order is not EnemyKind's, which alternates animal and boss: draw 6 is wolfboss, whose
  // enum value is 1. Draws must therefore go through the table and not be cast.
  static constexpr EnemyKind kDraws[10] = {
      K::wolf,     K::rhino,     K::cheetah,     K::bear,     K::elephant,
      K::wolfboss, K::rhinoboss, K::cheetahboss, K::bearboss, K::elephantboss};
  // Draw kinds 1..10 until one the wave still owes comes up: each owed kind equally likely.
  // The loop ends because totalEnemies is the sum of the counts still owed.
  if (wave.Sum() < 1) return;
  EnemyKind kind;
  do
    kind = kDraws[engine().random().Range(1, 11) - 1];
  while (wave[kind] < 1);
  // Both counts drop before the template is tested, so a kind without one cannot hold up the wave
  // change.
  wave[kind] -= 1;
  wave.totalEnemies -= 1;
  const rt::Template& prefab = this->*kTemplates[static_cast<size_t>(kind)];
  if (!prefab) {
    rt::Log::Error("enemy spawner: no template for this kind of enemy; nothing released");
    return;
  }
  rt::SceneObject& made =
      engine().Instantiate(prefab, gameObject().position(), gameObject().rotation());
  BattleState::Of(engine()).events.enemyReleased.Emit(static_cast<size_t>(kind));
  if (Enemy* enemy = IsBoss(kind) ? made.GetComponent<Enemy>() : nullptr)
    BattleState::Of(engine()).events.bossArrived.Emit(*enemy);
}

void EnemySpawner::NextWave() {
  if (IsLastWave()) return;
  ++waveIndex;
  nextSpawnTime = engine().random().Range(1.0f, 4.0f);
  // IsLastWave now judges the new index: going from 1 to 2 of three waves gives 0 and reads no
  // fourth wave.
  NextWaveTime = !IsLastWave() ? waves[waveIndex + 1].wait : 0;
  BattleState& battle = BattleState::Of(engine());
  // Set before the event, so its listeners read the new wave.
  battle.wave = waveIndex;
  battle.events.waveChanged.Emit(waveIndex);
}

}  // namespace vd
