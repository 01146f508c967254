// The battle HUD's top left corner as the game builds it: the counters with their icons, the
// tower's reload ring, the dragon's offer, the wave counter and the level each keep their own
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "config/Content.h"
#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

class HudLayoutTest : public ::testing::Test {
 protected:
  HudLayoutTest() { game = vdtest::StartGame(dir.path()); }
  ~HudLayoutTest() override { game.reset(); }

  // Where the element is on the screen, shown or not; empty when there is none.
  rt::Rect Place(const std::string& name) {
    rt::Engine& e = game->engine();
    rt::SceneObject* o = e.Find(name);
    if (!o) o = e.FindIncludingInactive(name);
    const auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
    return rect ? rect->ScreenRect() : rt::Rect{};
  }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

bool Overlap(rt::Rect a, rt::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(HudLayoutTest, TheCountersTheReloadRingAndTheDragonsOfferDoNotOverlap) {
  ASSERT_TRUE(game);
  game->StartLevel(2);
  for (int i = 0; i < 6; ++i)
    game->engine().Step(1.0 / 60);

  const std::vector<std::string> names = {
      "CoinsIcon",   "CoinsLabel", "EnergyIcon", "EnergyLabel", "TowerReload",
      "DragonOffer", "WaveLabel",  "LevelLabel", "WatchVideo",  "TowerReloadLabel"};
  std::vector<std::pair<std::string, rt::Rect>> places;
  for (const std::string& name : names) {
    const rt::Rect r = Place(name);
    ASSERT_GT(r.width * r.height, 0) << name << " is missing";
    places.emplace_back(name, r);
  }
  for (size_t i = 0; i < places.size(); ++i)
    for (size_t j = i + 1; j < places.size(); ++j)
      EXPECT_FALSE(Overlap(places[i].second, places[j].second))
          << places[i].first << " overlaps " << places[j].first;

  // The level beside the wave counter, at its height.
  const rt::SceneObject* level = game->engine().Find("LevelLabel");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetComponent<rt::Text>()->text, "Level 2");
  EXPECT_NEAR(Place("LevelLabel").center().y, Place("WaveLabel").center().y, 4);

  // Each icon beside its count, at its height.
  for (const auto& [icon, label] :
       {std::pair{"CoinsIcon", "CoinsLabel"}, std::pair{"EnergyIcon", "EnergyLabel"}}) {
    const rt::Rect a = Place(icon), b = Place(label);
    EXPECT_LT(a.x + a.width, b.x + 1) << icon;
    EXPECT_NEAR(a.center().y, b.center().y, 4) << icon;
  }
}

// The tower's reload gauge says what it shows, from content: its caption stands right of the
// ring at its height, inside the screen and clear of the HUD's other parts at every size, and
// reads "reloading" while the ring fills and "ready" once it is full, at a size a player reads.
TEST_F(HudLayoutTest, TheTowerGaugeIsCaptionedWithWhatItShowsAtEverySize) {
  ASSERT_TRUE(game);
  const auto& gauge = game->content().screens.hud.towerGauge;
  ASSERT_TRUE(gauge);
  game->StartLevel(2);
  for (int i = 0; i < 6; ++i)
    game->engine().Step(1.0 / 60);
  rt::SceneObject* ring = game->engine().Find("TowerReload");
  rt::SceneObject* label = game->engine().Find("TowerReloadLabel");
  ASSERT_TRUE(ring && label);
  auto* fill = ring->GetComponent<rt::Image>();
  ASSERT_TRUE(fill);
  fe::SceneDrawer drawer;
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    game->engine().SetScreenSize(width, height);
    game->engine().Step(1.0 / 60);
    const rt::Rect own = Place("TowerReloadLabel"), gaugeRect = Place("TowerReload");
    EXPECT_GE(own.x, gaugeRect.x + gaugeRect.width) << "right of the ring";
    EXPECT_LT(own.y, gaugeRect.y + gaugeRect.height);
    EXPECT_GT(own.y + own.height, gaugeRect.y) << "at the ring's height";
    for (const char* other : {"CoinsLabel", "EnergyLabel", "DragonOffer", "WaveLabel", "LevelLabel",
                              "WatchVideo", "WavePreview/Backing"})
      if (const rt::Rect r = Place(other); r.width > 0) {
        EXPECT_FALSE(Overlap(own, r)) << other;
      }
    for (const auto& [amount, text] :
         {std::pair{0.5f, gauge->label.text}, std::pair{0.0f, gauge->label.text},
          std::pair{1.0f, gauge->ready}}) {
      fill->fillAmount = amount;
      fe::DrawList list;
      drawer.Build(game->engine(), list);
      const fe::Command* drawn = nullptr;
      for (const fe::Command& c : list.commands)
        if (c.source == label && c.kind == fe::CommandKind::Text) drawn = &c;
      ASSERT_TRUE(drawn) << amount;
      EXPECT_EQ(drawn->text, text);
      const float size = fe::FitFontSize(drawn->text, drawn->rect, drawn->fontSize);
      EXPECT_GE(size, 12) << "the caption is drawn too small to read";
      // Each word leaves room in the box, so a renderer whose letters run a little wider than
      // these measures still breaks the lines between the same words.
      for (size_t from = 0; from < drawn->text.size();) {
        const size_t space = std::min(drawn->text.find(' ', from), drawn->text.size());
        const std::string word = drawn->text.substr(from, space - from);
        EXPECT_LE(fe::TextWidth(word, std::round(size)) * 1.1f, drawn->rect.width) << word;
        from = space + 1;
      }
      const rt::Rect ink = fe::InkRect(drawn->text, drawn->rect, size, rt::Text::Align::Left);
      EXPECT_GE(ink.x, 0);
      EXPECT_GE(ink.y, 0);
      EXPECT_LE(ink.x + ink.width, static_cast<float>(width));
      EXPECT_LE(ink.y + ink.height, static_cast<float>(height));
    }
  }
  EXPECT_NE(gauge->label.text, gauge->ready);
}

}  // namespace
