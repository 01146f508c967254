#pragma once
// The ten enemy kinds as authored in content/enemies.json (stats, body points, collider,
// projectile, sounds, animator controller) and the tower as authored in content/tower.json.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Animator.h"
#include "platform/Math.h"

namespace vd {

// The kinds by the names of EnemySpawner's template fields.
inline constexpr std::array<std::string_view, 10> kEnemyKinds = {
    "wolf",        "wolfboss", "rhino",    "rhinoboss", "cheetah",
    "cheetahboss", "bear",     "bearboss", "elephant",  "elephantboss"};

// A trigger collider: a sphere or a box, centred relative to the object's feet.
struct ColliderDef {
  bool box = false;
  float radius = 0.5f;              // sphere
  rt::Vec3 size = rt::Vec3::One();  // box
  rt::Vec3 center{};
};

struct ProjectileDef {
  std::string name;
  float speed = 10;
  float rotationDamping = 10;
  float size = 0.5f;  // edge of its box collider
};

struct EnemyKindDef {
  std::string kind;  // one of kEnemyKinds
  std::string name;  // the template's (and so each copy's) object name
  // Stats.
  int health = 50;
  int damage = 5;
  float speed = 5;
  float attackRange = 5;
  float rotationDamping = 10;
  float y = 0;
  // Body: points relative to the enemy's feet.
  ColliderDef collider;
  rt::Vec3 chest{};
  rt::Vec3 muzzle{};
  rt::Vec3 healthBar{};
  ProjectileDef projectile;
  std::string attackSound;
  std::string deathSound;
  std::shared_ptr<const rt::AnimatorController> animator;
  // The animals' guide: what the player reads of it ("Wolf boss") and a one-line tip.
  std::string title;
  std::string tip;
  // What the defeat panel suggests trying when this kind reached the house; empty: the panel's
  // general hint.
  std::string hint;
};
inline constexpr size_t kGuideTitleLength = 24;
inline constexpr size_t kGuideTipLength = 90;

struct TowerDef {
  float lookAngle = 0;
  int damage = 0;
  int attackSpeed = 5;  // reload period in whole seconds
  int attackRange = 0;
  int health = 0;
  rt::Vec3 muzzle{};  // relative to the tower's foot
  ProjectileDef projectile;
  std::string hitEffect;       // the short-lived object a hit leaves
  std::string destroyedSound;  // the tower's audio source's clip
};

// The upgrade screen sells four reload levels; a longer base period keeps a fully upgraded
// tower reloading instead of firing every frame.
inline constexpr int kTowerReloadLevels = 4;

struct EnemyContent {
  std::array<EnemyKindDef, 10> kinds;  // in kEnemyKinds order
  TowerDef tower;

  // The kind of that name; the wolf for an unknown name.
  const EnemyKindDef& Kind(std::string_view kind) const;
};

struct EnemyContentResult {
  std::optional<EnemyContent> content;
  std::string error;
};

// Reads enemies.json and tower.json from the content folder.
EnemyContentResult LoadEnemyContent(const std::filesystem::path& dir);
// One file's worth from JSON text, for tests; the first problem, or empty.
std::string ParseEnemyKinds(std::string_view text, std::string_view source, EnemyContent& out);
std::string ParseTower(std::string_view text, std::string_view source, TowerDef& out);

}  // namespace vd
