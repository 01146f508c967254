/*
 * Reads the dragon's values, its unlocking, its projectile and its HUD pieces from dragon.json or
 * from JSON text. Both ways run Read, which hands each object to a helper and returns the first
 * problem or empty text. Beyond the range of each number, the helpers check values against each
 * other, so that the timings of attack, flight and cooldown fit together.
 */
#include "config/DragonContent.h"

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"
#include "platform/Format.h"

namespace vd {

namespace {

// Four interval upgrades of 0.2 s each (the upgrade screen's cap) must leave a positive interval.
constexpr float kShortestBaseInterval = 0.8f;

// Every axis must be strictly above 0, so a flat box such as [2, 0, 2] is refused. Skipped after
// an earlier failure, when size may not be what the file says.
void CheckSize(const JsonReader& r, std::string_view key, rt::Vec3 size) {
  if (r.ok() && (size.x <= 0 || size.y <= 0 || size.z <= 0))
    r.FailAt(key, "expected a size [x, y, z] above 0 on every axis");
}

void CheckName(const JsonReader& r, std::string_view key, const std::string& name) {
  if (r.ok() && name.empty()) r.FailAt(key, "expected a name, got empty text");
}

void ReadDragon(const JsonReader& d, DragonContent& out) {
  out.damage = d.Int("damage", 1, 100000);
  out.attackSpeed = d.Number("attackSpeed", 0, 60);
  // Exactly 0.8 is refused too, since 4 x 0.2 s would bring it to 0; a base of 1.0 passes and ends
  // at 0.2.
  if (d.ok() && out.attackSpeed <= kShortestBaseInterval) {
    std::string problem =
        "expected more than 0.8 s, so that four interval upgrades leave a positive interval, got ";
    problem += rt::FormatFloat(out.attackSpeed);
    d.FailAt("attackSpeed", problem);
  }
  out.dragonCD = d.Number("dragonCD", 0, 3600);
  out.duration = d.Number("duration", 0.5f, 600);
  out.zoneRadius = d.Number("zoneRadius", 0.5f, 1000);
  out.zoneCenter = d.Vector("zoneCenter");
  out.mouth = d.Vector("mouth");
  d.Done();
  // A launch before the flight and its firing routine are over is not handled by the flight.
  const float flight = 2 * out.duration + out.attackSpeed;
  // Equality fails as well. With a duration of 5 and an attackSpeed of 2 the flight takes 2 x 5 +
  // 2 = 12 s, so a dragonCD of 12 is refused and 12.5 passes.
  if (d.ok() && !(out.dragonCD > flight)) {
    std::string problem = "expected more than the two legs and one fire interval (2 x ";
    problem += rt::FormatFloat(out.duration) + " + " + rt::FormatFloat(out.attackSpeed) + " = " +
               rt::FormatFloat(flight) + " s), got " + rt::FormatFloat(out.dragonCD);
    d.FailAt("dragonCD", problem);
  }
}

void ReadProjectile(const JsonReader& p, DragonContent::Projectile& out) {
  out.speed = p.Number("speed", 0.1f, 1000);
  out.rotationDamping = p.Number("rotationDamping", 0, 1000);
  out.size = p.Size("size");
  CheckSize(p, "size", out.size);
  out.hitEffect = p.Text("hitEffect");
  CheckName(p, "hitEffect", out.hitEffect);
  p.Done();
}

void ReadHud(const JsonReader& h, DragonContent::Hud& out) {
  // Pairs each JSON key with the Hud member it fills, so one loop reads all the rectangles. A new
  // piece needs a member and a row here, and its key becomes required in the file.
  const struct {
    const char* key;
    RectLayout DragonContent::Hud::*rect;
  } rects[] = {{"fire", &DragonContent::Hud::fire},
               {"cooldown", &DragonContent::Hud::cooldown},
               {"fireCaption", &DragonContent::Hud::fireCaption},
               {"fireSeconds", &DragonContent::Hud::fireSeconds},
               {"offer", &DragonContent::Hud::offer},
               {"offerPrice", &DragonContent::Hud::offerPrice},
               {"offerControl", &DragonContent::Hud::offerControl},
               {"panel", &DragonContent::Hud::panel},
               {"message", &DragonContent::Hud::message},
               {"unlock", &DragonContent::Hud::unlock},
               {"close", &DragonContent::Hud::close}};
  for (const auto& r : rects) {
    const JsonReader piece = h.Object(r.key);
    out.*r.rect = ReadRect(piece);
    // A few pieces carry more than a rectangle and are told apart by their member pointer. The
    // message must give its fontSize, while the two fire texts can fall back to the default.
    if (r.rect == &DragonContent::Hud::message)
      out.messageFontSize = piece.Number("fontSize", 8, 200);
    if (r.rect == &DragonContent::Hud::fireCaption)
      out.fireCaptionFontSize = piece.Number("fontSize", 8, 200, out.fireCaptionFontSize);
    if (r.rect == &DragonContent::Hud::fireSeconds) {
      out.fireSecondsFontSize = piece.Number("fontSize", 8, 200, out.fireSecondsFontSize);
      out.fireSecondsText = piece.Text("text");
      // The text needs the placeholder: "{seconds} s" passes, "Wait" does not.
      if (piece.ok() && out.fireSecondsText.find("{seconds}") == std::string::npos)
        piece.FailAt("text", "must hold \"{seconds}\"");
    }
    // Stays after the extra keys, which belong to the same object and must be read before it is
    // finished.
    piece.Done();
  }
  h.Done();
}

std::string Read(const JsonReader& root, DragonContent& out) {
  ReadDragon(root.Object("dragon"), out);
  const JsonReader unlock = root.Object("unlock");
  out.costDragon = unlock.Int("costDragon", 0, 1000000);
  out.lockSize = unlock.Size("lockSize");
  CheckSize(unlock, "lockSize", out.lockSize);
  unlock.Done();
  ReadProjectile(root.Object("projectile"), out.projectile);
  // Sits at the top level of the file, beside the objects, so it is read from root and must come
  // before root.Done().
  out.muzzle = root.Text("muzzle");
  CheckName(root, "muzzle", out.muzzle);
  ReadHud(root.Object("hud"), out.hud);
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseDragonContent(std::string_view text, std::string_view source, DragonContent& out) {
  return ParseContentText(text, source, out, Read);
}

DragonContentResult LoadDragonContent(const std::filesystem::path& dir) {
  return LoadContentFile<DragonContentResult>(dir / "dragon.json", Read);
}

}  // namespace vd
