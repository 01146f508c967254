#pragma once
// A battle started at a chosen screen size and drawn into a drawing list as the window draws
// it, for the tests that read what the player sees: sizes, places and colours on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Game.h"
#include "battle/Enemy.h"
#include "frontend/DrawList.h"
#include "frontend/SceneDrawer.h"
#include "platform/Log.h"
#include "scenes/Looks.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace vdtest {

// The screen box around what was drawn for one object.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float height() const { return y1 - y0; }
  bool empty() const { return x1 < x0; }
};

// Every corner of every polygon drawn for `o`.
inline Box Outline(const fe::DrawList& list, const rt::SceneObject& o) {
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

class DrawnBattleTest : public ::testing::Test {
 public:  // tables of cases drive the fixture from outside
  // A new game on its own data folder at width x height, in `level`, the tutorial at `tutorial`.
  void Start(int width, int height, int level = 2, int tutorial = 4) {
    game.reset();
    vd::GameOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    game = StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", tutorial);
    game->StartLevel(level);
    Frames(3);
  }
  ~DrawnBattleTest() override { game.reset(); }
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
    vd::AddLook<vd::FigureLook>(o, rt::Look::Shape::Animal, kind).hostile = true;  // as built
    return o;
  }

  rt::LogRecorder quiet;  // the battle's diagnostics stay out of the test's output
  TempDir dir;
  std::unique_ptr<vd::Game> game;
  fe::SceneDrawer drawer;
};

}  // namespace vdtest
