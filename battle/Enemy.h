#pragma once
// An attacking animal, its projectile, the defeat line.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "battle/Projectile.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace vd {

class BattleState;
class EnemyList;
class Soldier;

// Runs at a soldier picked at random (or at the house when there is none), shoots at it from
// range, pays energy at its death; the battle's last death wins it.
class Enemy : public rt::Behaviour {
 public:
  // What every frame's update reads comes first, next to the behaviour's own flags, so one
  // enemy's update touches few cache lines; the rest follows.
  int health = 50;
  float attackRange = 5;
  float rotationDamping = 10;
  float speed = 5;

 private:
  // The animator handle SetRunning last wrote its two bools through, as its bytes, and what it
  // wrote: the same bytes name the same animator, alive or gone, so the handle need not be
  // followed to see that.
  std::array<unsigned char, sizeof(rt::Ref<rt::Animator>)> flagsSetThrough_{};
  bool flagsSet_ = false;
  bool runningSet_ = false;

 public:
  rt::Ref<Soldier> target;
  rt::Ref<rt::Animator> animator;
  rt::Ref<rt::SceneObject> house;

 private:
  rt::Turning turning_;
  rt::Animator::ParameterId runId_, attackId_, deadId_;  // looked up once, with the animator

 public:
  rt::Ref<rt::AudioSource> audioSrouce;
  std::string attackSound;
  std::string deathSound;
  rt::Template bullet;  // carries an EnemyBullet
  rt::Ref<rt::SceneObject> bulletSpawner;
  int damage = 5;
  rt::Ref<rt::Image> healthImage;  // optional; its parent is the whole bar
  float y = 0;                     // the height it is placed at
  float startHealth = 0;
  rt::Ref<rt::SceneObject> chest;  // where the player's projectiles home on
  int energy = 5;                  // the payout at its death; every hit lowers it
  int kind = -1;                   // its place in the content's list of kinds; -1 not known

  ~Enemy() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ApplyDamage(int damage);
  // Fired by the attack animation's event.
  void Shoot();
  // Picks any soldier at random, whatever the distance.
  void FindNearestSoldier();

  std::span<const rt::Operation> Operations() const override;

 private:
  void TurnToward(rt::Vec3 point, bool running);
  void MoveForward();
  void SetRunning(bool running);
  void Die();
  void WatchTheFence();

  bool toldNearFence_ = false;

  BattleState* battle_ = nullptr;  // the scene's, which outlives its enemies
  // The list that keeps this enemy by place, and where.
  friend class EnemyList;
  EnemyList* list_ = nullptr;
  uint32_t listSlot_ = 0;
};

// The line before the house: the first living enemy to touch it loses the battle.
class DefeatTrigger : public rt::Behaviour {
 public:
  // How near the line, along the lane, an enemy comes before the battle warns of it.
  float warningDistance = 0;

  void Awake() override;
  void OnTriggerEnter(rt::Collider& other) override;
};

// Put on a dying enemy so that animation events still arriving have a receiver.
class Workaround : public rt::Behaviour {
 public:
  void Shoot() {}
  void ShowAd() {}

  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
