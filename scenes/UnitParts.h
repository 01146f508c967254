#pragma once
// The small pieces the units' templates are made of.
#include <memory>
#include <string>
#include <string_view>

#include "config/EnemyContent.h"
#include "config/LayersContent.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "scenes/Looks.h"

namespace vd {

// An empty child at a local position: a chest, a muzzle, a spawn point.
rt::SceneObject& UnitPoint(rt::SceneObject& parent, std::string name, rt::Vec3 at);
// A health bar: "HealthBar" at `at` with the child "Fill", the image whose fill shows health.
// The bar is the fill's parent, which a dying unit removes.
rt::Image& UnitHealthBar(rt::SceneObject& root, rt::Vec3 at);
// What every unit's template starts with: its trigger collider on `layer`, an audio source and
// its animator.
void AddUnitBody(rt::SceneObject& root, const ColliderDef& collider, std::string_view layer,
                 std::shared_ptr<const rt::AnimatorController> animator);
// The points a unit's behaviour is given, made in this order under it: "Chest", "BulletSpawner"
// at the muzzle, "EffectSpawner" at the muzzle too (only with `effectPoint`; else null) and the
// health bar.
struct UnitPoints {
  rt::SceneObject* chest;
  rt::SceneObject* muzzle;
  rt::SceneObject* effect;
  rt::Image* healthImage;
};
UnitPoints AddUnitPoints(rt::SceneObject& root, rt::Vec3 chest, rt::Vec3 muzzle, rt::Vec3 healthBar,
                         bool effectPoint);
// A short-lived effect is a named object with the look its name says. No name, no effect.
rt::Template EffectTemplate(const std::string& name);

// How a shot flies and what its hit leaves.
struct ShotFlight {
  float speed = 10;
  float rotationDamping = 10;
  rt::Vec3 size = rt::Vec3::One();  // its box trigger
  std::string hitEffect;            // empty: none
};
// A shot's template: a box trigger on `layer` and the projectile P (one of its variants) with
// the flight and the hit effect.
template <class P>
rt::Template ShotTemplate(std::string name, const ShotFlight& flight, std::string_view layer) {
  return rt::Template(
      name, [name, flight, layer, hit = EffectTemplate(flight.hitEffect)](rt::SceneObject& root) {
        auto& box = root.AddComponent<rt::BoxCollider>();
        box.size = flight.size;
        PutOnLayer(box, layer);
        auto& shot = root.AddComponent<P>();
        shot.speed = flight.speed;
        shot.rotationDamping = flight.rotationDamping;
        shot.vfxHit = hit;
        ProjectileLook(root, name, layer == layer::kEnemyShots);
      });
}

}  // namespace vd
