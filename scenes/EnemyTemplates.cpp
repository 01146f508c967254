#include "scenes/EnemyTemplates.h"

#include <string>

#include "battle/EnemySpawner.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/UI.h"

namespace vd {
namespace {

rt::SceneObject& Point(rt::SceneObject& parent, std::string name, rt::Vec3 at) {
  rt::SceneObject& o = parent.engine().CreateObject(std::move(name), &parent);
  o.localPosition = at;
  return o;
}

void AddCollider(rt::SceneObject& root, const ColliderSpec& spec) {
  if (spec.box) {
    auto& box = root.AddComponent<rt::BoxCollider>();
    box.size = spec.size;
    box.center = spec.center;
  } else {
    auto& sphere = root.AddComponent<rt::SphereCollider>();
    sphere.radius = spec.radius;
    sphere.center = spec.center;
  }
}

// The bar is the Fill's parent: the enemy removes it at death.
rt::Image& HealthBar(rt::SceneObject& root, rt::Vec3 at) {
  rt::SceneObject& bar = Point(root, "HealthBar", at);
  auto& fill = Point(bar, "Fill", {}).AddComponent<rt::Image>();
  fill.sprite = "healthbar";
  fill.fillMethod = rt::Image::Fill::Horizontal;
  fill.raycastTarget = false;
  return fill;
}

rt::Template EnemyProjectile(const ProjectileSpec& spec) {
  return rt::Template(spec.name, [spec](rt::SceneObject& root) {
    root.AddComponent<rt::BoxCollider>().size = rt::Vec3::One() * spec.size;
    auto& bullet = root.AddComponent<EnemyBullet>();
    bullet.speed = spec.speed;
    bullet.rotationDamping = spec.rotationDamping;
  });
}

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
  enemy.chest = Point(root, "Chest", kind.chest);
  enemy.bulletSpawner = Point(root, "BulletSpawner", kind.muzzle);
  enemy.healthImage = HealthBar(root, kind.healthBar);
  enemy.bullet = projectile;
  enemy.attackSound = kind.attackSound;
  enemy.deathSound = kind.deathSound;
}

// A hit effect is a named object; how it looks is the renderer's business.
rt::Template Effect(const std::string& name) {
  return rt::Template(name, [](rt::SceneObject&) {});
}

}  // namespace

rt::Template MakeEnemyTemplate(const EnemyKindSpec& kind) {
  return rt::Template(kind.name,
                      [kind, projectile = EnemyProjectile(kind.projectile)](rt::SceneObject& root) {
                        BuildEnemy(kind, projectile, root);
                      });
}

EnemyTemplates MakeEnemyTemplates(const EnemyContent& content) {
  const auto make = [&content](std::string_view kind) {
    return MakeEnemyTemplate(content.Kind(kind));
  };
  return {make("wolf"),     make("wolfboss"),    make("rhino"), make("rhinoboss"),
          make("cheetah"),  make("cheetahboss"), make("bear"),  make("bearboss"),
          make("elephant"), make("elephantboss")};
}

rt::Template MakeTowerBullet(const TowerSpec& tower) {
  return rt::Template(
      tower.projectile.name,
      [spec = tower.projectile, hit = Effect(tower.hitEffect)](rt::SceneObject& root) {
        root.AddComponent<rt::BoxCollider>().size = rt::Vec3::One() * spec.size;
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
  tower.bulletSpawner = Point(root, "BulletSpawner", spec.muzzle);
  tower.bullet = MakeTowerBullet(spec);
  root.AddComponent<TowerGunner>();  // after the Tower: its reload has counted this frame
  return tower;
}

DefeatTrigger& BuildDefeatLine(rt::Engine& engine, rt::Vec3 position, rt::Vec3 size) {
  rt::SceneObject& root = engine.CreateObject("DefeatTrigger");
  root.localPosition = position;
  root.AddComponent<rt::BoxCollider>().size = size;
  return root.AddComponent<DefeatTrigger>();
}

// ---- TowerGunner ----

void TowerGunner::Update() {
  Tower* tower = gameObject().GetComponent<Tower>();
  if (!tower) return;  // destroyed
  tower->CallOperation("Attack");
  if (tower->delay <= 0 && EnemyInRange(*tower)) tower->Shoot();
}

bool TowerGunner::EnemyInRange(const Tower& tower) {
  const rt::Vec3 here = tower.gameObject().position();
  const float range = static_cast<float>(tower.upgradedAttackRange);
  for (const rt::Ref<Enemy>& enemy : EnemySpawner::enemies)
    if (enemy && rt::Distance(here, enemy->gameObject().position()) < range) return true;
  return false;
}

}  // namespace vd
