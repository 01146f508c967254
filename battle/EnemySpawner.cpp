#include "battle/EnemySpawner.h"

#include <cstdint>
#include <cstring>

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

namespace {

// The enemies list resolved to the objects whose positions a search reads, in its order: every
// soldier's attack searches the whole list, and following each handle to its enemy and on to its
// object costs several cache misses an enemy. It serves while the list holds the very same
// handles (compared byte for byte) and no enemy has been made or freed since: a handle's liveness
// changes only when its enemy is freed, and the same bytes can name another enemy only once the
// first one's memory has been reused by a new one. Positions are always read afresh.
struct Resolved {
  const rt::SceneObject* object;
  Enemy* enemy;
};
struct Roll {
  std::vector<unsigned char> handles;  // the list's bytes when it was resolved
  uint64_t lifeEvents = 0;             // Enemy::LifeEvents() then
  std::vector<Resolved> living;
};

// A handle is its pointers and nothing else, so equal bytes are equal handles (no padding).
static_assert(sizeof(rt::Ref<Enemy>) == 3 * sizeof(void*));

const std::vector<Resolved>& ResolvedEnemies(const std::vector<rt::Ref<Enemy>>& enemies) {
  static Roll roll;
  const size_t bytes = enemies.size() * sizeof(rt::Ref<Enemy>);
  const auto* now = reinterpret_cast<const unsigned char*>(enemies.data());
  if (roll.lifeEvents == Enemy::LifeEvents() && roll.handles.size() == bytes &&
      (bytes == 0 || std::memcmp(roll.handles.data(), now, bytes) == 0))
    return roll.living;
  roll.handles.assign(now, now + bytes);
  roll.lifeEvents = Enemy::LifeEvents();
  roll.living.clear();
  for (const rt::Ref<Enemy>& ref : enemies)
    if (Enemy* enemy = ref.get()) roll.living.push_back({&enemy->gameObject(), enemy});
  return roll.living;
}

}  // namespace

std::vector<rt::Ref<Enemy>>& EnemySpawner::enemies() {
  return BattleState::Current().enemies;
}

Enemy* EnemySpawner::Nearest(rt::Vec3 from, float& distance) {
  Enemy* nearest = nullptr;
  float nearestSquared = 0;
  for (const Resolved& entry : ResolvedEnemies(enemies())) {
    const rt::SceneObject& o = *entry.object;
    const rt::Vec3 at = o.parent() ? o.position() : o.localPosition;
    // Every soldier's attack asks this of every enemy, so the square root is taken only of
    // those not plainly farther than the best so far (a square beyond it by more than any
    // rounding cannot give a shorter distance). The distance compared is the one it always was.
    const float squared = (from - at).SqrMagnitude();
    if (nearest && squared > nearestSquared * 1.0001f) continue;
    const float d = rt::Distance(from, at);
    if (!nearest || d < distance) {
      nearest = entry.enemy;
      distance = d;
      nearestSquared = squared;
    }
  }
  return nearest;
}

void EnemySpawner::Start() {
  // Battle set-up.
  BattleState& battle = BattleState::Of(engine());
  battle.enemies = {};
  for (Wave& wave : waves)
    wave.totalEnemies = wave.Sum();
  GameStats::Get().enemiesToKill = 0;
  for (const Wave& wave : waves)
    GameStats::Get().enemiesToKill += wave.totalEnemies;
  battle.enemiesInBattle = GameStats::Get().enemiesToKill;
  nextSpawnTime = engine().random().Range(1.1f, 1.5f);
  NextWaveTime = waveIndex + 1 < static_cast<int>(waves.size()) ? waves[waveIndex + 1].wait : 0;
}

void EnemySpawner::Update() {
  if (waves.empty()) return;  // the level has no attack to drive
  // Frozen until the tutorial is over.
  if (engine().prefs().GetInt("tutorial", 0) < 4) return;

  const float dt = engine().time().deltaTime;
  nextSpawnTime -= dt;
  if (nextSpawnTime <= 0) {
    nextSpawnTime = engine().random().Range(0.5f, 1.5f);
    if (waves[waveIndex].totalEnemies > 0) SpwanEnemy();
  }

  if (NextWaveTime > 0) NextWaveTime -= dt;

  const auto& clock = BattleState::Of(engine()).waveTimeLabel;
  if (rt::Text* label = clock ? clock() : nullptr) {
    const int seconds = static_cast<int>(NextWaveTime);
    if (waveIndex != shownWave_ || seconds != shownSeconds_ || waves.size() != shownWaves_ ||
        label->text != shownText_) {
      label->text = WaveText();
      shownText_ = label->text;
      shownWave_ = waveIndex;
      shownSeconds_ = seconds;
      shownWaves_ = waves.size();
    }
  }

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
  NextWaveTime = !IsLastWave() ? waves[waveIndex + 1].wait : 0;
  BattleState::Of(engine()).events.waveChanged.Emit(waveIndex);
}

}  // namespace vd
