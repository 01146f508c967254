// The authored content: the shipped files load, and broken ones are refused with a message
// that names the file, the place and the problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/Content.h"
#include "config/JsonReader.h"
#include "platform/Physics.h"
#include "support/TempDir.h"

namespace {

// ASSERT is used ahead of the loop because content is empty when the load fails. The campaign is
// fixed at 30 levels here, so adding one to the shipped file means changing this number.
TEST(Content, ShippedContentLoads) {
  auto loaded = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  ASSERT_EQ(loaded.content->levels.size(), 30u);
  for (const auto& level : loaded.content->levels)
    EXPECT_FALSE(level.waves.empty());
}

// Content is read once per process and kept; a later load of the same folder must still see
// every change to any of its files, even one that keeps the file's size and lands within the
// same clock tick as the previous write.
TEST(Content, ALoadAfterAFileChangedReadsItAgain) {
  namespace fs = std::filesystem;
  // Works on a copy, so the shipped files stay untouched while one of them is broken, removed and
  // put back.
  vdtest::TempDir dir;
  fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
  const fs::path tower = dir.path() / "tower.json";
  const std::string shipped = vd::ReadFileText(tower).value();
  // Binary mode keeps the bytes as given, so the rewritten file has the size of the text. The
  // temporary stream closes at the end of the statement, so the text is written out before the
  // next load.
  const auto write = [&](const std::string& text) {
    std::ofstream(tower, std::ios::binary | std::ios::trunc) << text;
  };
  // Folds both outcomes into one string, so a row can expect either a number or an error.
  const auto damage = [](const vd::ContentResult& r) {
    return r.content ? std::to_string(r.content->enemies.tower.damage) : r.error;
  };
  // 60 and 61 have the same number of digits, so only the content differs, not the size. The
  // shipped file must hold the text "damage": 60 with just this spacing, or find returns npos and
  // replace throws.
  std::string same = shipped;
  const std::string sixty = "\"damage\": 60";
  same.replace(same.find(sixty), sixty.size(), "\"damage\": 61");
  // The order matters: each step changes the folder the step before left behind, so a result kept
  // too long shows up as the previous step's answer. The second row repeats a load with nothing
  // changed in between.
  const struct {
    const char* name;
    std::function<void()> change;
    std::string says;  // the tower's damage, or the error
  } steps[] = {
      {"as shipped", [] {}, "60"},
      {"read again unchanged", [] {}, "60"},
      {"same size, new value", [&] { write(same); }, "61"},
      {"broken", [&] { write("{"); }, tower.string() + ": not JSON"},
      {"mended", [&] { write(shipped); }, "60"},
      {"gone", [&] { fs::remove(tower); }, tower.string() + ": cannot be read"},
      {"back", [&] { write(shipped); }, "60"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::string got = damage(vd::LoadContent(dir.path()));
    // Compared as a prefix, because the parser's own detail follows "not JSON".
    EXPECT_EQ(got.substr(0, step.says.size()), step.says) << got;
  }
  // Another folder is read from its own files.
  EXPECT_EQ(damage(vd::LoadContent(vd::DefaultContentDir())), "60");
}

// Puts the given entry ahead of valid levels 2 to 30, so that the list has its full length and the
// one fault in it lies in levels[0].
std::string ThirtyLevels(const std::string& first) {
  std::string text = "{\"levels\": [" + first;
  for (int i = 2; i <= 30; ++i)
    text += ", {\"level\": " + std::to_string(i) +
            ", \"place\": \"meadow\", \"startingCoins\": 1000, \"stars\": {\"three\": 60, "
            "\"two\": 30}, \"waves\": [{\"wait\": 0, \"wolves\": 1}]}";
  return text + "]}";
}

// The upper limit for a level's number is the length of the list: a list of one allows 1 to 1, a
// list of thirty 1 to 30. A first entry numbered 2 among thirty passes that range and is then
// refused by the check of the order. Rows that end after the path, such as the missing
// startingCoins, leave the wording of the problem open.
TEST(Content, BrokenLevelsAreNamed) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"{\"levels\": 3}", "t.json: levels: expected a list, got the number 3"},
      // The list is the campaign: one level at least, numbered from 1 in order up to its length.
      {"{\"levels\": []}", "t.json: levels: expected at least 1 level, got 0"},
      {"{\"levels\": [{\"level\": 1, \"place\": \"meadow\", \"startingCoins\": 1000, "
       "\"stars\": {\"three\": 60, \"two\": 30}, \"waves\": [{\"wait\": 0, \"wolves\": 1}]}]}",
       ""},
      {"{\"levels\": [{\"level\": 2, \"startingCoins\": 1000, \"stars\": {\"three\": 60, "
       "\"two\": 30}, \"waves\": [{\"wait\": 0, \"wolves\": 1}]}]}",
       "t.json: levels[0].level: expected a whole number from 1 to 1, got the number 2"},
      {ThirtyLevels("{\"level\": 31, \"startingCoins\": 1000, \"stars\": {\"three\": 60, "
                    "\"two\": 30}, \"waves\": [{\"wolves\": 1}]}"),
       "t.json: levels[0].level: expected a whole number from 1 to 30, got the number 31"},
      {"[1]", "t.json: expected a JSON object, got an array"},
      {"{oops", "t.json: not JSON: "},
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 1000, \"stars\": {\"three\": 60, \"two\": "
                    "30}, \"waves\": [{\"wait\": 0, \"wolves\": -1}]}"),
       "t.json: levels[0].waves[0].wolves: expected a whole number from 0 to 100000, got the "
       "number -1"},
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 1000, \"stars\": {\"three\": 60, \"two\": "
                    "30}, \"waves\": [{\"wait\": 0, \"wolfs\": 2}]}"),
       "t.json: levels[0].waves[0].wolfs: unknown key"},
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 1000, \"stars\": {\"three\": 60, \"two\": "
                    "30}, \"waves\": []}"),
       "t.json: levels[0].waves: expected at least 1 entries, got 0"},
      {ThirtyLevels("{\"level\": 2, \"startingCoins\": 1000, \"stars\": {\"three\": 60, \"two\": "
                    "30}, \"waves\": [{\"wait\": 0}]}"),
       "t.json: levels[0].level: expected 1 (levels in order)"},
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 1000, \"stars\": {\"three\": 60, \"two\": "
                    "30}, \"waves\": [{\"wait\": \"soon\"}]}"),
       "t.json: levels[0].waves[0].wait: expected a number from 0 to 3600, got text"},
      // A battle's purse: from 1 coin to ten million, and never left out.
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 0, \"stars\": {\"three\": 60, \"two\": 30}, "
                    "\"waves\": [{\"wolves\": 1}]}"),
       "t.json: levels[0].startingCoins: expected a whole number from 1 to 10000000, got the "
       "number 0"},
      {ThirtyLevels("{\"level\": 1, \"startingCoins\": 10000001, \"stars\": {\"three\": 60, "
                    "\"two\": 30}, \"waves\": [{\"wolves\": 1}]}"),
       "t.json: levels[0].startingCoins: expected a whole number from 1 to 10000000, got the "
       "number 10000001"},
      {ThirtyLevels("{\"level\": 1, \"waves\": [{\"wait\": 0, \"wolves\": 1}]}"),
       "t.json: levels[0].startingCoins: "},
  };
  for (const auto& c : cases) {
    std::vector<vd::LevelDef> levels;
    const std::string error = vd::ParseLevels(c.text, "t.json", levels);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    // An empty expected text is a prefix of anything, so the accepted row needs this full
    // comparison as well.
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.text;
    }
  }
}

