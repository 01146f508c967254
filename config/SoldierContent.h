#pragma once
// The four soldier kinds as authored in content/soldiers.json: stats, prices, body points,
// projectile, effects, sounds and animator controller; and the worker's price.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Animator.h"
#include "platform/Math.h"

namespace vd {

// The kinds in the order of the slot cycle.
inline constexpr std::array<std::string_view, 4> kSoldierKinds = {"Archer", "Rifleman", "Swordman",
                                                                  "Spearman"};

struct SoldierKind {
  std::string name;
  int price = 0;  // the starting price of a battle
  // Base stats.
  float lookAngle = 0;
  int damage = 0;
  int attackSpeed = 1;
  int attackRange = 0;
  int health = 0;
  // Body: points relative to the soldier's feet.
  float walkHeight = 0;
  float colliderRadius = 1;
  rt::Vec3 chest{};
  rt::Vec3 muzzle{};
  rt::Vec3 healthBar{};
  // Projectile.
  std::string projectileName;
  float projectileSpeed = 10;
  float projectileTurn = 10;  // rotation damping
  float projectileSize = 0.5f;
  std::string hitEffect;  // empty: none
  // Effects and sounds.
  std::string muzzleEffect;  // empty: none
  std::string walkMarker;    // shown while walking to the slot
  std::string fireSound;
  std::string deathSound;
  std::shared_ptr<const rt::AnimatorController> animator;
};

struct SoldierContent {
  std::array<SoldierKind, 4> kinds;  // in kSoldierKinds order
  int workerPrice = 0;
  int priceStep = 0;  // what every purchase of a soldier adds to its kind's price

  // The kind of that name; the Archer for an unknown name.
  const SoldierKind& Kind(std::string_view name) const;
};

struct SoldierContentResult {
  std::optional<SoldierContent> content;
  std::string error;
};

// Reads soldiers.json from the content folder.
SoldierContentResult LoadSoldierContent(const std::filesystem::path& dir);
// The same from JSON text, for tests; the first problem, or empty.
std::string ParseSoldierContent(std::string_view text, std::string_view source,
                                SoldierContent& out);

}  // namespace vd
