#pragma once
// The dragon's part of the battle scene: the dragon with its flight route, the cage with its
// lock, and the dragon's controls on the HUD.
#include "battle/Dragon.h"
#include "config/DragonContent.h"
#include "platform/Engine.h"

namespace vd {

// Where the dragon's things stand on the field (world positions).
struct DragonPlaces {
  rt::Vec3 cage;
  rt::Vec3 lock;
  rt::Vec3 t0, t1, t2;  // the route: start, control point, far end
};

struct DragonParts {
  Dragon& dragon;
  Dragon_Move& move;
  Dragon_Manager& manager;
  Dragoo_Unlock& unlock;
};

// Builds, in the current scene:
// - "Dragon" at t0 (over the cage), facing the field (-z): Dragon, Dragon_Move, Dragon_Manager,
//   Dragoo_Unlock, its attack zone (a trigger sphere ahead of and below it) and an audio
//   source; children "DragonMesh" and "mouth" (where shots leave);
// - "DragonRoute" with the route points "t0", "t1", "t2";
// - "DragonCage" at `cage` with the child "lock" at `lock` (a box collider, the thing a player
//   taps);
// - under `hud`, "DragonCanvas" holding the fire control "Shoot" with its cooldown fill
//   "DragonCooldown", the locked dragon's offer "DragonOffer" with the control
//   "ShwDrgnUnlkPnl", and the unlock panel "DrgnUnlkPnl" with "UnlockDragon" and
//   "DrgnUnlkPnl/Close".
// Canvas, cage and mesh start hidden; Dragon_Manager shows them from level 11 on. The fire
// control is interactable only while the dragon is idle and its cooldown is over.
DragonParts BuildDragon(rt::Engine& engine, const DragonContent& content, const DragonPlaces& at,
                        rt::SceneObject& hud);

// The dragon's fire projectile, carrying a Bullet_1 and its hit effect.
rt::Template DragonProjectile(const DragonContent& content);

}  // namespace vd
