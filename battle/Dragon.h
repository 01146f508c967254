#pragma once
// The dragon: caged from level 11, unlocked once, launched on a curved flight that fires at
// enemies in its zone.
#include <span>
#include <vector>

#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Routine.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace vd {

class Enemy;

// Cooldown, attack zone, firing and the two upgradeable stats.
class Dragon : public rt::Behaviour {
 public:
  rt::Ref<rt::Image> fillImage;  // fills from 0 to 1 while the cooldown runs
  int damage = 0;                // first-run value of "Dragon_Damage"
  int attackRange = 0;
  int health = 0;
  float attackSpeed = 0;  // seconds between two shots; first-run value of "Dragon_AttackSpeed"
  int damageUpgrade = 0;
  int attackSpeedUpgrade = 0;
  int attackRangeUpgrade = 0;
  int healthUpgrade = 0;
  float upgradedAttackSpeed = 0;
  float upgradedAttackRange = 0;
  float upgradedHealth = 0;
  int upgradedDamage = 0;
  rt::Ref<Enemy> target;
  rt::Ref<rt::SceneObject> bulletSpawner;
  rt::Template bullet;  // carries a Bullet_1
  rt::Template vfx_Muzzle;
  rt::Ref<rt::SceneObject> btnGO;
  // The enemy objects inside the dragon's zone: the battle state's list.
  static std::vector<rt::Ref<rt::SceneObject>>& emnies();
  float dragonCD = 0;  // authored: the cooldown's length; at run time: the seconds left

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rt::Collider& other) override;
  void OnTriggerExit(rt::Collider& other) override;

  // The fire control: launches the flight once the cooldown is over.
  void Shoot();
  // Fires while the flight lasts; ends at its first look after the flight.
  rt::Routine DragonFire();

  // For the upgrade screen.
  static void UpgradeDamage();
  static void UpgradeAttackSpeed();
  static int GetDamageUpgradeLevel();
  static int GetAttackSpeedUpgradeLevel();

  std::span<const rt::Operation> Operations() const override;

 private:
  void Fire();
  void FindNearestInFront();  // only prunes emnies, whatever its name says

  rt::Ref<rt::AudioSource> audioSource;
  rt::Ref<rt::Button> btn;
  std::vector<rt::Ref<Enemy>> enemies;
  float cd = 0;  // the cooldown's length
};

// The flight: out along a quadratic Bezier curve through t0, t1, t2 and back along it swapped.
class Dragon_Move : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> t0;
  rt::Ref<rt::SceneObject> t1;
  rt::Ref<rt::SceneObject> t2;
  float duration = 0;  // seconds of one leg
  // The flight's flags, kept for the whole run as the firing routine and the flight share them.
  struct Flags {
    bool checkToStart = false;
    float v = 0;          // return leg progress
    float u = 0;          // outbound leg progress
    bool blTrip = false;  // a flight is under way; the firing goes on while set
  };
  static Flags& flags();
  static bool& checkToStart() { return flags().checkToStart; }
  static bool& blTrip() { return flags().blTrip; }

  void Start() override;
  void Update() override;

  // Neither leg under way nor about to start.
  bool idle() const { return !moving && !returning && !checkToStart(); }

 private:
  void PlaceOnCurve(float s);

  float startTime = 0;
  bool moving = false;
  bool returning = false;
  rt::Vec3 p01{}, p12{}, p012{};
  rt::Quat rtn;
};

// Shows the dragon's canvas, cage and mesh from level 11 on.
class Dragon_Manager : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> DragonCanvas;
  rt::Ref<rt::SceneObject> DragonCage;
  rt::Ref<rt::SceneObject> DragonMesh;

  void Start() override;
  void Disable();

  std::span<const rt::Operation> Operations() const override;
};

// The lock, the unlock panel and the one-time price.
class Dragoo_Unlock : public rt::Behaviour {
 public:
  int costDragon = 0;
  rt::Ref<rt::SceneObject> dragonLock;
  rt::Ref<rt::SceneObject> dragonFireBtn;
  rt::Ref<rt::SceneObject> canvas;
  rt::Ref<rt::SceneObject> DrgnUnlkPnl;

  void Start() override;
  void Update() override;
  void ShwDrgnUnlkPnl();
  void UnlockDragon();

  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
