/*
 * Runs a bought soldier from its arrival to its death. Start asks for a slot and works out the
 * stats; the walker calls Activate on arrival, which sets Attack repeating. Attack picks a target,
 * triggers the animation and turns the soldier, while Shoot is a separate operation that releases
 * the bullet. Zero or less upgradedHealth means dead, and attacking, shooting and taking damage
 * all test it. The static upgrades reach the soldiers already in battle through RaiseLevel.
 */
#include "battle/Soldier.h"

#include <vector>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/SpawnPointManager.h"
#include "battle/Tower.h"
#include "platform/Engine.h"
#include "platform/Look.h"

namespace vd {
namespace {

using Stat = UnitStats::Stat;

// Stores the next level and applies one in-battle step to every soldier of the kind.
std::vector<Soldier*> RaiseLevel(const std::string& name, const Stat& stat) {
  // The empty list means no soldier steps up and UpgradeAttackSpeed restarts no timer.
  if (!UnitStats::RaiseStoredLevel(name, stat)) return {};
  std::vector<Soldier*> raised;
  for (Soldier* s : rt::Engine::Current()->FindObjectsOfType<Soldier>()) {
    if (s->name != name) continue;
    s->StepUp(stat);
    raised.push_back(s);
  }
  return raised;
}

// These names are plain text, also used by InvokeRepeating and CancelInvoke below; a rename must
// change both places, as the compiler won't notice a mismatch.
constexpr rt::Operation kOperations[] = {
    rt::Op<&Soldier::Activate>("Activate"),
    rt::Op<&Soldier::Attack>("Attack"),
    rt::Op<&Soldier::FindNearestEnemy>("FindNearestEnemy"),
    rt::Op<&Soldier::Shoot>("Shoot"),
};

}  // namespace

std::span<const rt::Operation> Soldier::Operations() const {
  return kOperations;
}

void Soldier::Start() {
  animator = gameObject().GetComponent<rt::Animator>();
  audioSource = gameObject().GetComponent<rt::AudioSource>();
  if (SpawnPointManager* manager = SpawnPointManager::defaultManager())
    manager->AllocatePositionTo(*this);
  // The stored levels must be in place before the loop derives each effective stat from its base
  // and level.
  ReadStoredLevels(name);
  for (const Stat& stat : kStats)
    this->*stat.effective = SoldierStartValue(this->*stat.base, this->*stat.level);
  // Taken after the loop, as the full health against which ApplyDamage measures the bar.
  startHealth = static_cast<float>(upgradedHealth);
}

void Soldier::SetSpawnPoint(SpawnPoint& point) {
  targetPoint = point;
  // Giving the walker its point is what sets it moving. It removes itself on arrival, so it may be
  // absent.
  if (auto* walker = gameObject().GetComponent<PlacementController>()) walker->targetPoint = point;
}

void Soldier::Activate() {
  if (animator) animator->SetTrigger("idle");
  // Speed 1 attacks every 4 s, speed 5 every 0.8 s; the first attack also comes one period after
  // activation.
  const float period = 4.0f / static_cast<float>(upgradedAttackSpeed);
  InvokeRepeating("Attack", period, period);
}

void Soldier::Attack() {
  // The repeating call goes on until the behaviour is destroyed, a second after death.
  if (upgradedHealth <= 0) return;
  FindNearestEnemy();
  if (!target) return;
  if (animator) animator->SetTrigger("shoot");
  FaceTarget();
}

void Soldier::FindNearestEnemy() {
  float best = 0;
  Enemy* nearest = EnemySpawner::Nearest(gameObject().position(), best);
  // Range only limits taking a new target; an earlier one is kept even out of range.
  if (nearest && best < static_cast<float>(upgradedAttackRange)) target = nearest;
}

void Soldier::FaceTarget() {
  rt::SceneObject& self = gameObject();
  rt::Vec3 direction = target->gameObject().position() - self.position();
  // Flattened so that the soldier turns only about the vertical and doesn't tilt toward a higher
  // or lower enemy.
  direction.y = 0;
  self.SetRotation(turning_.Toward(self.rotation(), direction, 50 * engine().time().deltaTime,
                                   rt::Quat::AngleAxis(lookAngle, rt::Vec3::Up())));
  if (!healthImage) return;
  rt::SceneObject* bar = healthImage->gameObject().parent();
  if (rt::Camera* camera = engine().mainCamera(); bar && camera)
    bar->LookAt(camera->gameObject().position());
}

void Soldier::Shoot() {
  if (upgradedHealth <= 0 || !bulletSpawner) return;
  rt::SceneObject& shot =
      engine().Instantiate(bullet, bulletSpawner->position(), bulletSpawner->rotation());
  // Damage is copied at the shot, so a later upgrade leaves bullets in flight unchanged. Without a
  // target the bullet flies straight on until it hits or its lifetime ends.
  if (auto* b = shot.GetComponent<Bullet>()) {
    b->damage = upgradedDamage;
    if (target) b->SetTarget(target->chest);
  }
  if (audioSource) audioSource->PlayOneShot(fireSound);
  if (fireEffect && effectSpwaner) {
    rt::SceneObject& flash =
        engine().Instantiate(fireEffect, effectSpwaner->position(), effectSpwaner->rotation());
    engine().Destroy(flash, 0.2f);
  }
}

void Soldier::ApplyDamage(int damageTaken) {
  // Later hits on a dying soldier stop here, so the death steps below run once.
  if (upgradedHealth <= 0) return;
  upgradedHealth -= damageTaken;
  if (rt::Look* look = rt::Look::Of(&gameObject()); look && damageTaken > 0)
    look->hitAt = engine().time().time;
  // 30 of 120 points left fills 0.25 of the bar; a hit that takes health below zero is clamped to
  // an empty one. This comes before the return so that the fatal hit shows too.
  if (healthImage)
    healthImage->fillAmount = rt::Clamp01(static_cast<float>(upgradedHealth) / startHealth);
  if (upgradedHealth > 0) return;
  // Death.
  if (healthImage)
    if (rt::SceneObject* bar = healthImage->gameObject().parent()) engine().Destroy(*bar, 0.5f);
  if (animator) animator->SetTrigger("dead");
  // Until the behaviour goes, the soldier still holds its slot and can still be targeted.
  Schedule([this] { engine().Destroy(*this); }, 1.0f);
  // Without its chest, projectiles homing on this soldier stop turning and fly straight on. The
  // bar goes after 0.5 s, the behaviour after 1 s and the body after 5 s.
  if (chest) engine().Destroy(*chest);
  engine().Destroy(gameObject(), 5.0f);
  if (audioSource) audioSource->PlayOneShot(deathSound);
}

int Soldier::GetDamageUpgradeLevel(const std::string& name) {
  return StoredLevel(name, kDamage);
}
int Soldier::GetAttackSpeedUpgradeLevel(const std::string& name) {
  return StoredLevel(name, kAttackSpeed);
}
int Soldier::GetAttackRangeUpgradeLevel(const std::string& name) {
  return StoredLevel(name, kAttackRange);
}
int Soldier::GetHealthUpgradeLevel(const std::string& name) {
  return StoredLevel(name, kHealth);
}

// The returned list can be ignored here: Shoot reads the damage afresh for each bullet, as
// FindNearestEnemy does the range. Attack speed differs, because its period is fixed when the
// timer starts.
void Soldier::UpgradeDamage(const std::string& name) {
  RaiseLevel(name, kDamage);
}
void Soldier::UpgradeAttackRange(const std::string& name) {
  RaiseLevel(name, kAttackRange);
}
void Soldier::UpgradeHealth(const std::string& name) {
  RaiseLevel(name, kHealth);
}

void Soldier::UpgradeAttackSpeed(const std::string& name) {
  for (Soldier* s : RaiseLevel(name, kAttackSpeed)) {
    // Twice the rhythm of activation (2 here against 4); a walking soldier starts attacking.
    const float period = 2.0f / static_cast<float>(s->upgradedAttackSpeed);
    // Without this the old timer would keep running beside the new one and the soldier would
    // attack on both.
    s->CancelInvoke("Attack");
    s->InvokeRepeating("Attack", period, period);
  }
}

}  // namespace vd
