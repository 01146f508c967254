/*
 * Builds what the battle needs to buy and place soldiers: a template for each kind, the slots they
 * can stand on, and the spawner with its buy controls. A kind's numbers are captured when its
 * template is made and put on the new object when the template's builder runs. BuildSoldierSpawner
 * takes the finished templates, so MakeSoldierTemplates has to come first. Prices go from the
 * content into the spawner's fields and from there to the labels, and a press on a control returns
 * to the spawner as an operation name.
 */
#include "scenes/SoldierTemplates.h"

#include <string>

#include "battle/Soldier.h"
#include "battle/Tower.h"
#include "config/LayersContent.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "scenes/Looks.h"
#include "scenes/UnitParts.h"

namespace vd {
namespace {

// The braces fill ShotFlight in its field order: speed, rotation damping, size, hit effect. The
// single projectileSize becomes a cube, so 0.5 gives a box of 0.5 on each axis.
rt::Template Shot(const SoldierKind& kind) {
  return ShotTemplate<Bullet>(kind.projectileName,
                              {kind.projectileSpeed, kind.projectileTurn,
                               rt::Vec3::One() * kind.projectileSize, kind.hitEffect},
                              layer::kPlayerShots);
}

void BuildSoldier(const SoldierKind& kind, const rt::Template& projectile,
                  const rt::Template& muzzleEffect, rt::SceneObject& root) {
  // Raising the centre by the radius puts the lowest point at the root's origin: a radius of 0.5
  // covers heights 0 to 1.
  ColliderDef collider;  // a sphere standing on the soldier's feet
  collider.radius = kind.colliderRadius;
  collider.center = {0, kind.colliderRadius, 0};
  AddUnitBody(root, collider, layer::kSoldiers, kind.animator);

  auto& soldier = root.AddComponent<Soldier>();
  soldier.name = kind.name;
  soldier.lookAngle = kind.lookAngle;
  soldier.damage = kind.damage;
  soldier.attackSpeed = kind.attackSpeed;
  soldier.attackRange = kind.attackRange;
  soldier.health = kind.health;
  // The last argument asks for the effect point. With false, points.effect would be null and the
  // dereference below would be invalid.
  const UnitPoints points = AddUnitPoints(root, kind.chest, kind.muzzle, kind.healthBar, true);
  soldier.chest = *points.chest;
  soldier.bulletSpawner = *points.muzzle;
  soldier.effectSpwaner = *points.effect;
  soldier.healthImage = *points.healthImage;
  soldier.bullet = projectile;
  soldier.fireEffect = muzzleEffect;
  soldier.fireSound = kind.fireSound;
  soldier.deathSound = kind.deathSound;

  // The walking marker is an empty child at the root's own origin, named by the content; the
  // walker gets it together with the height to walk at.
  auto& walker = root.AddComponent<PlacementController>();
  walker.khaanak = UnitPoint(root, kind.walkMarker, {});
  walker.y = kind.walkHeight;
  AddLook<FigureLook>(root, rt::Look::Shape::Fighter, kind.name).ringOnArrival = true;
}

// A buy control: named after its operation, the price label first, the caption under it.
rt::Button& BuyControl(rt::Engine& e, rt::SceneObject& hud, const char* operation,
                       const std::string& caption, int price, int slot) {
  // Slots run left to right in steps of the width plus 20, which is 200: slot 0 is placed at x 30
  // and slot 3 at x 630.
  constexpr rt::Vec2 kSize{180, 140};
  auto& o = e.CreateObject(operation, &hud);
  o.AddComponent<rt::RectTransform>().Place({0, 1}, {30 + slot * (kSize.x + 20), -30}, kSize);
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  const struct {
    const char* name;
    std::string text;
    rt::Vec2 anchor, at;
  } labels[] = {{"Price", std::to_string(price), {0.5f, 0}, {0, 12}},
                {"Caption", caption, {0.5f, 1}, {0, -12}}};
  // Set on the first pass only, so it is the "Price" label as long as that row leads the table.
  // SpendingLook below depends on this.
  rt::SceneObject* priceLabel = nullptr;
  for (const auto& l : labels) {
    auto& child = e.CreateObject(l.name, &o);
    child.AddComponent<rt::RectTransform>().Place(l.anchor, l.at, {kSize.x - 10, 56});
    auto& text = child.AddComponent<rt::Text>();
    text.text = l.text;
    text.fontSize = 36;
    // The labels lie over the button and must not take its presses.
    text.raycastTarget = false;
    if (!priceLabel) priceLabel = &child;
  }
  SpendingLook(o, priceLabel, price, false);
  return button;
}

}  // namespace

// The projectile and muzzle effect templates are made once, here, and shared by every soldier
// built from this template. `kind` is captured by copy, so the content need not outlive the
// template.
rt::Template MakeSoldierTemplate(const SoldierKind& kind) {
  return rt::Template(kind.name,
                      [kind, projectile = Shot(kind), muzzle = EffectTemplate(kind.muzzleEffect)](
                          rt::SceneObject& root) { BuildSoldier(kind, projectile, muzzle, root); });
}

// The order has to match the fields of SoldierTemplates. All four have the same type, so a swapped
// pair would compile and spawn the wrong soldier.
SoldierTemplates MakeSoldierTemplates(const SoldierContent& content) {
  return {MakeSoldierTemplate(content.Kind(Soldier::Archer)),
          MakeSoldierTemplate(content.Kind(Soldier::Rifleman)),
          MakeSoldierTemplate(content.Kind(Soldier::Swordman)),
          MakeSoldierTemplate(content.Kind(Soldier::Spearman))};
}

// Slots of the same kind share both object name and pointName, so a name alone does not identify
// one slot. Positions are relative to the manager's object.
SpawnPointManager& BuildSpawnPoints(rt::Engine& engine,
                                    const std::vector<FieldLayout::Slot>& slots) {
  rt::SceneObject& root = engine.CreateObject("SpawnPointManager");
  auto& manager = root.AddComponent<SpawnPointManager>();
  for (const FieldLayout::Slot& slot : slots) {
    rt::SceneObject& o = engine.CreateObject(slot.kind, &root);
    o.localPosition = slot.position;
    o.AddComponent<SpawnPoint>().pointName = slot.kind;
  }
  return manager;
}

SoldierSpwaner& BuildSoldierSpawner(rt::Engine& engine, const SoldierContent& content,
                                    const SoldierTemplates& soldiers, const rt::Template& labor,
                                    const Placement& barracks, rt::SceneObject& hud) {
  rt::SceneObject& root = engine.CreateObject("SoldierSpwaner");
  root.localPosition = barracks.position;
  root.localRotation = rt::Quat::Euler(barracks.euler);
  auto& spawner = root.AddComponent<SoldierSpwaner>();
  // The prices are set before the table of controls below, which reads its starting labels from
  // these fields.
  spawner.cost_archer = content.Kind(Soldier::Archer).price;
  spawner.cost_rifleman = content.Kind(Soldier::Rifleman).price;
  spawner.cost_swordman = content.Kind(Soldier::Swordman).price;
  spawner.cost_spearman = content.Kind(Soldier::Spearman).price;
  spawner.cost_labor = content.workerPrice;
  spawner.priceStep = content.priceStep;
  spawner.archer = soldiers.archer;
  spawner.rifleman = soldiers.rifleman;
  spawner.swordman = soldiers.swordman;
  spawner.spearman = soldiers.spearman;
  spawner.labor = labor;

  // Each row ties an operation to its caption, its price and the spawner field that will hold the
  // button. The pointer to member lets one loop fill four different fields.
  const struct {
    const char* operation;
    std::string caption;
    int price;
    rt::Ref<rt::Button> SoldierSpwaner::*button;  // null: the worker's, which has no field
  } controls[] = {
      {"SpawnLabor", "Worker", spawner.cost_labor, nullptr},
      {"SpawnArcher", Soldier::Archer, spawner.cost_archer, &SoldierSpwaner::button_archer},
      {"SpawnRifleman", Soldier::Rifleman, spawner.cost_rifleman, &SoldierSpwaner::button_rifleman},
      {"SpawnSwordman", Soldier::Swordman, spawner.cost_swordman, &SoldierSpwaner::button_swordman},
      {"SpawnSpearman", Soldier::Spearman, spawner.cost_spearman, &SoldierSpwaner::button_spearman},
  };
  // Table order is screen order: the worker gets slot 0 at x 30, the archer slot 1 at x 230, and
  // the spearman slot 4 at x 830.
  int slot = 0;
  for (const auto& c : controls) {
    rt::Button& button = BuyControl(engine, hud, c.operation, c.caption, c.price, slot++);
    // The listener owns its copy of the operation name, as the table is gone once this function
    // returns. The text has to be one that CallOperation knows, and it also names the button's
    // object.
    button.AddListener([s = rt::Ref<SoldierSpwaner>(spawner), op = std::string(c.operation)] {
      if (s) s->CallOperation(op);
    });
    if (c.button) spawner.*c.button = button;
  }
  return spawner;
}

}  // namespace vd
