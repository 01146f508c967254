#include "scenes/UnitParts.h"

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

rt::Template EffectTemplate(const std::string& name) {
  if (name.empty()) return {};
  return rt::Template(name, [name](rt::SceneObject& o) { EffectLook(o, name); });
}

}  // namespace vd
