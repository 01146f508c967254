// The battle as the game builds and draws it, at the screen sizes players have: how big the
// animals stand at the default camera, what the buy controls say about the purse, and whether
// every label of every scene fits its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "battle/Enemy.h"
#include "battle/GameStats.h"
#include "frontend/SceneDrawer.h"
#include "frontend/Shortcuts.h"
#include "frontend/TextFit.h"
#include "frontend/UiLooks.h"
#include "support/GameReset.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float height() const { return y1 - y0; }
  bool empty() const { return x1 < x0; }
};

// Every corner of every shape drawn for `o`.
Box Outline(const fe::DrawList& list, const rt::SceneObject& o) {
  Box b;
  for (const fe::Command& c : list.commands)
    if (c.source == &o && c.kind == fe::CommandKind::Polygon)
      for (uint32_t i = 0; i < c.count; ++i) {
        const fe::Vertex& v = list.vertices[c.first + i];
        b.x0 = std::min(b.x0, v.x);
        b.x1 = std::max(b.x1, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.y1 = std::max(b.y1, v.y);
      }
  return b;
}

class BattleViewTest : public ::testing::Test {
 protected:
  void Start(int width, int height, int level = 2) {
    game.reset();
    vdtest::ResetGameStatics();
    vd::GameOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(level);
    Frames(3);
  }
  ~BattleViewTest() override {
    game.reset();
    vdtest::ResetGameStatics();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      game->engine().Step(1.0 / 60);
  }
  fe::DrawList Draw() {
    fe::DrawList list;
    drawer.Build(game->engine(), list);
    return list;
  }
  // An animal standing still at `z` on the lane, facing the house as a runner does.
  rt::SceneObject& Animal(const std::string& kind, float z) {
    const auto& field = game->content().field;
    auto& o = game->engine().CreateObject(kind);
    o.localPosition = {field.spawner.position.x, 0, z};
    o.AddComponent<vd::Enemy>().SetEnabled(false);
    return o;
  }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
  fe::SceneDrawer drawer;
};

TEST_F(BattleViewTest, AWolfMidLaneReadsAtTheSmallestScreenAndABossStandsTaller) {
  Start(1280, 720);
  const auto& field = game->content().field;
  const float mid = (field.spawner.position.z + field.house.position.z) / 2;
  auto& wolf = Animal("Wolf", mid);
  auto& boss = Animal("WolfBoss", mid);
  boss.localPosition.x += 8;
  Frames(1);
  const auto list = Draw();
  const Box w = Outline(list, wolf), b = Outline(list, boss);
  ASSERT_FALSE(w.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_GE(w.height(), 24) << "a wolf mid-lane is " << w.height() << " px tall at 1280x720";
  EXPECT_GT(b.height(), w.height() * 1.3f);
}

TEST_F(BattleViewTest, TheWholeLaneFromTheSpawnerToTheHouseIsInViewAtTheStart) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    Start(width, height);
    const auto& field = game->content().field;
    auto& first = Animal("Wolf", field.spawner.position.z);
    auto& last = Animal("Wolf", field.defeatLine.position.z - 1);
    Frames(1);
    const auto list = Draw();
    const rt::SceneObject* house = game->engine().Find("House");
    ASSERT_NE(house, nullptr);
    for (const rt::SceneObject* o : std::vector<const rt::SceneObject*>{&first, &last, house}) {
      const Box b = Outline(list, *o);
      ASSERT_FALSE(b.empty()) << o->name;
      EXPECT_GE(b.y0, 0) << o->name << " at " << width << "x" << height;
      EXPECT_LE(b.y1, static_cast<float>(height)) << o->name << " at " << width;
      EXPECT_GE(b.x0, 0) << o->name;
      EXPECT_LE(b.x1, static_cast<float>(width)) << o->name;
    }
  }
}

bool Overlap(rt::Rect a, rt::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every text of every scene, its panels and dialogs shown all at once, at each screen size:
// inside its box at a legible size, and no badge over any letters it lies on.
TEST_F(BattleViewTest, EveryLabelOfEverySceneFitsItsBoxAndNoBadgeCoversText) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1440}}) {
    const float scale = static_cast<float>(height) / 1080;
    for (const char* scene : {"StartScene", "MainMenu", "LevelSelection", "PlayScene"}) {
      Start(width, height, 11);
      rt::Engine& e = game->engine();
      if (std::string(scene) != "PlayScene") {
        e.LoadScene(scene);
        Frames(3);
      }
      // Long numbers where the HUD shows them.
      vd::GameStats::coins = 123456;
      vd::GameStats::energy = 98765;
      for (const auto& o : e.objects())
        if (o->GetComponent<rt::RectTransform>() && !o->activeSelf()) o->SetActive(true);
      Frames(1);
      fe::DrawList list;
      fe::DrawOptions options;
      options.muted = true;
      drawer.Build(e, list, options);
      std::vector<std::pair<rt::Rect, const fe::Command*>> inks, badges;
      for (const fe::Command& c : list.commands) {
        if (c.kind != fe::CommandKind::Text) continue;
        const std::string where = std::string(scene) + " at " + std::to_string(width) + ": \"" +
                                  c.text + "\" of " + (c.source ? c.source->name : "the HUD");
        const int lines = fe::LineCount(c.text, c.fontSize, c.rect.width);
        EXPECT_LE(static_cast<float>(lines) * fe::LineHeight(c.fontSize), c.rect.height + 0.5f)
            << where;
        const rt::Rect ink = fe::InkRect(c.text, c.rect, c.fontSize, c.align);
        EXPECT_GE(ink.x, c.rect.x - 0.5f) << where;
        EXPECT_LE(ink.x + ink.width, c.rect.x + c.rect.width + 0.5f) << where;
        EXPECT_GE(c.fontSize, 13 * scale) << where << " is too small to read";
        // The key badges and the sound-off badge lie over the HUD.
        const bool badge =
            c.layer == fe::Layer::Gui || (c.source && c.text == fe::HintFor(c.source->name));
        (badge ? badges : inks).emplace_back(badge ? c.rect : ink, &c);
      }
      // A badge covers letters drawn before it (a panel drawn later lies over both).
      for (const auto& [badge, b] : badges)
        for (const auto& [ink, t] : inks)
          EXPECT_FALSE(t < b && Overlap(badge, ink))
              << scene << " at " << width << ": the badge \"" << b->text << "\" of "
              << (b->source ? b->source->name : "the HUD") << " covers \"" << t->text << "\"";
    }
  }
}

}  // namespace
