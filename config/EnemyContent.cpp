/*
 * Turns the authored JSON of the enemy kinds and the tower into typed definitions, and refuses a
 * value that is missing, mistyped, out of range or unknown. LoadEnemyContent reads enemies.json,
 * then tower.json; ReadKinds walks kEnemyKinds and hands each kind's sections to small helpers,
 * and ReadTower shares the projectile helper with them. The helpers return no status: readers made
 * from one root share an error, the first problem stays in it, and it comes back as the result's
 * text. A section is closed with Done after its keys are read, so a misspelled key is reported.
 */
#include "config/EnemyContent.h"

#include <algorithm>

#include "config/JsonReader.h"

namespace vd {
namespace {

// These two ceilings hold for the enemies and the tower alike.
constexpr int kMaxHealth = 10000000;
constexpr int kMaxDamage = 1000000;

// The shape decides which other key may appear: a sphere needs "radius", a box needs "size", and
// the key of the other shape is left unread, so Done refuses it. "center" may be left out and is
// then the origin.
ColliderDef ReadCollider(const JsonReader& c) {
  ColliderDef collider;
  const std::string shape = c.Text("shape");
  if (shape == "sphere") {
    collider.radius = c.Number("radius", 0.05f, 100);
  } else if (shape == "box") {
    collider.box = true;
    collider.size = c.Size("size");
  } else if (c.ok()) {
    c.FailAt("shape", "expected \"sphere\" or \"box\", got \"" + shape + "\"");
  }
  collider.center = c.Vector("center", {});
  c.Done();
  return collider;
}

// The kinds and the tower both come through here, so a changed range applies to both files.
ProjectileDef ReadProjectile(const JsonReader& p) {
  ProjectileDef projectile;
  projectile.name = p.Name("name");
  projectile.speed = p.Number("speed", 0.1f, 1000);
  projectile.rotationDamping = p.Number("rotationDamping", 0, 1000);
  projectile.size = p.Number("size", 0.05f, 50);
  p.Done();
  return projectile;
}

// Only "y" may be left out, and is then 0.
void ReadStats(const JsonReader& s, EnemyKindDef& kind) {
  kind.health = s.Int("health", 1, kMaxHealth);
  kind.damage = s.Int("damage", 0, kMaxDamage);
  kind.speed = s.Number("speed", 0.1f, 100);
  kind.attackRange = s.Number("attackRange", 0, 1000);
  kind.rotationDamping = s.Number("rotationDamping", 0, 1000);
  kind.y = s.Number("y", -100, 100, 0);
  s.Done();
}

void ReadBody(const JsonReader& b, EnemyKindDef& kind) {
  kind.collider = ReadCollider(b.Object("collider"));
  kind.chest = b.Vector("chest");
  kind.muzzle = b.Vector("muzzle");
  kind.healthBar = b.Vector("healthBar");
  b.Done();
}

void ReadSounds(const JsonReader& s, EnemyKindDef& kind) {
  kind.attackSound = s.Clip("attack");
  kind.deathSound = s.Clip("death");
  s.Done();
}

// The enemy drives its animator with the bools "run" and "attack" and the trigger "dead", and
// shoots only from the attack clip's event.
void ReadEnemyAnimator(const JsonReader& a, EnemyKindDef& kind) {
  auto controller =
      std::make_shared<rt::AnimatorController>(ReadAnimator(a, {{"run", "attack"}, {"dead"}}));
  // After a failed read the controller may be incomplete for a reason already reported, so the
  // checks below are skipped and kind.animator stays as it was.
  if (!a.ok()) return;
  for (const char* state : {"run", "attack", "dead"})
    if (!controller->FindState(state))
      a.FailAt("states", std::string("no state named \"") + state + "\"");
  if (const auto* attack = controller->FindState("attack")) {
    const bool fires = std::any_of(attack->events.begin(), attack->events.end(),
                                   [](const auto& e) { return e.operation == "Shoot"; });
    if (!fires) a.FailAt("states", "the state \"attack\" has no event calling \"Shoot\"");
  }
  kind.animator = std::move(controller);
}

// What the animals' guide and a new animal's card say of it: a title and a one-line tip; and,
// optionally, what the defeat panel suggests when it reached the house.
void ReadGuide(const JsonReader& g, EnemyKindDef& kind) {
  // Reads one required line; an empty text, a line break or a text over the limit is refused.
  auto line = [&g](std::string_view key, size_t longest) {
    std::string text = g.Text(key);
    if (g.ok() && (text.empty() || text.size() > longest || text.find('\n') != std::string::npos))
      g.FailAt(key, "expected one line of 1 to " + std::to_string(longest) + " characters");
    return text;
  };
  kind.title = line("title", kGuideTitleLength);
  kind.tip = line("tip", kGuideTipLength);
  if (g.Has("hint")) kind.hint = line("hint", kGuideTipLength);
  g.Done();
}

void ReadKind(const JsonReader& k, EnemyKindDef& kind) {
  kind.name = k.Name("name");
  // Without a guide entry the kind goes by its name and has no tip.
  kind.title = kind.name;
  if (k.Has("guide")) ReadGuide(k.Object("guide"), kind);
  ReadStats(k.Object("stats"), kind);
  ReadBody(k.Object("body"), kind);
  kind.projectile = ReadProjectile(k.Object("projectile"));
  ReadSounds(k.Object("sounds"), kind);
  ReadEnemyAnimator(k.Object("animator"), kind);
  k.Done();
}

std::string ReadKinds(const JsonReader& root, EnemyContent& out) {
  const JsonReader kinds = root.Object("kinds");
  root.Done();
  // The index i is the kind's place in kEnemyKinds, which Kind() relies on. An error in a nested
  // reader also shows in kinds.ok(), so the loop ends after the first kind with a problem.
  for (size_t i = 0; i < kEnemyKinds.size() && kinds.ok(); ++i) {
    out.kinds[i].kind = std::string(kEnemyKinds[i]);
    ReadKind(kinds.Object(kEnemyKinds[i]), out.kinds[i]);
  }
  // When the loop ended early, the kinds left unread look unknown too, but the error already set
  // is kept.
  kinds.Done();  // a kind the spawner does not know
  return root.error();
}

std::string ReadTower(const JsonReader& root, TowerDef& out) {
  const JsonReader stats = root.Object("stats");
  out.lookAngle = stats.Number("lookAngle", -360, 360, 0);
  out.damage = stats.Int("damage", 0, kMaxDamage);
  // The lowest period allowed is 4 + 1 = 5 seconds.
  out.attackSpeed = stats.Int("attackSpeed", kTowerReloadLevels + 1, 600);
  out.attackRange = stats.Int("attackRange", 0, 10000);
  out.health = stats.Int("health", 1, kMaxHealth);
  stats.Done();
  out.muzzle = root.Vector("muzzle");
  out.projectile = ReadProjectile(root.Object("projectile"));
  out.hitEffect = root.Text("hitEffect");
  const JsonReader sounds = root.Object("sounds");
  out.destroyedSound = sounds.Text("destroyed");
  sounds.Done();
  root.Done();
  return root.error();
}

// Two checks follow each other: what `read` itself reports, then a pass over the keys of the whole
// document. The root points into doc, so doc must live until both are done.
template <class Out, class Read>
std::string LoadFile(const std::filesystem::path& file, Out& out, Read read) {
  std::string error;
  const auto doc = JsonReader::LoadFile(file, error);
  if (!doc) return error;
  const JsonReader root = JsonReader::Root(*doc, file.string());
  if (std::string problem = read(root, out); !problem.empty()) return problem;
  return root.CheckEveryKeyRead();
}

}  // namespace

// The position in kEnemyKinds is also the position in kinds: "bear" is found at 6 and gives
// kinds[6].
const EnemyKindDef& EnemyContent::Kind(std::string_view kind) const {
  const auto it = std::find(kEnemyKinds.begin(), kEnemyKinds.end(), kind);
  return kinds[it == kEnemyKinds.end() ? 0 : it - kEnemyKinds.begin()];
}

// Fills out.kinds and leaves out.tower alone.
std::string ParseEnemyKinds(std::string_view text, std::string_view source, EnemyContent& out) {
  return ParseContentText(text, source, out, ReadKinds);
}

std::string ParseTower(std::string_view text, std::string_view source, TowerDef& out) {
  return ParseContentText(text, source, out, ReadTower);
}

// The content is built aside and moved into the result only when both files pass, so a caller gets
// either content or an error, not a half-read set.
EnemyContentResult LoadEnemyContent(const std::filesystem::path& dir) {
  EnemyContentResult result;
  EnemyContent content;
  result.error = LoadFile(dir / "enemies.json", content, ReadKinds);
  if (result.error.empty()) result.error = LoadFile(dir / "tower.json", content.tower, ReadTower);
  if (result.error.empty()) result.content = std::move(content);
  return result;
}

}  // namespace vd
