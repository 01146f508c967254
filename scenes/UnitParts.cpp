/*
 * Assembles the parts that unit templates share: named child points, a health bar, the body
 * components and effect templates. AddUnitPoints makes its children through UnitPoint and
 * UnitHealthBar and returns pointers to them, which the caller wires into the unit's behaviour.
 */
#include "scenes/UnitParts.h"

#include "platform/Audio.h"
#include "scenes/Looks.h"

namespace vd {

rt::SceneObject& UnitPoint(rt::SceneObject& parent, std::string name, rt::Vec3 at) {
  rt::SceneObject& o = parent.engine().CreateObject(std::move(name), &parent);
  o.localPosition = at;
  return o;
}

rt::Image& UnitHealthBar(rt::SceneObject& root, rt::Vec3 at) {
  rt::SceneObject& bar = UnitPoint(root, "HealthBar", at);
  AddLook(bar, rt::Look::Shape::HealthBar, "");
  auto& fill = UnitPoint(bar, "Fill", {}).AddComponent<rt::Image>();
  fill.sprite = "healthbar";
  fill.fillMethod = rt::Image::Fill::Horizontal;
  fill.raycastTarget = false;
  return fill;
}

void AddUnitBody(rt::SceneObject& root, const ColliderDef& def, std::string_view layer,
                 std::shared_ptr<const rt::AnimatorController> animator) {
  // `box` decides which measure counts: `size` for a box, `radius` for a sphere. The other one is
  // ignored, while `center` applies to both.
  if (def.box) {
    auto& box = root.AddComponent<rt::BoxCollider>();
    box.size = def.size;
    box.center = def.center;
    PutOnLayer(box, layer);
  } else {
    auto& sphere = root.AddComponent<rt::SphereCollider>();
    sphere.radius = def.radius;
    sphere.center = def.center;
    PutOnLayer(sphere, layer);
  }
  root.AddComponent<rt::AudioSource>();
  root.AddComponent<rt::Animator>().controller = std::move(animator);
}

UnitPoints AddUnitPoints(rt::SceneObject& root, rt::Vec3 chest, rt::Vec3 muzzle, rt::Vec3 healthBar,
                         bool effectPoint) {
  // Zeroed first, so `effect` is null unless an effect point is asked for.
  UnitPoints p{};
  p.chest = &UnitPoint(root, "Chest", chest);
  p.muzzle = &UnitPoint(root, "BulletSpawner", muzzle);
  if (effectPoint) p.effect = &UnitPoint(root, "EffectSpawner", muzzle);
  p.healthImage = &UnitHealthBar(root, healthBar);
  return p;
}

rt::Template EffectTemplate(const std::string& name) {
  // The builder below keeps its own copy of the name, because it runs after this call has
  // returned.
  if (name.empty()) return {};
  return rt::Template(name, [name](rt::SceneObject& o) { EffectLook(o, name); });
}

}  // namespace vd
