/*
 * Reads the soldier kinds and prices from JSON into a SoldierContent and looks a kind up by name.
 * Both entry points pass ReadSoldiers to the shared content loader; it reads the prices and gives
 * each entry to ReadKind, which sends the nested objects to small readers of their own. Problems
 * are recorded through the JsonReader, and ok() is asked wherever going on needs good values.
 * Entries may stand in any order, as each is stored under the index of its name.
 */
#include "config/SoldierContent.h"

#include <algorithm>

#include "config/JsonReader.h"

namespace vd {
namespace {

// One cap for the worker's price, the price step and each kind's starting price.
constexpr int kMaxPrice = 1000000;

// The position in kSoldierKinds is also the index into SoldierContent::kinds, so the two must keep
// the same order. The match is exact; -1 means an unknown name.
int KindIndex(std::string_view name) {
  const auto it = std::find(kSoldierKinds.begin(), kSoldierKinds.end(), name);
  return it == kSoldierKinds.end() ? -1 : static_cast<int>(it - kSoldierKinds.begin());
}

void ReadStats(const JsonReader& s, SoldierKind& kind) {
  kind.lookAngle = s.Number("lookAngle", -360, 360, 0);
  kind.damage = s.Int("damage", 1, 100000);
  // The minimum of 1 keeps that division away from zero; a speed of 8 gives an attack every half
  // second.
  kind.attackSpeed = s.Int("attackSpeed", 1, 1000);  // attacks every 4 / speed seconds
  kind.attackRange = s.Int("attackRange", 1, 10000);
  kind.health = s.Int("health", 1, 1000000);
  s.Done();
}

void ReadBody(const JsonReader& b, SoldierKind& kind) {
  kind.walkHeight = b.Number("walkHeight", -100, 100, 0);
  kind.colliderRadius = b.Number("colliderRadius", 0.05f, 50);
  kind.chest = b.Vector("chest");
  kind.muzzle = b.Vector("muzzle");
  kind.healthBar = b.Vector("healthBar");
  b.Done();
}

void ReadProjectile(const JsonReader& p, SoldierKind& kind) {
  kind.projectileName = p.Name("name");
  kind.projectileSpeed = p.Number("speed", 0.1f, 1000);
  kind.projectileTurn = p.Number("rotationDamping", 0, 1000);
  kind.projectileSize = p.Number("size", 0.05f, 50);
  kind.hitEffect = p.Text("hitEffect", "");
  p.Done();
}

void ReadSounds(const JsonReader& s, SoldierKind& kind) {
  kind.fireSound = s.Clip("fire");
  kind.deathSound = s.Clip("death");
  s.Done();
}

// The soldier drives its animator with the triggers "idle", "shoot" and "dead", and fires only
// from the shooting clip's event.
void ReadSoldierAnimator(const JsonReader& a, SoldierKind& kind) {
  auto controller =
      std::make_shared<rt::AnimatorController>(ReadAnimator(a, {{}, {"idle", "shoot", "dead"}}));
  // Stops here after a failed read, since looking for states in a broken controller would only add
  // misleading problems.
  if (!a.ok()) return;
  for (const char* state : {"idle", "shoot", "dead"})
    if (!controller->FindState(state))
      a.FailAt("states", std::string("no state named \"") + state + "\"");
  // A missing "shoot" state has already been reported by the loop; this test just keeps the null
  // pointer from being used.
  if (const auto* shoot = controller->FindState("shoot")) {
    const bool fires = std::any_of(shoot->events.begin(), shoot->events.end(),
                                   [](const auto& e) { return e.operation == "Shoot"; });
    if (!fires) a.FailAt("states", "the state \"shoot\" has no event calling \"Shoot\"");
  }
  kind.animator = std::move(controller);
}

// One kind; its index in kSoldierKinds, or -1 with the problem recorded.
int ReadKind(const JsonReader& k, SoldierKind& kind) {
  kind.name = k.Text("name");
  const int index = KindIndex(kind.name);
  // The ok() test keeps a name that could not be read from being reported as an unknown kind.
  if (k.ok() && index < 0)
    k.FailAt("name", "expected Archer, Rifleman, Swordman or Spearman, got \"" + kind.name + "\"");
  kind.price = k.Int("price", 0, kMaxPrice);
  ReadStats(k.Object("stats"), kind);
  ReadBody(k.Object("body"), kind);
  ReadProjectile(k.Object("projectile"), kind);
  kind.muzzleEffect = k.Text("muzzleEffect", "");
  kind.walkMarker = k.Text("walkMarker");
  ReadSounds(k.Object("sounds"), kind);
  ReadSoldierAnimator(k.Object("animator"), kind);
  k.Done();
  // A known name is not enough: an entry with a bad price, for example, gives -1 too.
  return k.ok() ? index : -1;
}

std::string ReadSoldiers(const JsonReader& root, SoldierContent& out) {
  out.workerPrice = root.Int("workerPrice", 0, kMaxPrice);
  // At least 1: the soldiers a battle bought are counted from how far their prices rose.
  out.priceStep = root.Int("priceStep", 1, kMaxPrice);
  const auto kinds = root.Objects("kinds");
  root.Done();
  // Comes before the count, so that a list that failed to read is not reported as having the wrong
  // number of entries.
  if (!root.ok()) return root.error();
  if (kinds.size() != kSoldierKinds.size()) {
    root.FailAt("kinds", "expected the four kinds Archer, Rifleman, Swordman and Spearman, got " +
                             std::to_string(kinds.size()) + " entries");
    return root.error();
  }
  // There are exactly four entries and no index may repeat, so getting through the loop means that
  // every kind was given once; a missing kind needs no test of its own.
  std::array<bool, 4> seen{};
  for (const JsonReader& k : kinds) {
    SoldierKind kind;
    const int index = ReadKind(k, kind);
    if (index < 0) return root.error();
    if (seen[index]) {
      k.FailAt("name", "\"" + kind.name + "\" is given twice");
      return root.error();
    }
    seen[index] = true;
    // Entries are moved in one by one, so `out` may be partly filled when a later entry fails.
    out.kinds[index] = std::move(kind);
  }
  return {};
}

}  // namespace

// The reference points into this SoldierContent and is valid only as long as that object is.
const SoldierKind& SoldierContent::Kind(std::string_view name) const {
  const int index = KindIndex(name);
  return kinds[index < 0 ? 0 : index];
}

std::string ParseSoldierContent(std::string_view text, std::string_view source,
                                SoldierContent& out) {
  return ParseContentText(text, source, out, ReadSoldiers);
}

SoldierContentResult LoadSoldierContent(const std::filesystem::path& dir) {
  return LoadContentFile<SoldierContentResult>(dir / "soldiers.json", ReadSoldiers);
}

}  // namespace vd
