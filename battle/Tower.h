#pragma once
// The tower; it fires a Bullet (battle/Projectile.h, with the other projectiles).
#include <span>

#include "battle/Projectile.h"
#include "battle/UnitStats.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace vd {

class Enemy;

// Four upgradeable stats whose levels live in the store; fires a homing Bullet at the nearest
// enemy in range whenever the battle scene asks and it has reloaded.
// Its attackSpeed is the reload period in whole seconds: larger is slower.
class Tower : public rt::Behaviour, public UnitStats {
 public:
  rt::Ref<rt::Image> fillImage;  // the reload indicator, filling from 0 to 1
  float lookAngle = 0;           // degrees added to the yaw when turning to the target
  float delay = 0;               // seconds until the next shot is allowed; 0 or less: ready
  rt::Ref<Enemy> target;
  rt::Ref<rt::SceneObject> bulletSpawner;
  rt::Template bullet;  // carries a Bullet

  void Start() override;
  void Update() override;

  void Shoot();
  void ApplyDamage(int damage);

  // For the upgrade screen: raise a stored level by one (and the tower in the battle with it),
  // and read the stored levels.
  static void UpgradeDamage();
  static void UpgradeHealth();
  static void UpgradeAttackSpeed();
  static void UpgradeAttackRange();
  static int GetDamageUpgradeLevel();
  static int GetHealthUpgradeLevel();
  static int GetAttackSpeedUpgradeLevel();
  static int GetAttackRangeUpgradeLevel();

  // "Shoot" and "Attack" are the battle scene's entry points, reached by name.
  std::span<const rt::Operation> Operations() const override;

 private:
  friend class TowerGunner;  // aims it every frame, with no lookup by name
  void Attack();
  void FindNearestEnemy();
  void LookAtTarget();
  // Whether an enemy is nearer than the range, right after Attack.
  bool EnemyInRange() const;

  rt::Ref<rt::AudioSource> audioSource;  // played when the tower is destroyed
  rt::Turning turning_;
  // What the last search found: whether it ran in the last Attack, whether there was an
  // enemy, and the nearest one's distance.
  bool attackSearched_ = false;
  bool enemyFound_ = false;
  float nearestDistance_ = 0;
  // The turn by lookAngle, and the angle it was made for.
  bool turnKnown_ = false;
  float turnAngle_ = 0;
  rt::Quat turn_;
};

}  // namespace vd
