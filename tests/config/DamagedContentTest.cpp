// The shipped content with one thing broken: each is refused at load with the file, the key
// and the problem, in words (no parser exception ids).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/Content.h"
#include "config/JsonReader.h"
#include "config/Settings.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty string, which json::parse then refuses by throwing.
// Binary mode keeps the bytes as they are, which matters for edits of raw text.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every row works on a fresh copy of the whole content folder, as LoadContent takes a folder, so
// one row's damage cannot reach the next. A pointer to an absent key adds it, which makes the
// unknown keys animationInn and glow; a number in a pointer to a list is an index from 0, so
// /levels/4 is level 5. A wave without a wolves count adds no enemy, so that level's sum is 0.
TEST(DamagedContent, EachIsRefusedWithFileKeyAndProblem) {
  const struct {
    std::string file, pointer;  // the value at `pointer` is replaced by `value`
    json value;
    // A part of the message, since the error begins with the full path of the temporary folder.
    std::string says;
  } cases[] = {
      {"enemies.json", "/kinds/wolf/body/collider",
       json::parse(R"({"shape": "box", "size": [1e9, 1, 1]})"),
       "enemies.json: kinds.wolf.body.collider.size: expected a size [x, y, z] of numbers above 0"},
      {"field.json", "/defeatLine/size", json::parse("[40, -10, 2]"),
       "field.json: defeatLine.size: expected a size"},
      {"field.json", "/house/position", json::parse("[1e9, 0, 0]"),
       "field.json: house.position: expected a position [x, y, z] of numbers from -10000 to 10000"},
      {"dragon.json", "/unlock/lockSize", json::parse("[0, 5, 2]"),
       "dragon.json: unlock.lockSize: expected a size"},
      {"enemies.json", "/kinds/rhino/sounds/attack", "",
       "enemies.json: kinds.rhino.sounds.attack: expected a name"},
      {"enemies.json", "/kinds/rhino/projectile/name", "a horn",
       "enemies.json: kinds.rhino.projectile.name: expected a name"},
      {"enemies.json", "/kinds/wolf/name", "", "enemies.json: kinds.wolf.name: expected a name"},
      {"enemies.json", "/kinds/wolf/animator/transitions/0/trigger", "die",
       "enemies.json: kinds.wolf.animator.transitions: the trigger \"die\" is never set (triggers: "
       "\"dead\")"},
      {"enemies.json", "/kinds/wolf/animator/transitions/1/when", json::parse(R"(["charge"])"),
       "the bool \"charge\" is never set (bools: \"run\", \"attack\")"},
      {"enemies.json", "/kinds/wolf/animator/transitions/1/from", "walk",
       "enemies.json: kinds.wolf.animator.transitions: no state named \"walk\""},
      {"soldiers.json", "/kinds/0/projectile/name", "",
       "soldiers.json: kinds[0].projectile.name: expected a name"},
      {"soldiers.json", "/kinds/0/sounds/fire", "bang!",
       "soldiers.json: kinds[0].sounds.fire: expected a name"},
      // Names the game does not know, each where it stands.
      {"controls.json", "/clips/animationIn", "fanfare",
       "controls.json: clips.animationIn: no sound is called \"fanfare\""},
      {"menus.json", "/mainMenu/ratePanel/stars/on", "gold_star",
       "menus.json: mainMenu.ratePanel.stars.on: no picture is called \"gold_star\""},
      {"upgrades.json", "/images/0", "upgrade.22",
       "upgrades.json: images: [0]: no picture is called \"upgrade.22\""},
      {"upgrades.json", "/images/1", "upgrade.-1", "images: [1]: no picture is called"},
      {"upgrades.json", "/images/2", "upgrade.01", "images: [2]: no picture is called"},
      {"enemies.json", "/kinds/wolf/sounds/death", "howl",
       "enemies.json: kinds.wolf.sounds.death: no sound is called \"howl\""},
      // A key nobody reads, however deep, is a key the game does not know.
      {"controls.json", "/clips/animationInn", "animation_in",
       "controls.json: clips.animationInn: unknown key"},
      {"menus.json", "/mainMenu/ratePanel/stars/glow", true,
       "menus.json: mainMenu.ratePanel.stars.glow: unknown key"},
      // A level nobody can finish: its battle would never end.
      {"levels.json", "/levels/4/waves", json::parse(R"([{"wait": 0}, {"wait": 10, "wolves": 0}])"),
       "levels.json: levels[4] (level 5): its waves add up to no enemy"},
  };
  // The ends of the upgrade pictures' numbers are pictures.
  {
    vdtest::TempDir dir;
    fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    json doc = json::parse(Read(dir.path() / "upgrades.json"));
    // 21 and 0 are taken here, while the table refuses 22, -1 and 01, so the valid names run from
    // 0 to 21 with no leading zero.
    doc["images"][0] = "upgrade.21";
    doc["images"][1] = "upgrade.0";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadContent reads it.
    std::ofstream(dir.path() / "upgrades.json", std::ios::trunc) << doc.dump(1);
    const vd::ContentResult loaded = vd::LoadContent(dir.path());
    EXPECT_TRUE(loaded.content) << loaded.error;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + c.pointer);
    vdtest::TempDir dir;
    fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    json doc = json::parse(Read(dir.path() / c.file));
    doc[json::json_pointer(c.pointer)] = c.value;
    std::ofstream(dir.path() / c.file, std::ios::trunc) << doc.dump(1);
    const vd::ContentResult loaded = vd::LoadContent(dir.path());
    EXPECT_FALSE(loaded.content);
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
    // The path is checked apart from the problem, so that the message leads to the very file in
    // this folder.
    EXPECT_NE(loaded.error.find((dir.path() / c.file).string()), std::string::npos) << loaded.error;
  }
}

