/*
 * Turns the enemy and tower specs from content into templates, and builds the tower and the defeat
 * line straight into the scene. Each template's builder keeps its own copy of the spec, so it can
 * run long after the content object is gone. Enemy templates go through SetUpSpawner to the
 * spawner together with the level's waves, while the tower's bullet template goes to the Tower.
 * Each collider is put on a layer matching its role, which keeps enemies, their shots, the
 * player's shots and the defeat line apart.
 */
#include "scenes/EnemyTemplates.h"

#include <string>

#include "battle/EnemySpawner.h"
#include "config/LayersContent.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "scenes/UnitParts.h"

namespace vd {
namespace {

// `box` picks the shape and with it the fields that count: a box reads `size`, a sphere reads
// `radius`, and both read `center`. The unused field is ignored.
void AddCollider(rt::SceneObject& root, const ColliderSpec& spec) {
  if (spec.box) {
    auto& box = root.AddComponent<rt::BoxCollider>();
    box.size = spec.size;
    box.center = spec.center;
    PutOnLayer(box, layer::kEnemies);
  } else {
    auto& sphere = root.AddComponent<rt::SphereCollider>();
    sphere.radius = spec.radius;
    sphere.center = spec.center;
    PutOnLayer(sphere, layer::kEnemies);
  }
}

rt::Template EnemyProjectile(const ProjectileSpec& spec) {
  return rt::Template(spec.name, [spec](rt::SceneObject& root) {
    auto& box = root.AddComponent<rt::BoxCollider>();
    // The spec's size is a single number, so the collider is a cube: 0.5 gives 0.5 by 0.5 by 0.5.
    box.size = rt::Vec3::One() * spec.size;
    PutOnLayer(box, layer::kEnemyShots);
    auto& bullet = root.AddComponent<EnemyBullet>();
    bullet.speed = spec.speed;
    bullet.rotationDamping = spec.rotationDamping;
  });
}

// Runs on the root of an enemy being built. The collider, audio source and animator are added
// first, so they are already on the object when Enemy joins it.
void BuildEnemy(const EnemyKindSpec& kind, const rt::Template& projectile, rt::SceneObject& root) {
  root.tag = "Enemy";
  AddCollider(root, kind.collider);
  root.AddComponent<rt::AudioSource>();
  root.AddComponent<rt::Animator>().controller = kind.animator;

  auto& enemy = root.AddComponent<Enemy>();
  enemy.health = kind.health;
  enemy.damage = kind.damage;
  enemy.speed = kind.speed;
  enemy.attackRange = kind.attackRange;
  enemy.rotationDamping = kind.rotationDamping;
  enemy.y = kind.y;
  enemy.chest = UnitPoint(root, "Chest", kind.chest);
  enemy.bulletSpawner = UnitPoint(root, "BulletSpawner", kind.muzzle);
  enemy.healthImage = UnitHealthBar(root, kind.healthBar);
  enemy.bullet = projectile;
  enemy.attackSound = kind.attackSound;
  enemy.deathSound = kind.deathSound;
}

}  // namespace

rt::Template MakeEnemyTemplate(const EnemyKindSpec& kind) {
  // The projectile template is made once, when the kind's template is made, and each enemy of that
  // kind is handed the same one.
  return rt::Template(kind.name,
                      [kind, projectile = EnemyProjectile(kind.projectile)](rt::SceneObject& root) {
                        BuildEnemy(kind, projectile, root);
                      });
}

EnemyTemplates MakeEnemyTemplates(const EnemyContent& content) {
  const auto make = [&content](std::string_view kind) {
    return MakeEnemyTemplate(content.Kind(kind));
  };
  // Filled by position, so the order must be that of the fields in EnemyTemplates. All have the
  // same type, so two swapped entries would still compile and give the wrong animal.
  return {make("wolf"),     make("wolfboss"),    make("rhino"), make("rhinoboss"),
          make("cheetah"),  make("cheetahboss"), make("bear"),  make("bearboss"),
          make("elephant"), make("elephantboss")};
}

void SetUpSpawner(EnemySpawner& spawner, const EnemyTemplates& t, const LevelSpec& level) {
  spawner.wolf = t.wolf;
  spawner.wolfboss = t.wolfboss;
  spawner.rhino = t.rhino;
  spawner.rhinoboss = t.rhinoboss;
  spawner.cheetah = t.cheetah;
  spawner.cheetahboss = t.cheetahboss;
  spawner.bear = t.bear;
  spawner.bearboss = t.bearboss;
  spawner.elephant = t.elephant;
  spawner.elephantboss = t.elephantboss;
  // Waves are appended to those the spawner already has, so a second call on the same spawner
  // would add the level's waves again.
  for (const WaveSpec& spec : level.waves) {
    Wave wave;
    wave.wait = spec.wait;
    // Links the positions in the spec's counts to the named fields of this wave: counts starting
    // 3, 0, 1 mean three wolves, no wolf boss and one rhino. Reordering the table changes what the
    // content means. The pointers lead into the local `wave`, so the table is made anew for each
    // wave.
    int* counts[] = {&wave.wolves,    &wave.wolfboss,    &wave.rhinos, &wave.rhinosboss,
                     &wave.cheetas,   &wave.cheetaboss,  &wave.bears,  &wave.bearboss,
                     &wave.elephants, &wave.elephantboss};
    for (size_t i = 0; i < spec.counts.size(); ++i)
      *counts[i] = spec.counts[i];
    spawner.waves.push_back(wave);
  }
}

rt::Template MakeTowerBullet(const TowerSpec& tower) {
  // The hit effect's template is also made once here and shared by the tower's shots.
  return rt::Template(
      tower.projectile.name,
      [spec = tower.projectile, hit = EffectTemplate(tower.hitEffect)](rt::SceneObject& root) {
        auto& box = root.AddComponent<rt::BoxCollider>();
        box.size = rt::Vec3::One() * spec.size;
        PutOnLayer(box, layer::kPlayerShots);
        auto& bullet = root.AddComponent<Bullet>();
        bullet.speed = spec.speed;
        bullet.rotationDamping = spec.rotationDamping;
        bullet.vfxHit = hit;
      });
}

Tower& BuildTower(rt::Engine& engine, const TowerSpec& spec, rt::Vec3 position,
                  rt::Image* reloadIndicator) {
  rt::SceneObject& root = engine.CreateObject("Tower");
  root.localPosition = position;
  root.AddComponent<rt::AudioSource>().clip = spec.destroyedSound;
  auto& tower = root.AddComponent<Tower>();
  tower.fillImage = reloadIndicator;
  tower.lookAngle = spec.lookAngle;
  tower.damage = spec.damage;
  tower.attackSpeed = spec.attackSpeed;
  tower.attackRange = spec.attackRange;
  tower.health = spec.health;
  tower.bulletSpawner = UnitPoint(root, "BulletSpawner", spec.muzzle);
  tower.bullet = MakeTowerBullet(spec);
  root.AddComponent<TowerGunner>();  // after the Tower: its reload has counted this frame
  return tower;
}

DefeatTrigger& BuildDefeatLine(rt::Engine& engine, rt::Vec3 position, rt::Vec3 size) {
  rt::SceneObject& root = engine.CreateObject("DefeatTrigger");
  root.localPosition = position;
  auto& box = root.AddComponent<rt::BoxCollider>();
  box.size = size;
  PutOnLayer(box, layer::kDefeatLine);
  return root.AddComponent<DefeatTrigger>();
}

// ---- TowerGunner ----

void TowerGunner::Update() {
  // Looked up each frame instead of being kept, since the Tower can be gone while this behaviour
  // still runs.
  Tower* tower = gameObject().GetComponent<Tower>();
  if (!tower) return;  // destroyed
  tower->Attack();
  // Aiming comes before firing, so a shot uses this frame's aim. The delay is tested first, so the
  // range check is skipped while reloading: at a delay of 0.2 it is not made.
  if (tower->delay <= 0 && tower->EnemyInRange()) tower->Shoot();
}

}  // namespace vd
