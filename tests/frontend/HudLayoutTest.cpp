// The battle HUD's top left corner as the game builds it: the counters with their icons, the
// tower's reload ring, the dragon's offer, the wave counter and the level each keep their own
// place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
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

  const std::vector<std::string> names = {"CoinsIcon",   "CoinsLabel",  "EnergyIcon",
                                          "EnergyLabel", "TowerReload", "DragonOffer",
                                          "WaveLabel",   "LevelLabel",  "WatchVideo"};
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

}  // namespace
