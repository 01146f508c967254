#pragma once
// The battle's homing shots: one projectile whose variant, as data, says what it hurts, how long
// it lives unspent and whether it flies on once its target is gone. Bullet (the tower's and the
// soldiers'), Bullet_1 (the dragon's) and EnemyBullet (the enemies') are its three variants.
#include <type_traits>
#include <vector>

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Template.h"

namespace vd {

class Projectile : public rt::Behaviour {
 public:
  struct Variant {
    bool hurtsSoldiers;   // an enemy's shot; the player's hurt what is tagged "Enemy"
    float lifetime;       // seconds before it is removed unspent
    bool endsWithTarget;  // removed as soon as its target is gone
  };

  rt::Ref<rt::SceneObject> target;
  int damage = 0;
  float speed = 10;
  float rotationDamping = 10;
  rt::Template vfxHit;  // optional: shown for 0.2 s where it hits

  const Variant& variant() const { return variant_; }
  void SetTarget(rt::Ref<rt::SceneObject> t) { target = t; }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rt::Collider& other) override;

  // The every-frame pass over neighbours of one class T (a volley): they turn together, four
  // at a time, then each flies on as its Update would. An update reads only the projectile
  // and its target and writes only the projectile, so reading every one before writing any
  // changes no bit. A class with its own Update goes through the plain pass.
  template <class T>
  requires std::is_same_v<decltype(&T::Update), void (Projectile::*)()>
  static void UpdateTogether(const std::vector<rt::Behaviour*>& list, size_t begin, size_t end) {
    UpdateVolley(list, begin, end);
  }

 protected:
  explicit Projectile(const Variant& variant) : variant_(variant) {}

 private:
  void HitSoldier(rt::Collider& other);
  void HitEnemy(rt::Collider& other);
  static void UpdateVolley(const std::vector<rt::Behaviour*>& list, size_t begin, size_t end);

  Variant variant_;
};

// Fired by the tower and by soldiers.
class Bullet : public Projectile {
 public:
  static constexpr Variant kVariant{false, 4, false};
  Bullet() : Projectile(kVariant) {}
};

// Fired by the dragon; gives up as soon as its target is gone.
class Bullet_1 : public Projectile {
 public:
  static constexpr Variant kVariant{false, 5, true};
  Bullet_1() : Projectile(kVariant) {}
  rt::Template& vfxHIT = vfxHit;  // its hit effect, under its own name
};

// The enemy's projectile: homes on a soldier's chest and hurts the first soldier it touches.
class EnemyBullet : public Projectile {
 public:
  static constexpr Variant kVariant{true, 10, false};
  EnemyBullet() : Projectile(kVariant) {}
};

}  // namespace vd
