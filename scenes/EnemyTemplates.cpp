/*
 * Turns the enemy and tower content into objects for the battle. Each enemy kind becomes a
 * template that holds its own copy of the definition and a projectile template, and runs the
 * shared build step when it is copied into the scene. The spawner then receives these templates by
 * kind index, with the level's waves. The tower and the defeat line are built at once as live
 * objects, and the gunner on the tower aims and fires it every frame.
 */
#include "scenes/EnemyTemplates.h"

#include <algorithm>
#include <string>

#include "battle/EnemySpawner.h"
#include "config/LayersContent.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "scenes/Looks.h"
#include "scenes/UnitParts.h"

namespace vd {
namespace {

ShotFlight Flight(const ProjectileDef& def, std::string hitEffect) {
  return {def.speed, def.rotationDamping, rt::Vec3::One() * def.size, std::move(hitEffect)};
}

// A boss's name over its bar at the top of the screen, as the animals' guide calls it ("Wolf
// leader"); others have none.
std::string BossTitle(const EnemyKindDef& kind) {
  return kind.kind.ends_with("boss") ? kind.title : std::string();
}

rt::Template EnemyProjectile(const ProjectileDef& def) {
  return ShotTemplate<EnemyBullet>(def.name, Flight(def, ""), layer::kEnemyShots);
}

void BuildEnemy(const EnemyKindDef& kind, const rt::Template& projectile, rt::SceneObject& root) {
  root.tag = "Enemy";
  AddUnitBody(root, kind.collider, layer::kEnemies, kind.animator);

  auto& enemy = root.AddComponent<Enemy>();
  enemy.health = kind.health;
  enemy.damage = kind.damage;
  enemy.speed = kind.speed;
  enemy.attackRange = kind.attackRange;
  enemy.rotationDamping = kind.rotationDamping;
  enemy.y = kind.y;
  // The place in kEnemyKinds becomes the kind number: the third name gives 2. A name not in the
  // list gives -1, so it can't pass for kind 0.
  const auto at = std::find(kEnemyKinds.begin(), kEnemyKinds.end(), kind.kind);
  enemy.kind = at != kEnemyKinds.end() ? static_cast<int>(at - kEnemyKinds.begin()) : -1;
  // The points and the bar have to exist before the enemy's references can be bound to them, and
  // the lines below rely on all three being there.
  const UnitPoints points = AddUnitPoints(root, kind.chest, kind.muzzle, kind.healthBar, false);
  enemy.chest = *points.chest;
  enemy.bulletSpawner = *points.muzzle;
  enemy.healthImage = *points.healthImage;
  enemy.bullet = projectile;
  enemy.attackSound = kind.attackSound;
  enemy.deathSound = kind.deathSound;
  auto& look = AddLook<FigureLook>(root, rt::Look::Shape::Animal, kind.name);
  look.hostile = true;
  look.title = BossTitle(kind);
}

}  // namespace

// The projectile template is made once here and captured by value with the kind, so the build step
// keeps no reference to the argument.
rt::Template MakeEnemyTemplate(const EnemyKindDef& kind) {
  return rt::Template(kind.name,
                      [kind, projectile = EnemyProjectile(kind.projectile)](rt::SceneObject& root) {
                        BuildEnemy(kind, projectile, root);
                      });
}

// The content's kinds and counts come in the spawner's order of kinds.
static_assert(kEnemyKinds.size() == kEnemyKindCount && kWaveCountNames.size() == kEnemyKindCount);

EnemyTemplates MakeEnemyTemplates(const EnemyContent& content) {
  EnemyTemplates t;
  for (size_t k = 0; k < kEnemyKindCount; ++k)
    t.kinds[k] = MakeEnemyTemplate(content.kinds[k]);
  return t;
}

// kTemplates holds pointers to members, so index k selects the spawner's field for kind k.
// Templates are assigned but waves are appended: a second call on the same spawner would add the
// level's waves again.
void SetUpSpawner(EnemySpawner& spawner, const EnemyTemplates& t, const LevelDef& level) {
  for (size_t k = 0; k < kEnemyKindCount; ++k)
    spawner.*EnemySpawner::kTemplates[k] = t.kinds[k];
  for (const WaveDef& def : level.waves) {
    Wave wave;
    wave.wait = def.wait;
    wave.counts = def.counts;
    spawner.waves.push_back(wave);
  }
}

rt::Template MakeTowerBullet(const TowerDef& tower) {
  return ShotTemplate<Bullet>(tower.projectile.name, Flight(tower.projectile, tower.hitEffect),
                              layer::kPlayerShots);
}

Tower& BuildTower(rt::Engine& engine, const TowerDef& def, rt::Vec3 position,
                  rt::Image* reloadIndicator) {
  rt::SceneObject& root = engine.CreateObject("Tower");
  root.localPosition = position;
  root.AddComponent<rt::AudioSource>().clip = def.destroyedSound;
  auto& tower = root.AddComponent<Tower>();
  tower.fillImage = reloadIndicator;
  tower.lookAngle = def.lookAngle;
  tower.damage = def.damage;
  tower.attackSpeed = def.attackSpeed;
  tower.attackRange = def.attackRange;
  tower.health = def.health;
  tower.bulletSpawner = UnitPoint(root, "BulletSpawner", def.muzzle);
  tower.bullet = MakeTowerBullet(def);
  root.AddComponent<TowerGunner>();  // after the Tower: its reload has counted this frame
  AddLook<TowerLook>(root, rt::Look::Shape::Prop, "Tower");
  return tower;
}

DefeatTrigger& BuildDefeatLine(rt::Engine& engine, rt::Vec3 position, rt::Vec3 size) {
  rt::SceneObject& root = engine.CreateObject("DefeatTrigger");
  root.localPosition = position;
  auto& box = root.AddComponent<rt::BoxCollider>();
  box.size = size;
  PutOnLayer(box, layer::kDefeatLine);
  auto& trigger = root.AddComponent<DefeatTrigger>();
  AddLook(root, rt::Look::Shape::Prop, "DefeatTrigger").lane = rt::Look::Lane::Line;
  return trigger;
}

// ---- TowerGunner ----

void TowerGunner::Update() {
  // Looked up again each frame, because the Tower can be gone while this behaviour is still on the
  // object.
  Tower* tower = gameObject().GetComponent<Tower>();
  if (!tower) return;  // destroyed
  tower->Attack();
  // A shot needs both a finished reload and an enemy in range; while the delay is above 0 the
  // range is not even tested.
  if (tower->delay <= 0 && tower->EnemyInRange()) tower->Shoot();
}

}  // namespace vd