// A json object cannot hold a key twice or text that does not parse, so these rows edit the raw
// file. On its own nlohmann::json keeps one value of a repeated key without a word, so the refusal
// is the loader's doing.
TEST(DamagedContent, RepeatedKeysAndBrokenTextAreNamedInWords) {
  // "{" finds the opening brace of the file, so "{," puts the extra comma in column 2. The
  // explicit length 3 keeps the NUL in the string, where a conversion from the bare literal would
  // stop at it; it then stands at offset 2.
  const struct {
    std::string file, find, replace, says;
  } cases[] = {
      {"tower.json", "{", "{\"hitEffect\": \"Twice\", ",
       "the key \"hitEffect\" appears twice in one object"},
      {"enemies.json", "\"kinds\": {", "\"kinds\": {\"wolf\": {}, ",
       "the key \"wolf\" appears twice"},
      {"levels.json", "{", "{,", "not JSON: parse error at line 1, column 2"},
      {"tower.json", "{", std::string("{}\0", 3) + "{", "not JSON: a NUL byte at line 1 (byte 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.says);
    vdtest::TempDir dir;
    fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    std::string text = Read(dir.path() / c.file);
    text.replace(text.find(c.find), c.find.size(), c.replace);
    std::ofstream(dir.path() / c.file, std::ios::trunc) << text;
    const vd::ContentResult loaded = vd::LoadContent(dir.path());
    EXPECT_FALSE(loaded.content);
    EXPECT_NE(loaded.error.find((dir.path() / c.file).string() + ": "), std::string::npos)
        << loaded.error;
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
    // nlohmann's exception texts begin with an id in brackets that contains these words; it has no
    // place in a message meant for people.
    EXPECT_EQ(loaded.error.find("json.exception"), std::string::npos) << loaded.error;
  }

  {
    SCOPED_TRACE("a folder where a file should be");
    vdtest::TempDir dir;
    fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    // The file goes first, because a folder cannot be created under a name that is taken.
    fs::remove(dir.path() / "tower.json");
    fs::create_directory(dir.path() / "tower.json");
    const vd::ContentResult loaded = vd::LoadContent(dir.path());
    EXPECT_FALSE(loaded.content);
    EXPECT_NE(loaded.error.find((dir.path() / "tower.json").string() + ": is a folder, not a file"),
              std::string::npos)
        << loaded.error;
  }

  vdtest::TempDir dir;
  const fs::path settings = dir.path() / "settings.json";
  std::ofstream(settings) << R"({"houseAds": true, "houseAds": false})";
  const vd::SettingsResult twice = vd::LoadSettings(settings, {});
  EXPECT_FALSE(twice.settings);
  // Settings have a loader of their own with its own opening words, so the whole message is
  // compared here.
  EXPECT_EQ(twice.error, "settings file " + settings.string() +
                             ": the key \"houseAds\" appears twice in one object");
}

// The kind-to-template check, on content the file format cannot produce (every kind's name is
// required), as a guard for whoever builds content another way.
TEST(DamagedContent, AWaveOfAKindWithoutATemplateIsRefused) {
  const vd::ContentResult shipped = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(shipped.content) << shipped.error;
  vd::Content content = *shipped.content;
  // Checked before the edits, so the refusal below can come from nothing but them.
  EXPECT_EQ(vd::CheckLevelsPlayable(content, "levels.json"), "");
  content.enemies.kinds[0].name.clear();     // the wolf
  content.levels[0].waves[0].counts[0] = 3;  // wolves, whatever the shipped table says
  // The same index ties a wave's count to its kind: counts[0] asks for kinds[0]. The message can
  // still say "wolf" though the name was cleared, so it does not take it from that field.
  EXPECT_EQ(vd::CheckLevelsPlayable(content, "levels.json"),
            "levels.json: levels[0] (level 1): waves[0].wolves: asks for 3 but there is no "
            "template for the kind \"wolf\"");
}

}  // namespace

namespace {

// A reader that forgets to say it is done with an object still gets its unknown keys named,
// however deep, once the whole document is read.
TEST(DamagedContent, AKeyNoReaderReadIsNamedWithItsPath) {
  // Has the shape ParseContentText is given: fill the output and return the reader's error. In
  // these rows each n lies within 0 to 9, so the reads themselves raise nothing and what is
  // reported is the key left unread.
  const auto read = [](const vd::JsonReader& root, int& out) {
    const vd::JsonReader outer = root.Object("outer");
    for (const vd::JsonReader& item : outer.Objects("items"))
      out += item.Int("n", 0, 9);
    return root.error();  // no Done() anywhere
  };
  const struct {
    std::string text, error;
  } cases[] = {
      {R"({"outer": {"items": [{"n": 1}, {"n": 2}]}})", ""},
      {R"({"outer": {"items": [{"n": 1}, {"n": 2, "m": 3}]}})",
       "t.json: outer.items[1].m: unknown key"},
      {R"({"outer": {"items": [], "extra": true}})", "t.json: outer.extra: unknown key"},
      {R"({"outer": {"items": []}, "top": 1})", "t.json: top: unknown key"},
  };
  for (const auto& c : cases) {
    int out = 0;
    EXPECT_EQ(vd::ParseContentText(c.text, "t.json", out, read), c.error) << c.text;
  }
}

}  // namespace
