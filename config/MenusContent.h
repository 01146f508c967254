#pragma once
// The texts and layout of the main menu and the level selection (content/menus.json). As with
// the battle's panels, which controls there are is fixed by what they are bound to; the file
// gives each its caption and place, and names any control missing or unknown.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ScreensContent.h"

namespace vd {

struct MainMenuLayout {
  LabelLayout title;
  std::vector<ControlLayout> controls;  // kMainMenuControls
  PanelLayout morePanel;                // "MorePanel": kMorePanelControls
  PanelLayout ratePanel;                // "RatePanel": kRatePanelControls
  StarsLayout stars;                    // on the rating panel
  PanelLayout sharePanel;               // "SharePanel": kSharePanelControls
  // The share panel's texts, filled when it opens.
  LabelLayout shareTitle, shareSubject, shareText;
  // Where the house ads' icon display and native slot stand, when the house ads run.
  RectLayout iconAd, nativeAd;
};

struct LevelGridLayout {
  int perPage = 10;
  int columns = 5;
  rt::Vec2 size{220, 220};
  float gap = 60;
  float y = 0;  // of the grid's centre from the screen's centre
  float fontSize = 96;
  std::string lockSprite = "lock";
  std::string wonSprite = "tick";  // the mark of a level won, in the button's top right corner
  float markSize = 80;
  std::string nextText = "next";  // under the number of the next level to play
  // A won level's best stars in a row along the button's bottom edge.
  float starSize = 44;
  std::string starOn = "star_on", starOff = "star_off";
  // Each button stands on a plate in its place's colour, this much larger on every side.
  float placeBorder = 12;
  // Once the campaign is won: over the number of each level short of three stars.
  std::string shortText = "replay";

  int pageCount(int levels) const { return (levels + perPage - 1) / perPage; }
  int rows() const { return (perPage + columns - 1) / columns; }
};

struct LevelSelectionLayout {
  LabelLayout title;
  LevelGridLayout grid;
  LabelLayout page;       // "PageIndicator": the page shown of how many
  LabelLayout starTotal;  // "StarTotal": its text, then "27 / 90"
  // "Places": the row that names the places of the page's levels, each after its colour
  std::optional<LabelLayout> places;
  std::vector<ControlLayout> controls;  // kLevelSelectionControls
};

// The message at the bottom of the screen for what the system did with a request.
struct ToastLayout {
  LabelLayout label;  // "Toast": its place, size and font; the plate behind it is as large
  double seconds = 2.5;
  std::string copied = "Link copied";
  std::string openFailed = "Could not open the browser";
};

// The settings panel (over the main menu and the pause panel) and its reset question.
struct SettingsPanelLayout {
  PanelLayout panel;    // "SettingsPanel": kSettingsControls; its labels hold the key list
  PanelLayout confirm;  // "ResetConfirm": kResetConfirmControls
  std::string fullScreenText = "Full screen";  // the switches' captions, before ": on"/": off"
  std::string pauseText = "Pause when the window loses focus";
};

struct MenusContent {
  MainMenuLayout mainMenu;
  LevelSelectionLayout levelSelection;
  ToastLayout toast;
  SettingsPanelLayout settings;
};

inline constexpr std::array<std::string_view, 6> kMainMenuControls = {
    "Play", "Share", "MoreApps", "RateUs", "Quit", "Settings"};
// The two sliders are built as sliders from their places; the others are buttons.
inline constexpr std::array<std::string_view, 6> kSettingsControls = {
    "Settings/SfxVolume",        "Settings/MusicVolume", "Settings/FullScreen",
    "Settings/PauseOnFocusLoss", "Settings/Reset",       "Settings/Close"};
inline constexpr std::array<std::string_view, 2> kResetConfirmControls = {"ResetConfirm/Yes",
                                                                          "ResetConfirm/No"};
inline constexpr std::array<std::string_view, 2> kMorePanelControls = {"moreyes", "moreno"};
inline constexpr std::array<std::string_view, 2> kRatePanelControls = {"Rate", "RatePanel/Close"};
inline constexpr std::array<std::string_view, 3> kSharePanelControls = {"CopyLink", "Email",
                                                                        "SharePanel/Close"};
inline constexpr std::array<std::string_view, 3> kLevelSelectionControls = {"PreviousPage",
                                                                            "NextPage", "Back"};

struct MenusContentResult {
  std::optional<MenusContent> content;
  std::string error;
};

// Reads dir/menus.json.
MenusContentResult LoadMenusContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseMenusContent(std::string_view text, std::string_view source, MenusContent& out);

}  // namespace vd
