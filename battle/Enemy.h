#pragma once
// An attacking animal, its projectile, the defeat line.
#include "platform/Object.h"

namespace vd {

class Soldier;

class Enemy : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> chest;  // where the player's projectiles home on
  int health = 50;

  void ApplyDamage(int damage);
};

}  // namespace vd
