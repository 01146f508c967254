// Every text the player reads against what is drawn behind it, as the drawing list paints it:
// the common accessibility rule's contrast of at least 4.5 to 1 between the text's colour and
// the pixels under its letters, on every scene and the battle's panels, at the usual screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "battle/GameStats.h"
#include "frontend/Raster.h"
#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "platform/Log.h"
#include "screens/AnimalGuide.h"
#include "screens/Tutorial.h"
#include "screens/UIManager.h"
#include "support/DrawnBattle.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

// Relative luminance of an sRGB colour (0 to 1 a channel).
float Luminance(float r, float g, float b) {
  auto linear = [](float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

float Ratio(float a, float b) {
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

struct Reading {
  std::string text, of;
  float ratio;
};

// Paints the list in order and, at each text, reads the pixels under its letters: the text's
// colour (over them, by its alpha) against their mean luminance.
std::vector<Reading> Contrasts(const fe::DrawList& list) {
  std::vector<uint8_t> pixels(static_cast<size_t>(list.width) * list.height * 4);
  fe::Raster raster(pixels.data(), list.width, list.height, list.width * 4);
  raster.Clear(list.clear);
  std::vector<Reading> out;
  for (const fe::Command& c : list.commands) {
    switch (c.kind) {
      case fe::CommandKind::Polygon:
        raster.Polygon(&list.vertices[c.first], c.count);
        break;
      case fe::CommandKind::Rect:
        raster.Rect(c.rect, c.color);
        break;
      case fe::CommandKind::RoundedRect:
        raster.Rect(c.rect, fe::Mix(c.color, c.color2, 0.5f));
        break;
      case fe::CommandKind::Picture:
        break;  // a downloaded picture: no text of ours is drawn over one
      case fe::CommandKind::Text: {
        if (c.text.empty() || c.color.a <= 0) break;
        const float size = fe::FitFontSize(c.text, c.rect, c.fontSize);
        const rt::Rect ink = fe::InkRect(c.text, c.rect, size, c.align);
        const int x0 = std::max(0, static_cast<int>(ink.x)),
                  x1 = std::min(list.width, static_cast<int>(ink.x + ink.width));
        const int y0 = std::max(0, static_cast<int>(ink.y)),
                  y1 = std::min(list.height, static_cast<int>(ink.y + ink.height));
        double sum = 0, textSum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * list.width + x) * 4];
            const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
            sum += Luminance(r, g, b);
            const float a = c.color.a;
            textSum += Luminance(c.color.r * a + r * (1 - a), c.color.g * a + g * (1 - a),
                                 c.color.b * a + b * (1 - a));
            ++n;
          }
        if (n == 0) break;
        out.push_back({c.text, c.source ? c.source->name : "the HUD",
                       Ratio(static_cast<float>(textSum / n), static_cast<float>(sum / n))});
        break;
      }
    }
  }
  return out;
}

class ContrastTest : public vdtest::DrawnBattleTest {
 public:  // the table of panels below opens them through the fixture
  // Presses the named control as a player would, then lets the panel settle.
  void Press(const std::string& name) {
    ASSERT_TRUE(vdtest::PressControl(game->engine(), name)) << name << " is not on the screen";
    Frames(2);
  }
  // Every kind marked met in the store, or none (a fresh store).
  void MeetAll(bool met) {
    for (size_t kind = 0; kind < vd::kAnimalKinds; ++kind)
      game->prefs().SetInt(vd::MetKey(kind), met ? 1 : 0);
  }
  void Check(const std::string& where) {
    fe::DrawList list;
    fe::DrawOptions options;
    options.muted = true;
    drawer.Build(game->engine(), list, options);
    size_t texts = 0;
    for (const Reading& r : Contrasts(list)) {
      ++texts;
      EXPECT_GE(r.ratio, 4.5f) << where << ": \"" << r.text << "\" of " << r.of;
    }
    EXPECT_GT(texts, 0u) << where;
  }
};

TEST_F(ContrastTest, EveryTextOfEverySceneStandsOutFromWhatIsBehindIt) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    const std::string at = " at " + std::to_string(width) + "x" + std::to_string(height);
    for (const char* scene : {"StartScene", "MainMenu", "LevelSelection"}) {
      Start(width, height, 2, 4);
      game->engine().LoadScene(scene);
      Frames(3);
      Check(scene + at);
    }
    // Every other page of the level selection, each on its own places' landscapes.
    for (int page = 2; page <= 3; ++page) {
      Press("NextPage");
      ASSERT_TRUE(game->engine().Find("Page" + std::to_string(page))) << page;
      Check("the level selection's page " + std::to_string(page) + at);
    }
    // The first battle with its tutorial, each of its steps.
    Start(width, height, 1, 0);
    auto* tutorial = game->engine().FindObjectOfType<vd::Tutorial>();
    ASSERT_NE(tutorial, nullptr);
    for (int step = 0; step <= 3; ++step) {
      Check("the tutorial's step " + std::to_string(step) + at);
      if (step < 3) tutorial->StepForward();
      Frames(1);
    }
    // A battle's HUD, then each of its panels over it.
    Start(width, height, 11, 4);
    vd::GameStats::Get().coins = 20;  // prices the purse cannot pay show as such
    Frames(1);
    Check("the battle" + at);
    for (const vd::UIType panel : {vd::UIType::Pause, vd::UIType::Upgrade, vd::UIType::Shop,
                                   vd::UIType::Victory, vd::UIType::Defeat}) {
      vd::UIManager::defaultManager()->ShowUI(panel, true);
      Frames(2);
      Check(std::string(vd::UITypeName(panel)) + at);
    }
  }
}

