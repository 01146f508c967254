#pragma once
// The authored content the scenes are built from, read from JSON files in content/ and checked
// on the way in. Every problem names the file, the place in it and what is wrong.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ControlsContent.h"
#include "config/DragonContent.h"
#include "config/EnemyContent.h"
#include "config/FeedbackContent.h"
#include "config/GuideContent.h"
#include "config/LayersContent.h"
#include "config/MenusContent.h"
#include "config/PlacesContent.h"
#include "config/RewardContent.h"
#include "config/ScreensContent.h"
#include "config/SoldierContent.h"
#include "config/TutorialContent.h"
#include "config/UpgradeContent.h"
#include "config/WorkerContent.h"
#include "platform/Math.h"

namespace vd {

// Enemy kinds in the order of a wave's counts.
inline constexpr std::array<std::string_view, 10> kWaveCountNames = {
    "wolves",     "wolfboss", "rhinos",   "rhinosboss", "cheetas",
    "cheetaboss", "bears",    "bearboss", "elephants",  "elephantboss"};

struct WaveDef {
  float wait = 0;
  std::array<int, 10> counts{};  // by kWaveCountNames
};

// Where a won battle's stars are decided: distances from the fence, along the lane. Three stars
// when no animal came nearer than `three`, two when none came nearer than `two`, one otherwise.
struct StarLines {
  float three = 0;
  float two = 0;
};

struct LevelDef {
  int level = 0;
  int startingCoins = 0;  // the purse a battle of this level starts with
  StarLines stars;
  std::string place;  // the name of the place it stands in (content/places.json)
  std::vector<WaveDef> waves;
};

// Where things stand on the battlefield.
struct Placement {
  rt::Vec3 position{};
  rt::Vec3 euler{};  // degrees
  rt::Vec3 size{};   // of a box, where the thing has one
};

struct FieldLayout {
  Placement camera;
  float fieldOfView = 60;
  // The screen shape (width / height) the start is framed for; on another shape the camera
  // stands moved along the lane so the lane meets the screen's right edge at the same place.
  // 0: the start is the same on every shape.
  float framedForAspect = 0;
  // How far the drag moves the camera along the lane (its z) and how far the zoom goes (field
  // of view, degrees); the defaults are the original scene's.
  struct CameraLimits {
    float minZ = 160, maxZ = 215;
    float minFieldOfView = 40, maxFieldOfView = 60;
  } cameraLimits;
  Placement spawner, defeatLine, house, mine, barracks, tower;
  // How near the defeat line (along the lane) an enemy comes before the battle warns of it.
  float fenceWarning = 20;
  rt::Vec3 dragonCage{}, dragonLock{}, dragonT0{}, dragonT1{}, dragonT2{};
  struct Slot {
    std::string kind;  // "Archer", "Rifleman", "Swordman" or "Spearman"
    rt::Vec3 position;
  };
  std::vector<Slot> slots;  // in the file's order
};

struct Content {
  std::vector<LevelDef> levels;  // levels[i] is level i + 1
  FieldLayout field;
  EnemyContent enemies;
  SoldierContent soldiers;
  DragonContent dragon;
  WorkerContent workers;
  ScreensContent screens;
  TutorialContent tutorial;
  UpgradeContent upgrades;
  ControlsContent controls;
  MenusContent menus;
  LayersContent layers;
  RewardContent rewards;
  FeedbackContent feedback;
  GuideContent guide;
  PlacesContent places;

  // The campaign's last level: as many levels as levels.json lists.
  int LevelCount() const { return static_cast<int>(levels.size()); }
  const LevelDef* Level(int level) const {
    return level >= 1 && level <= static_cast<int>(levels.size()) ? &levels[level - 1] : nullptr;
  }
  // Where a level stands; none for a level there is not, or a place there is not.
  const PlaceDef* PlaceOf(int level) const {
    const LevelDef* def = Level(level);
    return def ? places.Find(def->place) : nullptr;
  }
};

struct ContentResult {
  std::optional<Content> content;
  std::string error;
};
// The same, shared with the process's copy of the last content read well: no copy made.
struct SharedContentResult {
  std::shared_ptr<const Content> content;
  std::string error;
};

// The content folder that ships with the game.
std::filesystem::path DefaultContentDir();
ContentResult LoadContent(const std::filesystem::path& dir);
SharedContentResult LoadSharedContent(const std::filesystem::path& dir);
// What a level needs to be finished: at least one enemy in its waves, and a template for every
// kind its waves ask for. The problem with the file, level and wave, or empty.
std::string CheckLevelsPlayable(const Content& content, std::string_view levelsFile);
// Every level stands in a place content/places.json describes: the problem, or empty.
std::string CheckLevelPlaces(const Content& content, std::string_view levelsFile,
                             std::string_view placesFile);
// One file's worth, for tests: the field from JSON text.
std::string ParseField(std::string_view text, std::string_view source, FieldLayout& out);
// One file's worth, for tests: the levels table from JSON text.
std::string ParseLevels(std::string_view text, std::string_view source, std::vector<LevelDef>& out);

}  // namespace vd
