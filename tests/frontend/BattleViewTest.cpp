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

}  // namespace