// The panels opened from the main menu and from the battle, each reached the way a player
// reaches it; `shows` is a part only the open panel has, so a panel that failed to open fails.
TEST_F(ContrastTest, EveryPanelOverTheMenuAndTheBattleStandsOutFromWhatIsBehindIt) {
  struct Case {
    const char* what;
    const char* shows;
    std::function<void(ContrastTest&)> open;
  };
  const auto menu = [](bool met, std::vector<std::string> presses) {
    return [met, presses](ContrastTest& t) {
      t.game->engine().LoadScene("MainMenu");
      t.Frames(3);
      t.MeetAll(met);
      for (const std::string& p : presses)
        t.Press(p);
    };
  };
  const auto battle = [](int level, int coins, std::vector<std::string> presses) {
    return [level, coins, presses](ContrastTest& t) {
      t.game->StartLevel(level);
      t.Frames(3);
      vd::GameStats::Get().coins = coins;
      t.Frames(1);
      for (const std::string& p : presses)
        t.Press(p);
    };
  };
  const Case cases[] = {
      {"the settings panel", "Settings/Close", menu(false, {"Settings"})},
      {"the animals' guide on a fresh store", "AnimalGuide/Tile.1", menu(false, {"Animals"})},
      {"the animals' guide with every kind met", "AnimalGuide/Tile.1", menu(true, {"Animals"})},
      {"an animal's page", "AnimalPage/Title", menu(true, {"Animals", "AnimalGuide/Tile.1"})},
      {"the last animal's page", "AnimalPage/Title",
       menu(true, {"Animals", "AnimalGuide/Tile." + std::to_string(vd::kAnimalKinds)})},
      {"the rating panel", "Rate", menu(false, {"RateUs"})},
      {"the share panel", "CopyLink", menu(false, {"Share"})},
      {"the more games panel", "moreyes", menu(false, {"MoreApps"})},
      {"the worker panel", "WorkerPanel/Close", battle(11, 20, {"ShowWorkerPanel"})},
      {"the worker panel with a full purse", "WorkerPanel/Close",
       battle(11, 100000, {"ShowWorkerPanel"})},
      {"the dragon panel", "UnlockDragon", battle(11, 20, {"ShwDrgnUnlkPnl"})},
      {"the dragon panel with a full purse", "UnlockDragon",
       battle(11, 100000, {"ShwDrgnUnlkPnl"})},
      // The HUD over each place's ground: meadow, snow and dusk (the autumn wood is above).
      {"the battle on the meadow", "ShowUI.5", battle(2, 20, {})},
      {"the battle on the snow", "ShowUI.5", battle(16, 20, {})},
      {"the battle at dusk", "ShowUI.5", battle(24, 20, {})},
      {"the guide from the pause panel", "AnimalGuide/Tile.1",
       [](ContrastTest& t) {
         t.game->StartLevel(11);
         t.Frames(3);
         t.MeetAll(false);
         vd::UIManager::defaultManager()->ShowUI(vd::UIType::Pause, true);
         t.Frames(2);
         t.Press("Pause/Animals");
       }},
      {"the victory panel with its stars lit", "Victory/Home",
       [](ContrastTest& t) {
         t.game->StartLevel(11);
         t.Frames(3);
         vd::UIManager::defaultManager()->ShowUI(vd::UIType::Victory, true);
         t.Frames(180);
       }},
      {"the defeat panel", "Defeat/Home",
       [](ContrastTest& t) {
         t.game->StartLevel(11);
         t.Frames(3);
         vd::UIManager::defaultManager()->ShowUI(vd::UIType::Defeat, true);
         t.Frames(60);
       }},
      {"the campaign won panel", "CampaignWon",
       [](ContrastTest& t) {
         t.game->StartLevel(30);
         t.Frames(3);
         vd::GameStats::Get().currentLevel = 30;
         vd::UIManager::defaultManager()->ShowUI(vd::UIType::Victory, true);
         t.Frames(180);
       }},
  };
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    const std::string at = " at " + std::to_string(width) + "x" + std::to_string(height);
    for (const Case& c : cases) {
      Start(width, height, 2, 4);
      c.open(*this);
      ASSERT_NE(game->engine().Find(c.shows), nullptr) << c.what << at << " did not open";
      Check(c.what + at);
    }
  }
}

}  // namespace
