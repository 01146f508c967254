// The battle HUD's texts as the drawing list has them: the dragon's fire control telling the
// seconds of its wait inside its ring, the bosses' plates under the next wave's preview, and
// every text of the HUD and the battle's panels readable on a phone-sized screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "frontend/TextFit.h"
#include "screens/AnimalGuide.h"
#include "support/DrawnBattle.h"
#include "support/EngineFixture.h"

namespace {

using vdtest::Box;

class HudTextTest : public vdtest::DrawnBattleTest {
 public:
  rt::Engine& engine() { return game->engine(); }

  // Level 11 with the dragon caged or freed.
  void StartDragonLevel(int width, int height, bool freed) {
    Start(width, height, 11);
    game->prefs().SetInt("DragonP", freed ? 1 : 0);
    for (size_t kind = 0; kind < vd::kAnimalKinds; ++kind)  // every animal new again
      game->prefs().DeleteKey(vd::MetKey(kind));
    game->StartLevel(11);
    Frames(3);
  }
  // The text drawn for an object, or null.
  static const fe::Command* TextOf(const fe::DrawList& list, const rt::SceneObject* o) {
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text && c.source == o) return &c;
    return nullptr;
  }
  // Frames in which every animal falls as it comes, so the battle goes on undefended.
  void Undefended(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (vd::Enemy* e : engine().FindObjectsOfType<vd::Enemy>())
        if (e->health > 0) e->ApplyDamage(1'000'000);
      Frames(1);
    }
  }
  // A boss on the lane: the wolves' leader, standing still.
  rt::SceneObject& Boss() {
    auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>(true);
    EXPECT_NE(spawner, nullptr);
    const auto& f = game->content().field;
    rt::SceneObject& boss = engine().Instantiate(spawner->*vd::EnemySpawner::kTemplates[1],
                                                 {f.spawner.position.x, 0, 90});
    boss.GetComponent<vd::Enemy>()->speed = 0;
    return boss;
  }
};

std::string Size(int width, int height) {
  std::ostringstream s;
  s << width << "x" << height;
  return s.str();
}

// The letters of a text as drawn: at the size the backend fits it to its box.
rt::Rect Ink(const fe::Command& c) {
  const float size = fe::FitFontSize(c.text, c.rect, c.fontSize);
  return fe::InkRect(c.text, c.rect, size, c.align);
}

// While the fire recharges, the seconds left show under the caption, rounded up, counting down
// while the clock runs and standing still while it stands (the pause panel open); once the
// dragon may fly again they go and the control takes a press.
TEST_F(HudTextTest, TheDragonsFireControlShowsTheSecondsLeftWhileItRecharges) {
  StartDragonLevel(1280, 720, true);
  auto* dragon = engine().FindObjectOfType<vd::Dragon>();
  ASSERT_NE(dragon, nullptr);
  const rt::SceneObject* seconds = engine().Find("DragonSeconds");
  ASSERT_NE(seconds, nullptr) << "no seconds while the fire recharges at the start";
  auto shown = [&]() -> std::string {
    const fe::DrawList list = Draw();
    const fe::Command* c = TextOf(list, engine().FindIncludingInactive("DragonSeconds"));
    return c ? c->text : "";
  };
  auto expected = [&] {
    return std::to_string(static_cast<int>(std::ceil(dragon->dragonCD))) + " s";
  };
  const float wait = dragon->dragonCD;
  ASSERT_GT(wait, 20);
  EXPECT_EQ(shown(), expected());
  EXPECT_EQ(shown(), std::to_string(static_cast<int>(std::ceil(wait))) + " s");

  Undefended(600);  // ten seconds of the battle
  EXPECT_EQ(shown(), expected());
  EXPECT_NEAR(dragon->dragonCD, wait - 10, 0.1f);

  ASSERT_TRUE(vdtest::PressControl(engine(), "ShowUI.5"));
  Frames(2);
  ASSERT_EQ(engine().timeScale(), 0) << "the pause panel did not stop the clock";
  const std::string standing = shown();
  Frames(600);
  EXPECT_EQ(shown(), standing) << "the seconds ran on while the clock stood";
  ASSERT_TRUE(vdtest::PressControl(engine(), "Resume"));
  Frames(2);

  Undefended(static_cast<int>(std::ceil(dragon->dragonCD * 60)) - 30);
  EXPECT_EQ(shown(), "1 s") << "the last half second reads as one";
  Undefended(40);
  EXPECT_LE(dragon->dragonCD, 0);
  EXPECT_EQ(engine().Find("DragonSeconds"), nullptr) << "seconds shown on a ready dragon";
  EXPECT_EQ(shown(), "");
  EXPECT_NE(engine().events().PressableControl("Shoot"), nullptr);
}

