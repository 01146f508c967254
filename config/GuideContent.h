#pragma once
// What the battle tells of the animals coming, and the animals' guide (content/guide.json): the
// next wave's preview beside the wave counter, a new animal's card, a boss's banner, and the
// guide's panels on the main menu and the pause panel.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/ScreensContent.h"

namespace vd {

struct GuideContent {
  // The row of the next wave's animals: its first picture at `preview.rect`'s place, each
  // picture as tall as the row, its count after it, then "Boss!" when the wave has one.
  struct Preview {
    RectLayout rect;
    float fontSize = 30;
    float countWidth = 50;
    float gap = 8;
    std::string boss = "Boss!";
    std::string lastWave = "Last wave";
  } preview;
  // A new animal's card: it slides in from the screen's left edge, stays, and slides out.
  struct Card {
    RectLayout rect;
    std::string heading = "New animal!";
    float fontSize = 30;
    float seconds = 7;  // real seconds it shows
    float slideSeconds = 0.35f;
  } card;
  // A boss's banner: "{name}" stands for its title.
  struct Banner {
    LabelLayout label;
    float seconds = 3;
    std::string sound = "boss_horn";
  } banner;
  // The controls that open the guide.
  ControlLayout menuControl, pauseControl;
  // The guide: a grid of every kind, met ones lit, and a kind's page over it.
  struct Guide {
    rt::Vec2 box{1700, 960};
    LabelLayout title;
    ControlLayout close;
    int columns = 5;
    rt::Vec2 tile{290, 330};
    float gap = 20;
    float top = 150;  // the grid's first row below the box's top
    float tileFontSize = 30;
    std::string unknown = "Not met yet";
    rt::Vec2 pageBox{1500, 880};
    ControlLayout pageClose;
    float pageFontSize = 34;
    // The page's lines; {health}, {speed}, {low}, {high}, {hits} stand for the kind's numbers.
    std::string health = "Health {health}";
    std::string speed = "Speed {speed}";
    std::string payout = "Pays {low} to {high} energy";
    std::string hits = "Hits to kill: {hits}";
  } guide;
};

struct GuideContentResult {
  std::optional<GuideContent> content;
  std::string error;
};

// Reads dir/guide.json.
GuideContentResult LoadGuideContent(const std::filesystem::path& dir);
// The same from JSON text; the first problem, empty when there is none.
std::string ParseGuideContent(std::string_view text, std::string_view source, GuideContent& out);

}  // namespace vd
