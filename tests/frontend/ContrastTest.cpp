// Every text the player reads against what is drawn behind it, as the drawing list paints it:
// the common accessibility rule's contrast of at least 4.5 to 1 between the text's colour and
// the pixels under its letters, on every scene and the battle's panels, at the usual screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "battle/GameStats.h"
#include "frontend/Raster.h"
#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "platform/Log.h"
#include "screens/Tutorial.h"
#include "screens/UIManager.h"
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

class ContrastTest : public ::testing::Test {
 protected:
  void Start(int width, int height, int level, int tutorial) {
    game.reset();
    vd::GameOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", tutorial);
    game->StartLevel(level);
    Frames(3);
  }
  ~ContrastTest() override { game.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      game->engine().Step(1.0 / 60);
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

  rt::LogRecorder quiet;
  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
  fe::SceneDrawer drawer;
};

TEST_F(ContrastTest, EveryTextOfEverySceneStandsOutFromWhatIsBehindIt) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const std::string at = " at " + std::to_string(width) + "x" + std::to_string(height);
    for (const char* scene : {"StartScene", "MainMenu", "LevelSelection"}) {
      Start(width, height, 2, 4);
      game->engine().LoadScene(scene);
      Frames(3);
      Check(scene + at);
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

}  // namespace