// The caption and the seconds stand inside the ring, clear of it, at every screen shape.
TEST_F(HudTextTest, TheFireControlsTextsStandInsideItsRing) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    const std::string where = Size(width, height);
    StartDragonLevel(width, height, true);
    Frames(1);
    const auto list = Draw();
    const rt::SceneObject* ring = engine().Find("DragonCooldown");
    ASSERT_NE(ring, nullptr) << where;
    // The ring's inside: the nearest any of its corners comes to its middle.
    const rt::Rect r = ring->GetComponent<rt::RectTransform>()->ScreenRect();
    const rt::Vec2 middle = r.center();
    float inside = 1e9f;
    for (const fe::Command& c : list.commands)
      if (c.source == ring && c.kind == fe::CommandKind::Polygon)
        for (uint32_t i = 0; i < c.count; ++i) {
          const fe::Vertex& v = list.vertices[c.first + i];
          inside = std::min(inside, std::hypot(v.x - middle.x, v.y - middle.y));
        }
    ASSERT_LT(inside, 1e8f) << where << ": no ring drawn";
    const rt::SceneObject* fire = engine().Find("Shoot");
    ASSERT_NE(fire, nullptr);
    for (const char* name : {"Caption", "DragonSeconds"}) {
      const fe::Command* text = TextOf(list, fire->FindChild(name));
      ASSERT_NE(text, nullptr) << where << ": no " << name;
      const rt::Rect ink = Ink(*text);
      for (const rt::Vec2 corner :
           {rt::Vec2{ink.x, ink.y}, rt::Vec2{ink.x + ink.width, ink.y},
            rt::Vec2{ink.x, ink.y + ink.height}, rt::Vec2{ink.x + ink.width, ink.y + ink.height}})
        EXPECT_LT(std::hypot(corner.x - middle.x, corner.y - middle.y), inside)
            << where << ": \"" << text->text << "\" crosses the ring";
    }
  }
}

// With a boss alive and the next wave still to come, the boss's plate lies below the wave
// counter and the next wave's preview, at every screen shape; two bosses stack below.
TEST_F(HudTextTest, TheBossPlatesLieBelowTheNextWavesPreview) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    const std::string where = Size(width, height);
    Start(width, height, 11);
    Frames(120);
    const rt::SceneObject* preview = engine().Find("WavePreview/Backing");
    ASSERT_NE(preview, nullptr) << where << ": no next wave shown";
    rt::SceneObject& boss = Boss();
    rt::SceneObject& second = Boss();
    Frames(1);
    const auto list = Draw();
    const std::string title = rt::Look::Of(&boss)->title;
    std::vector<rt::Rect> plates;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text && c.text == title) plates.push_back(c.rect);
    ASSERT_EQ(plates.size(), 2u) << where;
    for (const char* name : {"WaveLabel", "WavePreview/Backing"}) {
      const rt::Rect above = engine().Find(name)->GetComponent<rt::RectTransform>()->ScreenRect();
      EXPECT_GE(plates[0].y, above.y + above.height) << where << ": the name under " << name;
    }
    EXPECT_GE(plates[1].y, plates[0].y + plates[0].height) << where << ": the plates overlap";
    engine().Destroy(boss);
    engine().Destroy(second);
    Frames(1);
  }
}

// On a phone's screen and the smallest window, every text of the battle's HUD and of its
// panels is drawn at least 12 pixels tall and fits its box: the HUD with the dragon's offer
// and with its fire control, the new animal's card, a boss's plate, and each panel open.
TEST_F(HudTextTest, EveryHudAndPanelTextIsTwelvePixelsTallOnSmallScreens) {
  for (const auto& [width, height] : {std::pair{844, 390}, std::pair{800, 480}}) {
    const std::string size = Size(width, height);
    std::vector<std::pair<std::string, fe::DrawList>> moments;
    for (const bool freed : {false, true}) {
      StartDragonLevel(width, height, freed);
      // Until the first animal's card is in.
      for (int i = 0; i < 60 * 40 && !engine().Find("AnimalCard/Title"); ++i)
        Frames(1);
      Frames(30);
      ASSERT_NE(engine().Find("AnimalCard/Title"), nullptr) << size << ": no card came";
      Boss();
      Frames(1);
      moments.emplace_back(freed ? "the battle, the dragon freed" : "the battle", Draw());
    }
    vd::GameStats::Get().coins = 0;  // the dragon's panel and the Shop as the poor see them
    const struct {
      const char* name;
      const char* open;  // a control that opens it
    } panels[] = {{"the pause panel", "ShowUI.5"}, {"the workers' panel", "ShowWorkerPanel"}};
    for (const auto& p : panels) {
      StartDragonLevel(width, height, false);
      ASSERT_TRUE(vdtest::PressControl(engine(), p.open)) << p.open;
      Frames(3);
      moments.emplace_back(p.name, Draw());
    }
    for (const char* panel : {"ShopUI", "DefeatUI", "VictoryUI", "DrgnUnlkPnl"}) {
      StartDragonLevel(width, height, false);
      rt::SceneObject* o = engine().FindIncludingInactive(panel);
      ASSERT_NE(o, nullptr) << panel;
      o->SetActive(true);
      Frames(3);
      moments.emplace_back(panel, Draw());
    }
    for (const auto& [moment, list] : moments) {
      int texts = 0;
      for (const fe::Command& c : list.commands) {
        if (c.kind != fe::CommandKind::Text || c.text.empty()) continue;
        ++texts;
        const float drawn = fe::FitFontSize(c.text, c.rect, c.fontSize);
        const std::string what = size + ", " + moment + ": \"" + c.text + "\"";
        EXPECT_GE(drawn, 12) << what;
        EXPECT_TRUE(fe::TextFits(c.text, c.rect, drawn)) << what << " runs out of its box";
      }
      EXPECT_GT(texts, 10) << size << ", " << moment;
    }
  }
}

}  // namespace
