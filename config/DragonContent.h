#pragma once
// The dragon's authored values (content/dragon.json), checked on the way in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/ScreensContent.h"
#include "platform/Math.h"

namespace vd {

struct DragonContent {
  int damage = 0;         // per fire projectile, before upgrades
  float attackSpeed = 0;  // seconds between two shots, before upgrades
  float dragonCD = 0;     // cooldown between two launches
  float duration = 0;     // seconds of one leg of the flight
  float zoneRadius = 0;   // the attack zone, a sphere that flies with the dragon
  rt::Vec3 zoneCenter{};  // in the dragon's own axes
  rt::Vec3 mouth{};       // where the shots leave, in the dragon's own axes
  int costDragon = 0;     // the unlock's price in coins
  rt::Vec3 lockSize{};    // the lock's collider, the thing a player taps
  struct Projectile {
    float speed = 0;
    float rotationDamping = 0;
    rt::Vec3 size{};  // its box collider
    std::string hitEffect;
  } projectile;
  std::string muzzle;  // the muzzle effect's name
  // The dragon's part of the battle HUD, on the reference canvas.
  struct Hud {
    RectLayout fire, cooldown, fireCaption;  // the fire control, its wait's ring, its caption
    // The seconds left while the fire recharges, inside the ring under the caption; its text
    // has "{seconds}" where the whole seconds left go.
    RectLayout fireSeconds;
    std::string fireSecondsText = "{seconds} s";
    float fireCaptionFontSize = 36, fireSecondsFontSize = 36;
    RectLayout offer, offerPrice, offerControl;  // the offer: its price, its control
    RectLayout panel, message, unlock, close;    // the unlock panel
    float messageFontSize = 44;
  } hud;
};

struct DragonContentResult {
  std::optional<DragonContent> content;
  std::string error;
};

// Reads dir/dragon.json.
DragonContentResult LoadDragonContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseDragonContent(std::string_view text, std::string_view source, DragonContent& out);

}  // namespace vd
