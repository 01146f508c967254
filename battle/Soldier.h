#pragma once
// A bought fighter of one of the four kinds. All kinds run this behaviour; the templates differ
// in stats, animations and projectile.
#include <span>
#include <string>

#include "battle/UnitStats.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace vd {

class Enemy;
class SpawnPoint;

class Soldier : public rt::Behaviour, public UnitStats {
 public:
  static constexpr const char* Archer = "Archer";
  static constexpr const char* Swordman = "Swordman";
  static constexpr const char* Rifleman = "Rifleman";
  static constexpr const char* Spearman = "Spearman";

  // The stats are the UnitStats: attacks every 4 / speed seconds; upgradedHealth is the hit
  // points left.
  std::string name = "Archer";  // the kind; upgrade keys and slot names are formed from it
  float lookAngle = 0;          // degrees added to the heading when facing a target
  rt::Ref<Enemy> target;
  rt::Ref<rt::Animator> animator;
  rt::Ref<rt::SceneObject> bulletSpawner;
  rt::Ref<rt::SceneObject> effectSpwaner;
  rt::Template bullet;             // carries a Bullet
  rt::Template fireEffect;         // optional muzzle effect
  rt::Ref<rt::SceneObject> chest;  // where enemy projectiles home on
  rt::Ref<rt::Image> healthImage;  // optional; its parent is the whole bar
  float startHealth = 0;
  rt::Ref<rt::AudioSource> audioSource;
  std::string deathSound;
  std::string fireSound;
  rt::Ref<SpawnPoint> targetPoint;

  Soldier() { attackSpeed = 1; }  // a template that leaves it out still attacks

  void SetSpawnPoint(SpawnPoint& point);
  void Activate();
  void Attack();
  void FindNearestEnemy();
  void Shoot();
  void ApplyDamage(int damage);

  // Per kind, for the upgrade screen: the stored levels, and raising them by one (which also
  // strengthens the soldiers of that kind already in the battle).
  static int GetDamageUpgradeLevel(const std::string& name);
  static int GetAttackSpeedUpgradeLevel(const std::string& name);
  static int GetAttackRangeUpgradeLevel(const std::string& name);
  static int GetHealthUpgradeLevel(const std::string& name);
  static void UpgradeDamage(const std::string& name);
  static void UpgradeAttackSpeed(const std::string& name);
  static void UpgradeAttackRange(const std::string& name);
  static void UpgradeHealth(const std::string& name);

  void Start() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  void FaceTarget();

  rt::Turning turning_;
};

}  // namespace vd
