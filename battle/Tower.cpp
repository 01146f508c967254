#include "battle/Tower.h"

#include <vector>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"

namespace vd {
namespace {

using Stat = UnitStats::Stat;

constexpr const char* kTower = "Tower";  // its stored keys: "Tower_damageLevel", ...

// Stores the next level and returns the tower of the battle, if there is one.
Tower* RaiseTowerLevel(const Stat& stat) {
  if (!UnitStats::RaiseStoredLevel(kTower, stat)) return nullptr;
  return rt::Engine::Current()->FindObjectOfType<Tower>();
}

// Damage, health and range during a battle: one integer step.
void Upgrade(const Stat& stat) {
  Tower* tower = RaiseTowerLevel(stat);
  if (!tower) return;  // the next tower starts from the stored level
  tower->StepUp(stat);
}

}  // namespace

// ---- Tower ----

std::span<const rt::Operation> Tower::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&Tower::Shoot>("Shoot"),
      rt::Op<&Tower::Attack>("Attack"),
  };
  return kOps;
}

void Tower::Start() {
  audioSource = gameObject().GetComponent<rt::AudioSource>();
  ReadStoredLevels(kTower);
  upgradedDamage = TowerStartValue(damage, damageUpgrade);
  upgradedAttackRange = TowerStartValue(attackRange, attackRangeUpgrade);
  upgradedHealth = TowerStartValue(health, healthUpgrade);
  upgradedAttackSpeed = attackSpeed - attackSpeedUpgrade;  // one second less a level
  delay = static_cast<float>(upgradedAttackSpeed);         // the first shot only after one period
}

void Tower::Update() {
  if (delay <= 0) return;  // ready; stays so until the next shot
  delay -= engine().time().deltaTime;
  if (rt::Image* fill = fillImage.get())
    fill->fillAmount = rt::Clamp01(1 - delay / static_cast<float>(upgradedAttackSpeed));
}

void Tower::Shoot() {
  if (upgradedHealth < 1 || delay > 0) return;
  rt::SceneObject* spawner = bulletSpawner.get();
  if (!spawner) return;
  delay = static_cast<float>(upgradedAttackSpeed);
  rt::SceneObject& shot = engine().Instantiate(bullet, spawner->position(), spawner->rotation());
  Bullet* projectile = shot.GetComponent<Bullet>();
  if (projectile) projectile->damage = upgradedDamage;
  FindNearestEnemy();
  // Without a target the projectile flies straight ahead.
  if (Enemy* enemy = target.get(); enemy && projectile) projectile->target = enemy->chest;
}

void Tower::Attack() {
  attackSearched_ = false;
  if (upgradedHealth < 1) return;
  FindNearestEnemy();
  attackSearched_ = true;
  if (target) LookAtTarget();
}

void Tower::FindNearestEnemy() {
  float best = 0;
  Enemy* nearest = EnemySpawner::Nearest(gameObject().position(), best);
  enemyFound_ = nearest != nullptr;
  nearestDistance_ = best;
  // Never cleared here: an earlier target stays even out of range.
  if (nearest && best < static_cast<float>(upgradedAttackRange)) target = nearest;
}

bool Tower::EnemyInRange() const {
  const float range = static_cast<float>(upgradedAttackRange);
  // Attack has just searched the same enemies from the same place (turning moves no tower):
  // the nearest is in range or none is, unless its distance is no number.
  if (attackSearched_) {
    if (!enemyFound_ || nearestDistance_ >= range) return false;
    if (nearestDistance_ < range) return true;
  }
  const rt::Vec3 here = gameObject().position();
  for (const rt::Ref<Enemy>& enemy : EnemySpawner::enemies())
    if (enemy && rt::Distance(here, enemy->gameObject().position()) < range) return true;
  return false;
}

void Tower::LookAtTarget() {
  rt::SceneObject& self = gameObject();
  rt::Vec3 direction = target->gameObject().position() - self.position();
  direction.y = 0;
  if (!turnKnown_ || !rt::SameBits(lookAngle, turnAngle_)) {
    turn_ = rt::Quat::AngleAxis(lookAngle, rt::Vec3::Up());
    turnAngle_ = lookAngle;
    turnKnown_ = true;
  }
  self.SetRotation(
      turning_.Toward(self.rotation(), direction, engine().time().deltaTime * 50, turn_));
}

void Tower::ApplyDamage(int damageTaken) {
  if (upgradedHealth <= 0) return;
  upgradedHealth -= damageTaken;
  if (upgradedHealth > 0) return;
  Schedule([this] { engine().Destroy(*this); }, 1);
  engine().Destroy(gameObject(), 5);
  if (audioSource) audioSource->Play();
}

void Tower::UpgradeDamage() {
  Upgrade(kDamage);
}
void Tower::UpgradeHealth() {
  Upgrade(kHealth);
}
void Tower::UpgradeAttackRange() {
  Upgrade(kAttackRange);
}

void Tower::UpgradeAttackSpeed() {
  Tower* tower = RaiseTowerLevel(kAttackSpeed);
  if (!tower) return;
  tower->attackSpeedUpgrade += 1;
  tower->upgradedAttackSpeed -= 1;
  tower->delay = static_cast<float>(tower->upgradedAttackSpeed);  // the reload starts over
}

int Tower::GetDamageUpgradeLevel() {
  return StoredLevel(kTower, kDamage);
}
int Tower::GetHealthUpgradeLevel() {
  return StoredLevel(kTower, kHealth);
}
int Tower::GetAttackSpeedUpgradeLevel() {
  return StoredLevel(kTower, kAttackSpeed);
}
int Tower::GetAttackRangeUpgradeLevel() {
  return StoredLevel(kTower, kAttackRange);
}

}  // namespace vd
