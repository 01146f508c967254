#pragma once
// The texts and layout of the battle's panels and of the loading screen, read from
// content/screens.json. Which controls each panel has is fixed by what they are bound to; the
// file gives each its caption and place, and names any control missing or unknown.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace vd {

// A rectangle on its parent: anchor and pivot at one of nine points, an offset in reference
// pixels (y down) and a size.
struct RectLayout {
  rt::Vec2 anchor{0.5f, 0.5f};
  rt::Vec2 position{};
  rt::Vec2 size{100, 100};
};

struct LabelLayout {
  std::string name;  // object name
  std::string text;
  RectLayout rect;
  float fontSize = 40;
};

struct ControlLayout {
  std::string name;  // object name: the operation it is bound to
  std::string caption;
  RectLayout rect;
  float fontSize = 36;
};

struct PanelLayout {
  std::string name;         // the panel's object name, e.g. "VictoryUI"
  rt::Vec2 box{1000, 600};  // the dialog box, centred on a dimmed screen
  std::vector<LabelLayout> labels;
  std::vector<ControlLayout> controls;

  const ControlLayout* Control(std::string_view controlName) const;
};

// A row of stars across a panel's box, lit from the left.
struct StarsLayout {
  int count = 5;
  rt::Vec2 size{120, 120};
  float gap = 30;
  float y = 0;  // of the row's centre from the box's centre
  std::string on = "star_on", off = "star_off";
};

struct HudLayout {
  // On a small screen the battle's HUD and panels stand larger than the plain fit of the
  // reference canvas, so their texts stay readable: at most `leastScale` screen pixels a
  // reference unit while they still span `leastSize` reference units. 0: the plain fit.
  float leastScale = 0;
  rt::Vec2 leastSize{};
  // Where the workers' panel's control and the free video's control stand.
  RectLayout workersControl{.anchor = {0, 0}, .position = {40, 175}, .size = {260, 90}};
  RectLayout videoControl{.anchor = {1, 0}, .position = {-40, 15}, .size = {300, 80}};
  LabelLayout waveLabel;
  // "Level 7" beside the wave counter; its text names the level when the battle is built.
  std::optional<LabelLayout> levelLabel;
  // The caption beside the tower's reload gauge, placed from the gauge's own rectangle: its
  // text while the tower reloads, `ready` once it may shoot.
  struct GaugeCaption {
    LabelLayout label;
    std::string ready;
  };
  std::optional<GaugeCaption> towerGauge;
  std::vector<ControlLayout> controls;

  const ControlLayout* Control(std::string_view controlName) const;
};

// What the loading screen says of the scene coming.
struct LoaderTexts {
  // A battle's title; "{number}" and "{name}" stand for the level's number and name.
  std::string levelTitle = "Level {number}: {name}";
  std::vector<std::string> levelNames;  // one a level, in order
  // The other scenes' titles by scene name; a scene not named here gets none.
  std::vector<std::pair<std::string, std::string>> sceneTitles;
  std::vector<std::string> tips;  // shown one a load, in turn
};

struct LoaderLayout {
  int sortingOrder = 1000;  // above every other canvas
  // The blinking text, and the first dot: the others follow to its right.
  LabelLayout loading{.name = "Loading", .text = "Loading", .rect = {}, .fontSize = 72};
  LabelLayout dot{.name = "Dot", .text = ".", .rect = {}, .fontSize = 96};
  int dotCount = 3;
  float dotSpacing = 60;
  // The scene's title, the tip (their texts come from `texts`) and the progress bar.
  LabelLayout title{.name = "Title", .text = "", .rect = {}, .fontSize = 80};
  LabelLayout tip{.name = "Tip", .text = "", .rect = {}, .fontSize = 40};
  RectLayout bar{.anchor = {0.5f, 0.5f}, .position = {0, 160}, .size = {1000, 40}};
  // Real seconds the screen stays before the load when no ad network is there: the two seconds
  // otherwise waited serve an ad that cannot come.
  float waitWithoutAdNetwork = 0.5f;
  LoaderTexts texts;
};

struct ScreensContent {
  HudLayout hud;
  std::vector<PanelLayout> panels;  // in kPanelControls order
  LoaderLayout loader;
  // The victory panel's stars, lit one by one as it shows, this many real seconds apart.
  StarsLayout victoryStars;
  float victoryStarSeconds = 0.4f;
  // The campaign's closing panel lists at most this many runs of levels short of three stars,
  // then "and N more", so the line stays inside its box. 0: all of them.
  int campaignShortMostShown = 0;
  // The Shop's message where no ad network is there, in place of its "Message" label's text:
  // the Shop then offers no video.
  std::string shopMessageWithoutAdNetwork = "Not enough coins or energy for that.";

  const PanelLayout* Panel(std::string_view panelName) const;
};

// The controls the HUD binds, and those of each of the other five panels.
inline constexpr std::array<std::string_view, 2> kHudControls = {"ShowUI.5", "ShowUI.3"};
struct PanelControls {
  std::string_view panel;
  std::array<std::string_view, 4> controls;  // empty names at the end are unused
};
inline constexpr std::array<PanelControls, 8> kPanelControls = {{
    {"UpgradeUI", {"Upgrade/Close", "", ""}},
    {"ShopUI", {"Shop/Close", "showvme", "showme"}},
    {"PauseUI", {"Pause/Home", "Pause/Restart", "Resume", "Pause/Settings"}},
    {"DefeatUI", {"Defeat/Home", "Defeat/Restart", ""}},
    {"VictoryUI", {"Victory/Home", "Victory/Restart", "Next"}},
    // Over the victory panel once the last level is won.
    {"CampaignWon", {"CampaignWon/Close", "", ""}},
    // The start scene's: the consent (its toggle is the third) and the loading panel.
    {"ConsentUI", {"onnextlevelnew", "privacypolicyread", "ontoglevaluechange"}},
    {"StartLoadingUI", {"", "", ""}},
}};

struct ScreensContentResult {
  std::optional<ScreensContent> content;
  std::string error;
};

// Reads `dir`/screens.json, with a level name for each of the content's `levelCount` levels
// (0: as many names as it gives, at least one).
ScreensContentResult LoadScreensContent(const std::filesystem::path& dir, size_t levelCount = 0);
// The same from JSON text; returns the first problem, or "" when the text is good.
std::string ParseScreensContent(std::string_view text, std::string_view source, ScreensContent& out,
                                size_t levelCount = 0);

}  // namespace vd
