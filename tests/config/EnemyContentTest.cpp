// The enemies' and the tower's content: the shipped files load with the roles they promise, and
// broken ones are refused with a message naming the file, the place and the problem.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/Content.h"
#include "config/EnemyContent.h"

namespace {

// The checks compare kinds with each other and pin no exact numbers, so the shipped balance can be
// retuned freely as long as the order of the roles holds.
TEST(EnemyContent, ShippedKindsLoadWithTheirRoles) {
  auto loaded = vd::LoadEnemyContent(vd::DefaultContentDir());
  // ASSERT and not EXPECT, because the next line dereferences the content: going on after a failed
  // load would be undefined behaviour.
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::EnemyContent& c = *loaded.content;
  std::set<std::string> names;
  for (const vd::EnemyKindDef& kind : c.kinds) {
    names.insert(kind.name);
    ASSERT_TRUE(kind.animator) << kind.kind;
  }
  // The set drops repeated names, so ten entries mean ten different ones; two kinds sharing a name
  // would leave nine.
  EXPECT_EQ(names.size(), 10u) << "every kind its own template name";
  for (const char* animal : {"wolf", "rhino", "cheetah", "bear", "elephant"}) {
    const vd::EnemyKindDef& plain = c.Kind(animal);
    // A boss is found under its animal's key with "boss" appended: "wolf" leads to "wolfboss". A
    // kind renamed on one side only breaks this lookup.
    const vd::EnemyKindDef& boss = c.Kind(std::string(animal) + "boss");
    EXPECT_GE(boss.health, 2 * plain.health) << animal;
    EXPECT_GT(boss.damage, plain.damage) << animal;
  }
  for (const vd::EnemyKindDef& kind : c.kinds) {
    // The comparison below is strict, so the cheetah would fail against itself. Its boss is not
    // skipped and must be slower too.
    if (kind.kind == "cheetah") continue;
    EXPECT_GT(c.Kind("cheetah").speed, kind.speed) << "the cheetah outruns " << kind.kind;
  }
  // The elephant is measured against the plain kinds alone; a boss may have more health or be
  // slower than it.
  for (const char* kind : {"wolf", "rhino", "cheetah", "bear"}) {
    EXPECT_GT(c.Kind("elephant").health, c.Kind(kind).health) << kind;
    EXPECT_LT(c.Kind("elephant").speed, c.Kind(kind).speed) << kind;
  }
  EXPECT_GT(c.tower.attackSpeed, vd::kTowerReloadLevels);
}

// Builds one member of the "kinds" object, without outer braces, so that results can be joined
// with commas. The collider and the attack state are pasted in as raw JSON, which lets a case
// break just that piece while the rest stays valid. The name serves as key and as template name,
// which keeps the template names distinct.
std::string Kind(const std::string& name, const std::string& collider, const std::string& attack) {
  return "\"" + name + "\": {\"name\": \"" + name + "\"," + R"(
    "stats": {"health": 50, "damage": 5, "speed": 3, "attackRange": 10, "rotationDamping": 5},
    "body": {"collider": )" +
         collider + R"(, "chest": [0, 1, 0], "muzzle": [0, 1, 1], "healthBar": [0, 2, 0]},
    "projectile": {"name": "Bite", "speed": 30, "rotationDamping": 8, "size": 0.5},
    "sounds": {"attack": "wolf_attack", "death": "wolf_death"},
    "animator": {"default": "run", "states": [
      {"name": "run", "length": 1}, {"name": "dead", "length": 1, "loop": false}, )" +
         attack + "]}}";
}

const std::string kSphere = R"({"shape": "sphere", "radius": 1})";
// The event calling "Shoot" is part of a valid attack state: the parser refuses the same state
// without it.
const std::string kAttack =
    R"({"name": "attack", "length": 1, "events": [{"time": 0.5, "call": "Shoot"}]})";

// The ten kinds, the first one given, the others fine.
std::string Kinds(const std::string& first) {
  // The given text is pasted unchanged and may hold more than one member: the "dragon" case passes
  // two, joined by a comma.
  std::string text = "{\"kinds\": {" + first;
  // Starts at 1 because the given text stands for entry 0. Starting at 0 would add that kind a
  // second time.
  for (size_t i = 1; i < vd::kEnemyKinds.size(); ++i)
    text += ", " + Kind(std::string(vd::kEnemyKinds[i]), kSphere, kAttack);
  return text + "}}";
}

// Where several things are wrong, the first one found is expected: an empty "kinds" lacks all ten,
// and the message names the wolf.
TEST(EnemyContent, BrokenKindsAreNamed) {
  const struct {
    std::string text, error;
  } cases[] = {
      {Kinds(Kind("wolf", kSphere, kAttack)), ""},
      {Kinds(Kind("wolf", R"({"shape": "box", "size": [1, 2, 3], "center": [0, 1, 0]})", kAttack)),
       ""},
      {"{\"kinds\": {}}", "e.json: kinds.wolf: missing"},
      {Kinds(Kind("wolf", kSphere, kAttack) + ", " + Kind("dragon", kSphere, kAttack)),
       "e.json: kinds.dragon: unknown key"},
      {Kinds(Kind("wolf", R"({"shape": "cone", "radius": 1})", kAttack)),
       "e.json: kinds.wolf.body.collider.shape: expected \"sphere\" or \"box\", got \"cone\""},
      {Kinds(Kind("wolf", R"({"shape": "sphere", "size": [1, 1, 1]})", kAttack)),
       "e.json: kinds.wolf.body.collider.radius: missing"},
      {Kinds(Kind("wolf", R"({"shape": "box", "size": [1, 0, 1]})", kAttack)),
       "e.json: kinds.wolf.body.collider.size: expected a size [x, y, z] of numbers above 0 and "
       "up to 1000, got an array"},
      {Kinds(Kind("wolf", kSphere, R"({"name": "attack", "length": 1})")),
       "e.json: kinds.wolf.animator.states: the state \"attack\" has no event calling \"Shoot\""},
      {Kinds(Kind("wolf", kSphere, R"({"name": "bite", "length": 1})")),
       "e.json: kinds.wolf.animator.states: no state named \"attack\""},
      {"{\"kinds\": 3}", "e.json: kinds: expected an object, got the number 3"},
  };
  for (const auto& c : cases) {
    vd::EnemyContent content;
    const std::string error = vd::ParseEnemyKinds(c.text, "e.json", content);
    // The empty error needs its own exact comparison. Cut to zero characters, any message would
    // match it, and a good text that was refused would pass unnoticed.
    if (c.error.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  }

  std::string wrongSpeed = Kinds(Kind("wolf", kSphere, kAttack));
  // The 10 is the length of "speed": 3 with its quotes. The projectile's "speed": 30 starts with
  // the same ten characters, but find returns the first match, which is in the wolf's stats
  // because the wolf is written first and its stats come before its projectile.
  wrongSpeed.replace(wrongSpeed.find("\"speed\": 3"), 10, "\"speed\": \"fast\"");
  vd::EnemyContent content;
  EXPECT_EQ(vd::ParseEnemyKinds(wrongSpeed, "e.json", content),
            "e.json: kinds.wolf.stats.speed: expected a number from 0.1 to 100, got text");
}

TEST(EnemyContent, BrokenTowerIsNamed) {
  // The stats are left without braces so that the lambda can add attackSpeed, the one that varies,
  // inside the same object.
  const std::string stats = R"("damage": 15, "attackRange": 45, "health": 600)";
  // The reload is text, so a case can try 6.5 as well as a whole number. The extra text follows
  // the last member and has to bring its own leading comma.
  const auto tower = [&stats](const std::string& reload, const std::string& extra) {
    return "{\"stats\": {" + stats + ", \"attackSpeed\": " + reload +
           "}, \"muzzle\": [0, 10, 0], \"projectile\": {\"name\": \"Bolt\", \"speed\": 45, "
           "\"rotationDamping\": 12, \"size\": 0.6}, \"hitEffect\": \"Hit\", \"sounds\": "
           "{\"destroyed\": \"boom\"}" +
           extra + "}";
  };
  const struct {
    std::string text, error;
  } cases[] = {
      {tower("6", ""), ""},
      {tower("4", ""),
       "t.json: stats.attackSpeed: expected a whole number from 5 to 600, got the number 4"},
      {tower("6", ", \"colour\": \"red\""), "t.json: colour: unknown key"},
      {tower("6.5", ""),
       "t.json: stats.attackSpeed: expected a whole number from 5 to 600, got the number 6.5"},
  };
  // Messages are compared whole here, so one comparison serves good and bad texts alike. 4 lies
  // just under the range, while 6.5 lies inside it and fails for not being whole.
  for (const auto& c : cases) {
    vd::TowerDef def;
    EXPECT_EQ(vd::ParseTower(c.text, "t.json", def), c.error);
  }
}

}  // namespace
