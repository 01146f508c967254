#pragma once
// The game's looks: what the battle's things and controls look like, set by the builders that
// make them, and the looks that follow the game's state as it stands (a pose, a reload, a purse
// against a price), brought up to date by Refresh just before they are drawn.
#include <string>

#include "platform/Engine.h"
#include "platform/Look.h"

namespace vd {

class UpgradeController;

// An animal's or a soldier's pose, from its animator's state: its death, its attack or shot,
// and otherwise running.
class FigureLook : public rt::Look {
 public:
  void Refresh() override;
};

// A worker: its load, and what a delivery pays.
class WorkerLook : public rt::Look {
 public:
  void Refresh() override;
};

// The tower's reload.
class TowerLook : public rt::Look {
 public:
  void Refresh() override;
};

// The dragon flaps hard in flight and slowly at rest.
class DragonLook : public rt::Look {
 public:
  void Refresh() override;
};

// A control that spends coins or energy: affordable while the purse holds its price (more than
// it, when `strict`) or while its price does not show.
class PriceLook : public rt::Look {
 public:
  bool energy = false;
  bool strict = false;
  void Refresh() override;
};

// The dragon's offer: once the dragon is free its fire control shows, while the offer stays
// until the next battle, and then says so instead of asking the price again.
class DragonOfferLook : public PriceLook {
 public:
  enum class Part : uint8_t { Price, Control, Caption } part = Part::Price;
  rt::Ref<rt::SceneObject> fireControl;
  void Refresh() override;
};

// A tab of the upgrade screen: a defender's or a stat's.
class UpgradeTabLook : public rt::Look {
 public:
  rt::Ref<UpgradeController> screen;
  bool defender = true;
  int value = 0;
  void Refresh() override;
};

// A gauge's caption that says what the gauge shows now: `full` once the gauge is full (the
// label's own text while it fills).
class GaugeCaptionLook : public rt::Look {
 public:
  rt::Ref<rt::Image> gauge;
  std::string full;
  void Refresh() override;
};

// Looks set once, by the builders.
template <class L = rt::Look>
L& AddLook(rt::SceneObject& o, rt::Look::Shape shape, std::string model) {
  auto& look = o.AddComponent<L>();
  look.shape = shape;
  look.model = std::move(model);
  return look;
}
// A projectile of that name (its model), glowing in its kind's colour as it flies.
void ProjectileLook(rt::SceneObject& o, const std::string& name, bool hostile);
// A spending control, its price where `label` is.
PriceLook& SpendingLook(rt::SceneObject& control, rt::SceneObject* label, int price, bool energy,
                        bool strict = false);
// The look of a short-lived effect of that name (a hit, a flash, a muzzle's fire); none for a
// name that says no such thing.
void EffectLook(rt::SceneObject& o, const std::string& name);

}  // namespace vd