TEST(Content, FieldNamesItsBrokenPlaces) {
  // A small valid field, without camera limits or framedForAspect. The cases below replace
  // fragments of this text, so its spacing has to match theirs.
  const std::string good =
      R"({"camera": {"position": [0, 1, 2]}, "spawner": {"position": [0, 0, 0]},
    "defeatLine": {"position": [0, 0, 1], "size": [1, 1, 1]},
    "house": {"position": [0, 0, 2], "size": [1, 1, 1]}, "mine": {"position": [0, 0, 3], "size": [1, 1, 1]},
    "barracks": {"position": [0, 0, 4]}, "tower": {"position": [0, 0, 5]},
    "dragon": {"cage": [0, 0, 0], "lock": [0, 0, 0], "route": {"t0": [0, 0, 0], "t1": [0, 0, 0], "t2": [0, 0, 0]}},
    "slots": {"Archer": [[1, 0, 1]], "Spearman": [[2, 0, 2], [3, 0, 3]]}})";
  vd::FieldLayout field;
  ASSERT_EQ(vd::ParseField(good, "f.json", field), "");
  // The lists by kind come out as one flat list: one Archer and two Spearman places, so index 2 is
  // the second Spearman at [3, 0, 3].
  ASSERT_EQ(field.slots.size(), 3u);
  EXPECT_EQ(field.slots[2].kind, "Spearman");
  EXPECT_EQ(field.slots[2].position, (rt::Vec3{3, 0, 3}));

  // Replaces the first match of a fragment in a copy of the good text and returns the parser's
  // message. A fragment that does not occur makes replace throw, so a typing slip cannot pass as a
  // tested case.
  auto broken = [&](std::string from, std::string to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    vd::FieldLayout f;
    return vd::ParseField(text, "f.json", f);
  };
  EXPECT_EQ(broken("[2, 0, 2]", "[2, 0]"),
            "f.json: slots.Spearman[0]: expected a position [x, y, z] of numbers from -10000 to "
            "10000, got an array");
  EXPECT_EQ(broken(R"("Archer")", R"("Archers")"), "f.json: slots.Archers: unknown key");
  EXPECT_EQ(broken(R"("tower": {"position": [0, 0, 5]})", R"("tower": {})"),
            "f.json: tower.position: missing");

  // The camera's drag and zoom limits: optional (the original scene's then), each range the
  // right way round, and the start within both.
  EXPECT_EQ(field.cameraLimits.minZ, 160);
  EXPECT_EQ(field.cameraLimits.maxFieldOfView, 60);
  const std::string camera = R"("camera": {"position": [0, 1, 2]})";
  // Builds on broken: swaps the camera for one with a given start, a field of view of 40 and the
  // given limits.
  auto limits = [&](const std::string& start, const std::string& l) {
    return broken(camera, R"("camera": {"position": )" + start +
                              R"(, "fieldOfView": 40, "limits": )" + l + "}");
  };
  // The ends belong to the range: 40 is both the start's field of view and the maximum, and the
  // next two lines put z on 2 and on 9.
  const std::string ok = R"({"minZ": 2, "maxZ": 9, "minFieldOfView": 20, "maxFieldOfView": 40})";
  EXPECT_EQ(limits("[0, 1, 2]", ok), "");
  EXPECT_EQ(limits("[0, 1, 9]", ok), "");
  // The rows with a range the wrong way round also put the start outside it (z 2 with a maximum of
  // 1), yet they expect the message about the range, so the limits are checked before the start is
  // held against them. Other rows miss an end by a little, such as 39.9 against 40.
  const struct {
    std::string start, limits, error;
  } cases[] = {
      {"[0, 1, 1.9]", ok,
       "f.json: camera.position: its z must lie within limits.minZ to limits.maxZ"},
      {"[0, 1, 9.1]", ok,
       "f.json: camera.position: its z must lie within limits.minZ to limits.maxZ"},
      {"[0, 1, 2]", R"({"minZ": 2, "maxZ": 1, "minFieldOfView": 20, "maxFieldOfView": 40})",
       "f.json: camera.limits.maxZ: must not be below \"minZ\""},
      {"[0, 1, 2]", R"({"minZ": 2, "maxZ": 9, "minFieldOfView": 41, "maxFieldOfView": 50})",
       "f.json: camera.fieldOfView: must lie within limits.minFieldOfView to "
       "limits.maxFieldOfView"},
      {"[0, 1, 2]", R"({"minZ": 2, "maxZ": 9, "minFieldOfView": 20, "maxFieldOfView": 39.9})",
       "f.json: camera.fieldOfView: must lie within limits.minFieldOfView to "
       "limits.maxFieldOfView"},
      {"[0, 1, 2]", R"({"minZ": 2, "maxZ": 9, "minFieldOfView": 30, "maxFieldOfView": 20})",
       "f.json: camera.limits.maxFieldOfView: must not be below \"minFieldOfView\""},
      {"[0, 1, 2]", R"({"minZ": 2, "maxZ": 9, "minFieldOfView": 20})",
       "f.json: camera.limits.maxFieldOfView: missing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(limits(c.start, c.limits), c.error) << c.limits;

  // The screen shape the start is framed for: none unless given, then 0.25 to 8.
  EXPECT_EQ(field.framedForAspect, 0);
  // The number stays text because it serves three times: pasted into the JSON, quoted in the
  // expected message, and converted for the comparison.
  for (const auto& [aspect, valid] : {std::pair{"0.25", true}, std::pair{"8", true},
                                      std::pair{"0.24", false}, std::pair{"8.01", false}}) {
    vd::FieldLayout f;
    std::string text = good;
    text.replace(
        text.find(camera), camera.size(),
        R"("camera": {"position": [0, 1, 2], "framedForAspect": )" + std::string(aspect) + "}");
    const std::string error = vd::ParseField(text, "f.json", f);
    if (valid) {
      EXPECT_EQ(error, "") << aspect;
      EXPECT_FLOAT_EQ(f.framedForAspect, std::stof(aspect));
    } else {
      EXPECT_EQ(error,
                "f.json: camera.framedForAspect: expected a number from 0.25 to 8, got the "
                "number " +
                    std::string(aspect));
    }
  }
}

TEST(Content, AnimatorControllersAreCheckedToo) {
  // Well formed but for the last transition, which leads to a state that is not in the list.
  const auto doc = nlohmann::json::parse(R"({
    "default": "idle",
    "states": [{"name": "idle", "length": 1},
               {"name": "shoot", "length": 0.6, "loop": false,
                "events": [{"time": 0.3, "call": "Shoot"}]}],
    "transitions": [{"from": "idle", "to": "shoot", "when": ["attack"], "unless": ["run"]},
                    {"to": "dead", "trigger": "dead"}]})");
  auto root = vd::JsonReader::Root(doc, "a.json");
  // Problems come back through the reader's error, not through the returned value, which is
  // dropped here.
  vd::ReadAnimator(root);
  EXPECT_EQ(root.error(), "a.json: transitions: no state named \"dead\"");

  // Transitions may be left out. The event's "call" in the file arrives in the operation field.
  auto good = nlohmann::json::parse(R"({"default": "idle", "states": [{"name": "idle",
    "length": 1, "events": [{"time": 0.5, "call": "Step"}]}]})");
  auto r = vd::JsonReader::Root(good, "b.json");
  const auto c = vd::ReadAnimator(r);
  EXPECT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(c.states.size(), 1u);
  EXPECT_EQ(c.states[0].events[0].operation, "Step");
}

