#pragma once
// The tower and the player's two projectile kinds.
#include "platform/Object.h"
#include "platform/Template.h"

namespace vd {

// Fired by the tower and by soldiers.
class Bullet : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> target;
  int damage = 0;
  float speed = 10;
  float rotationDamping = 10;
  rt::Template vfxHit;

  void SetTarget(rt::Ref<rt::SceneObject> t) { target = t; }
};

// Fired by the dragon.
class Bullet_1 : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> target;
  int damage = 0;
  float speed = 10;
  float rotationDamping = 10;
  rt::Template vfxHIT;

  void SetTarget(rt::Ref<rt::SceneObject> t) { target = t; }
};

}  // namespace vd
