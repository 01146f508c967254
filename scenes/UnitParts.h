#pragma once
// The small pieces the units' templates are made of.
#include <string>

#include "platform/Engine.h"

namespace vd {

// An empty child at a local position: a chest, a muzzle, a spawn point.
rt::SceneObject& UnitPoint(rt::SceneObject& parent, std::string name, rt::Vec3 at);
// A health bar: "HealthBar" at `at` with the child "Fill", the image whose fill shows health.
// The bar is the fill's parent, which a dying unit removes.
rt::Image& UnitHealthBar(rt::SceneObject& root, rt::Vec3 at);
// A short-lived effect is a named object with the look its name says. No name, no effect.
rt::Template EffectTemplate(const std::string& name);

}  // namespace vd