// A limit written in the file as the README writes it is inside its range, though 0.05 as a double
// lies just below the float 0.05f the reader holds it to; one step past either end is refused.
TEST(Content, ANumberAtItsOwnLimitIsTaken) {
  struct Case {
    const char* text;
    float lo, hi;
    bool taken;
  };
  // 1e300 and -1e300 lie beyond what a float can hold, and a quoted 1 is text, not a number; both
  // kinds are refused.
  const Case cases[] = {
      {"0.05", 0.05f, 60, true},    {"60", 0.05f, 60, true},    {"0.049", 0.05f, 60, false},
      {"60.01", 0.05f, 60, false},  {"0.1", 0.1f, 1000, true},  {"1.5", 0.1f, 1.5f, true},
      {"1e300", 0.1f, 1000, false}, {"-1e300", -10, 10, false}, {"\"1\"", 0, 10, false},
  };
  for (const Case& c : cases) {
    // The text is pasted in as it stands, so that the parser sees the digits and quotes exactly as
    // a file would have them.
    const auto doc = nlohmann::json::parse(std::string(R"({"v": )") + c.text + "}");
    auto root = vd::JsonReader::Root(doc, "n.json");
    const float got = root.Number("v", c.lo, c.hi);
    EXPECT_EQ(root.ok(), c.taken) << c.text << ": " << root.error();
    if (c.taken) {
      // The double 0.05 rounds to the same float as 0.05f, so the result can be compared for exact
      // equality.
      EXPECT_EQ(got, static_cast<float>(nlohmann::json::parse(c.text).get<double>()));
    }
  }
}

}  // namespace

