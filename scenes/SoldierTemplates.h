#pragma once
// The soldiers' part of the battle scene, built from content/soldiers.json and the field's slot
// list: the four soldier templates, the slot manager with its slots, and the buy buttons'
// spawner at the barracks with its controls on the HUD.
#include <vector>

#include "battle/SoldierSpwaner.h"
#include "battle/SpawnPointManager.h"
#include "config/Content.h"
#include "config/SoldierContent.h"
#include "platform/Engine.h"

namespace vd {

struct SoldierTemplates {
  rt::Template archer, rifleman, swordman, spearman;
};

// One kind: a Soldier with the kind's base stats and a PlacementController, its animator, audio
// source and collider, the chest, muzzle and health-bar points, the marker shown while walking;
// its projectile carries a Bullet.
rt::Template MakeSoldierTemplate(const SoldierKind& kind);
SoldierTemplates MakeSoldierTemplates(const SoldierContent& content);

// The object "SpawnPointManager" with one slot per entry under it, in the list's order, each
// named after its kind.
SpawnPointManager& BuildSpawnPoints(rt::Engine& engine,
                                    const std::vector<FieldLayout::Slot>& slots);

// The spawner at the barracks with the content's starting prices, and its five buy controls
// under `hud`: SpawnLabor, SpawnArcher, SpawnRifleman, SpawnSwordman, SpawnSpearman, each with
// its price as the first text label under it and its kind's name below.
SoldierSpwaner& BuildSoldierSpawner(rt::Engine& engine, const SoldierContent& content,
                                    const SoldierTemplates& soldiers, const rt::Template& labor,
                                    const Placement& barracks, rt::SceneObject& hud);

}  // namespace vd
