#pragma once
// The enemies' part of the battle scene, built from content/enemies.json and content/tower.json:
// the ten enemy templates, the tower with its projectile and the defeat line.
#include <array>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/Tower.h"
#include "config/Content.h"
#include "config/EnemyContent.h"
#include "platform/Engine.h"

namespace vd {

// The ten kinds' templates, by EnemyKind (the order of kEnemyKinds).
struct EnemyTemplates {
  std::array<rt::Template, kEnemyKindCount> kinds;
};

// One kind: tagged "Enemy", with its collider, audio source, animator and Enemy (the kind's
// stats, sounds and projectile), and the points "Chest" and "BulletSpawner" and the bar
// "HealthBar" (whose child "Fill" carries the Image showing health) under it.
rt::Template MakeEnemyTemplate(const EnemyKindDef& kind);
EnemyTemplates MakeEnemyTemplates(const EnemyContent& content);
// Gives the spawner its ten templates and the level's wave table.
void SetUpSpawner(EnemySpawner& spawner, const EnemyTemplates& templates, const LevelDef& level);

// The tower's projectile: a box collider and a Bullet with the content's hit effect.
rt::Template MakeTowerBullet(const TowerDef& tower);

// The object "Tower" at `position`: an audio source (its clip is the destruction sound), the
// Tower with the content's stats, its "BulletSpawner" point, and the TowerGunner that aims and
// fires it. `reloadIndicator` (a HUD image, may be null) becomes the tower's fillImage.
Tower& BuildTower(rt::Engine& engine, const TowerDef& tower, rt::Vec3 position,
                  rt::Image* reloadIndicator);

// The object "DefeatTrigger": a box trigger of `size` centred on `position`.
DefeatTrigger& BuildDefeatLine(rt::Engine& engine, rt::Vec3 position, rt::Vec3 size);

// The battle scene's every-frame step for the tower: aims it every frame and fires whenever it
// has reloaded and an enemy is within its range. Sits on the tower's object, after the Tower.
class TowerGunner : public rt::Behaviour {
 public:
  void Update() override;
};

}  // namespace vd