namespace {

TEST(Content, CollisionLayersNameEveryLayerTheBattleUsesAndOnlyKnownPairs) {
  std::string all;
  // The list is made from kAll, so a layer added there is covered here without a change to the
  // test. Commas go in front from the second name on.
  for (std::string_view name : vd::layer::kAll)
    all += (all.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  // The extra text follows the last name directly, so it brings its own comma.
  auto file = [&all](const std::string& extra, const std::string& meet) {
    return "{\"layers\": [" + all + extra + "], \"meet\": [" + meet + "]}";
  };
  const struct {
    std::string text, error;
  } cases[] = {
      {file("", "{\"between\": [\"enemies\", \"player shots\"]}"), ""},
      {"{\"layers\": [\"enemies\"], \"meet\": []}",
       "l.json: layers: lacks the layer \"enemy shots\""},
      {file(", \"enemies\"", ""), "l.json: layers: \"enemies\" is named twice"},
      {file(", \"\"", ""), "l.json: layers: a layer needs a name"},
      {file("", "{\"between\": [\"enemies\", \"ghosts\"]}"),
       "l.json: meet[0].between: \"ghosts\" is not one of the layers"},
      {file("", "{\"between\": [\"enemies\"]}"),
       "l.json: meet[0].between: expected two layer names, got 1"},
      {file("", "{\"with\": [\"enemies\", \"house\"]}"), "l.json: meet[0].between: "},
  };
  for (const auto& c : cases) {
    vd::LayersContent layers;
    const std::string error = vd::ParseLayersContent(c.text, "l.json", layers);
    if (c.error.empty())
      EXPECT_EQ(error, "") << c.text;
    else
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
  // The shipped file: what every handler of the battle listens for meets it.
  auto loaded = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  // The pairs are read back through the physics they were applied to, so the names must be found
  // there as well as in the file.
  rt::Physics physics;
  vd::ApplyLayers(loaded.content->layers, physics);
  auto meet = [&physics](std::string_view a, std::string_view b) {
    return physics.LayersMeet(physics.LayerIndex(a), physics.LayerIndex(b));
  };
  using namespace vd::layer;
  EXPECT_TRUE(meet(kPlayerShots, kEnemies) && meet(kEnemyShots, kSoldiers) &&
              meet(kDefeatLine, kEnemies) && meet(kDragonZone, kEnemies) && meet(kWorkers, kMine) &&
              meet(kWorkers, kHouse));
  // These must stay apart: enemies from one another, and shots from the side that fired them.
  EXPECT_FALSE(meet(kEnemies, kEnemies) || meet(kEnemyShots, kEnemies) ||
               meet(kPlayerShots, kSoldiers) || meet(kLock, kEnemies));
}

}  // namespace
