// The battle's default camera as the game builds it and the drawer draws it: the animals big
// along the stretch where the fight happens, the road they run on filling the screen, the drag
// and the zoom within their limits, and the health bars over the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SoldierSpwaner.h"
#include "frontend/FieldDrawer.h"
#include "frontend/SceneDrawer.h"
#include "platform/Log.h"
#include "scenes/Looks.h"
#include "screens/CameraScript.h"
#include "support/DrawnBattle.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vdtest::Box;
using vdtest::Outline;

using Kind = rt::InputEvent::Kind;

class BattleCameraTest : public vdtest::DrawnBattleTest {
 protected:
  rt::Engine& engine() { return game->engine(); }
  const vd::FieldLayout& field() { return game->content().field; }
  rt::Camera& camera() { return *engine().mainCamera(); }
  vd::PanelDragBehavior& drag() { return *engine().FindObjectOfType<vd::PanelDragBehavior>(); }

  // The nearest to the spawner that a defender standing in its place reaches down the lane's
  // middle at its own range: a soldier in any slot, or the tower.
  float FirstReach() {
    const vd::FieldLayout& f = field();
    const float x = f.spawner.position.x;
    float reach = f.defeatLine.position.z;
    auto consider = [&](rt::Vec3 at, float range) {
      const float across = std::abs(at.x - x);
      if (range > across)
        reach = std::min(reach, at.z - std::sqrt(range * range - across * across));
    };
    for (const vd::FieldLayout::Slot& slot : f.slots)
      consider(slot.position,
               static_cast<float>(game->content().soldiers.Kind(slot.kind).attackRange));
    consider(f.tower.position, static_cast<float>(game->content().enemies.tower.attackRange));
    return reach;
  }

  // Where a ray through the screen point meets the ground; false when it looks above it.
  bool Ground(rt::Vec2 p, rt::Vec3& hit) {
    const rt::Ray ray = camera().ScreenPointToRay(p);
    if (ray.direction.y >= -1e-4f) return false;
    const float t = -ray.origin.y / ray.direction.y;
    hit = ray.origin + ray.direction * t;
    return true;
  }

  // Glides the camera to where its target is.
  void Settle() { Frames(360); }
};

// From where the defenders first reach an animal to the fence, every kind of the level's waves
// stands at least 40 pixels tall on a 1280x720 screen, where it stands on the screen and its
// height within it.
TEST_F(BattleCameraTest, EveryAnimalOfTheFightingStretchIsFortyPixelsTallAtTheDefaultCamera) {
  for (int level : {1, 11, 30}) {
    Start(1280, 720, level);
    const float from = FirstReach(), to = field().defeatLine.position.z;
    ASSERT_LT(from, to - 40) << "the defenders reach only the fence";
    const vd::LevelDef& def = *game->content().Level(level);
    for (size_t k = 0; k < vd::kEnemyKindCount; ++k) {
      bool inWaves = false;
      for (const vd::WaveDef& w : def.waves)
        inWaves = inWaves || w.counts[k] > 0;
      if (!inWaves) continue;
      const std::string kind = game->content().enemies.kinds[k].name;
      std::vector<rt::SceneObject*> animals;
      constexpr int kSteps = 12;
      for (int i = 0; i <= kSteps; ++i)
        animals.push_back(&Animal(kind, from + (to - from) * static_cast<float>(i) / kSteps));
      Frames(1);
      const auto list = Draw();
      for (const rt::SceneObject* a : animals) {
        const Box b = Outline(list, *a);
        const std::string where = "level " + std::to_string(level) + ": a " + kind + " at z " +
                                  std::to_string(a->position().z);
        ASSERT_FALSE(b.empty()) << where;
        EXPECT_GE(b.height(), 40) << where;
        const rt::Vec3 at = camera().WorldToScreenPoint(a->position());
        EXPECT_GE(at.x, 0) << where;
        EXPECT_LE(at.x, 1280) << where;
        EXPECT_GE(b.y0, 0) << where;
        EXPECT_LE(b.y1, 720) << where;
      }
      for (rt::SceneObject* a : animals)
        engine().Destroy(*a);
      Frames(1);
    }
  }
}

// The road from the spawner to the fence, as wide as the fence, covers at least half the screen
// at the start of a battle, at every screen shape players have.
TEST_F(BattleCameraTest, TheRoadTheAnimalsRunOnCoversHalfTheScreen) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    Start(width, height, 1);
    const vd::FieldLayout& f = field();
    const float half = f.defeatLine.size.x / 2, x = f.spawner.position.x;
    int on = 0, all = 0;
    for (float py = 2; py < static_cast<float>(height); py += 4)
      for (float px = 2; px < static_cast<float>(width); px += 4) {
        ++all;
        rt::Vec3 hit;
        if (Ground({px, py}, hit) && std::abs(hit.x - x) <= half && hit.z >= f.spawner.position.z &&
            hit.z <= f.defeatLine.position.z)
          ++on;
      }
    EXPECT_GE(static_cast<float>(on) / static_cast<float>(all), 0.5f) << width << "x" << height;
  }
}

// Zoomed all the way in an animal stands at least twice its size at the start; zoomed all the
// way out and dragged to either end, the screen shows ground of the field and nothing beyond
// it (no sky, no bare ground past the woods); the drag brings the spawner into view.
TEST_F(BattleCameraTest, TheZoomDoublesTheSizeAndNeitherZoomNorDragShowsTheWorldsEdge) {
  Start(1280, 720, 1);
  const vd::FieldLayout& f = field();
  const float mid = (FirstReach() + f.defeatLine.position.z) / 2;
  auto& wolf = Animal("Wolf", mid);
  Frames(1);
  const float atStart = Outline(Draw(), wolf).height();
  drag().Zoom(-1000);
  EXPECT_FLOAT_EQ(camera().fieldOfView, f.cameraLimits.minFieldOfView);
  Frames(1);
  EXPECT_GE(Outline(Draw(), wolf).height(), 2 * atStart) << "zoomed all the way in";
  engine().Destroy(wolf);
  drag().Zoom(1000);
  EXPECT_FLOAT_EQ(camera().fieldOfView, f.cameraLimits.maxFieldOfView);

  const fe::WorldExtent world = fe::FieldDrawer::Extent();
  auto inWorld = [&](const char* where) {
    for (float t = 0; t <= 1.0f; t += 1.0f / 32)
      for (const rt::Vec2 p : {rt::Vec2{t * 1280, 0}, rt::Vec2{t * 1280, 720}, rt::Vec2{0, t * 720},
                               rt::Vec2{1280, t * 720}}) {
        rt::Vec3 hit;
        ASSERT_TRUE(Ground(p, hit)) << where << ": the sky shows at " << p.x << "," << p.y;
        EXPECT_TRUE(hit.x >= world.x0 && hit.x <= world.x1 && hit.z >= world.z0 &&
                    hit.z <= world.z1)
            << where << ": past the field at " << p.x << "," << p.y << " (" << hit.x << ", "
            << hit.z << ")";
      }
  };
  inWorld("at the start");
  // Far sideways drags each way, through the panel under the HUD.
  for (const float dx : {4000.0f, -4000.0f}) {
    for (int i = 0; i < 20; ++i) {
      const rt::Vec2 from{640, 360};
      engine().Post({Kind::PointerDown, from});
      engine().Post({Kind::PointerMove, {from.x + dx / 20, from.y}});
      engine().Post({Kind::PointerUp, {from.x + dx / 20, from.y}});
      Frames(1);
    }
    const float end = dx > 0 ? f.cameraLimits.minZ : f.cameraLimits.maxZ;
    EXPECT_FLOAT_EQ(engine().FindObjectOfType<vd::CameraScript>()->targetPosition.z, end);
    Settle();
    inWorld(dx > 0 ? "dragged towards the spawner" : "dragged towards the house");
    if (dx > 0) {  // the approach: an animal at the spawner is in view
      auto& first = Animal("Wolf", f.spawner.position.z);
      Frames(1);
      const Box b = Outline(Draw(), first);
      ASSERT_FALSE(b.empty());
      EXPECT_GE(b.x0, 0);
      EXPECT_GE(b.y0, 0);
      EXPECT_LE(b.y1, 720);
      engine().Destroy(first);
    }
  }
}

}  // namespace

namespace {

// Every unit's bar, enemy and soldier, at full, half and a tenth of its health: over the model
// and drawn after it, at least 6 pixels tall at 1280x720 inside a dark outline, green, yellow
// and red; a boss's bar also along the top of the screen with its name while it lives.
TEST_F(BattleCameraTest, HealthBarsStandOverTheirUnitsOutlinedAndColouredByHealth) {
  Start(1280, 720, 11);
  rt::Engine& e = engine();
  auto* spawner = e.FindObjectOfType<vd::EnemySpawner>(true);
  ASSERT_NE(spawner, nullptr);
  vd::GameStats::Get().coins = 100000;
  e.FindObjectOfType<vd::SoldierSpwaner>()->SpawnSwordman();
  Frames(300);  // the soldier walks to its slot
  const struct {
    float health;
    const char* colour;
  } levels[] = {{1, "green"}, {0.5f, "yellow"}, {0.1f, "red"}};
  auto colourOf = [](rt::Color c) {
    if (c.g > 1.6f * c.r && c.g > 1.6f * c.b) return "green";
    if (c.r > 0.8f && c.g > 0.65f && c.b < 0.35f) return "yellow";
    if (c.r > 2.5f * c.g && c.r > 2.5f * c.b) return "red";
    return "other";
  };
  const float z = (FirstReach() + field().defeatLine.position.z) / 2;
  for (const auto& l : levels) {
    SCOPED_TRACE(l.colour);
    std::vector<rt::SceneObject*> units;
    for (size_t k : {size_t{0}, size_t{1}, size_t{8}}) {  // a wolf, a boss, an elephant
      rt::SceneObject& a = e.Instantiate(spawner->*vd::EnemySpawner::kTemplates[k],
                                         {field().spawner.position.x, 0, z});
      units.push_back(&a);
    }
    Frames(1);
    for (size_t i = 0; i < units.size(); ++i) {
      auto* enemy = units[i]->GetComponent<vd::Enemy>();
      enemy->speed = 0;
      units[i]->localPosition = {field().spawner.position.x, 0, z - 16.0f * static_cast<float>(i)};
      enemy->ApplyDamage(static_cast<int>(std::round(enemy->health * (1 - l.health))));
    }
    auto* soldier = e.FindObjectOfType<vd::Soldier>();
    ASSERT_NE(soldier, nullptr);
    soldier->healthImage->fillAmount = l.health;  // as its hits leave it
    units.push_back(&soldier->gameObject());
    Frames(1);
    const auto list = Draw();
    for (const rt::SceneObject* u : units) {
      SCOPED_TRACE(u->name);
      const rt::SceneObject* bar = u->FindChild("HealthBar");
      ASSERT_NE(bar, nullptr);
      const rt::SceneObject* fill = bar->FindChild("Fill");
      size_t lastBody = 0, firstBar = list.commands.size();
      const fe::Command *back = nullptr, *inner = nullptr;
      for (size_t i = 0; i < list.commands.size(); ++i) {
        const fe::Command& c = list.commands[i];
        if (c.source == u) lastBody = i;
        if (c.source == bar && !back) back = &c, firstBar = std::min(firstBar, i);
        if (c.source == fill && !inner) inner = &c, firstBar = std::min(firstBar, i);
      }
      ASSERT_TRUE(back && inner);
      EXPECT_GT(firstBar, lastBody) << "a body is drawn over its bar";
      auto box = [&](const fe::Command& c) {
        Box b;
        for (uint32_t i = 0; i < c.count; ++i) {
          const fe::Vertex& v = list.vertices[c.first + i];
          b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
          b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
        }
        return b;
      };
      const Box outer = box(*back), health = box(*inner), body = Outline(list, *u);
      EXPECT_GE(health.height(), 6);
      EXPECT_GE(outer.height(), health.height() + 2) << "no outline above and below";
      EXPECT_LE(outer.x0, health.x0 - 1) << "no outline on the left";
      EXPECT_LE(outer.y1, body.y0) << "the bar reaches into the model";
      EXPECT_LT(back->color.r + back->color.g + back->color.b, 0.3f) << "the outline is not dark";
      EXPECT_STREQ(colourOf(inner->color), l.colour);
    }
    // The boss's bar at the top of the screen, named, in its colour.
    const rt::Look* bossLook = rt::Look::Of(units[1]);
    ASSERT_TRUE(bossLook && !bossLook->title.empty());
    EXPECT_TRUE(rt::Look::Of(units[0])->title.empty()) << "a wolf is no boss";
    const fe::Command* name = nullptr;
    std::vector<const fe::Command*> top;  // the outline, then the health in it
    for (const fe::Command& c : list.commands) {
      if (c.kind == fe::CommandKind::Text && c.text == bossLook->title) name = &c;
      if (c.source == units[1]->FindChild("HealthBar") && c.kind == fe::CommandKind::Rect &&
          c.rect.y < 720 * 0.3f)
        top.push_back(&c);
    }
    ASSERT_NE(name, nullptr) << "no boss name at the top";
    EXPECT_LT(name->rect.y + name->rect.height, 720 * 0.3f);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_GE(top[1]->rect.height, 6);
    EXPECT_LT(top[0]->color.r + top[0]->color.g + top[0]->color.b, 0.3f);
    EXPECT_STREQ(colourOf(top[1]->color), l.colour);
    EXPECT_NEAR(top[1]->rect.width, (top[0]->rect.width - 2) * l.health, 1.5f);
    for (size_t i = 0; i < 3; ++i)
      units[i]->GetComponent<vd::Enemy>()->ApplyDamage(1'000'000);
    Frames(1);
    for (const fe::Command& c : Draw().commands)
      EXPECT_FALSE(c.kind == fe::CommandKind::Text && c.text == bossLook->title)
          << "a dead boss keeps its bar at the top";
    Frames(120);
  }
}

}  // namespace

namespace {

// Every HUD control on the screen now, by name: the controls that come and go (the video
// button, the dragon's offer or its fire control) shown as they are when they come.
std::vector<std::pair<std::string, rt::Rect>> HudControls(rt::Engine& e) {
  if (rt::SceneObject* video = e.FindIncludingInactive("WatchVideo")) video->SetActive(true);
  std::vector<std::pair<std::string, rt::Rect>> controls;
  for (rt::Graphic* g : e.events().VisibleGraphics()) {
    const rt::SceneObject& o = g->gameObject();
    if (!o.GetComponent<rt::Button>() || !dynamic_cast<rt::Image*>(g)) continue;
    controls.emplace_back(o.name, o.GetComponent<rt::RectTransform>()->ScreenRect());
  }
  return controls;
}

bool Overlap(const Box& b, rt::Rect r) {
  return b.x0 < r.x + r.width && r.x < b.x1 && b.y0 < r.y + r.height && r.y < b.y1;
}

std::string Describe(const Box& b) {
  std::ostringstream s;
  s << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
  return s.str();
}

std::string Where(int width, int height, bool freed) {
  std::ostringstream s;
  s << width << "x" << height << (freed ? ", the dragon freed" : ", the dragon caged");
  return s.str();
}

// At the start of a battle the lane's end stands whole on the screen and clear of the HUD: the
// fence, the tower and the dragon's cage in view and under no control, the house beyond the
// fence at least at the screen's edge; with the dragon still to free (its offer on the HUD)
// and freed (its fire control), the video button shown; on the window's shapes and a phone's.
TEST_F(BattleCameraTest, TheFenceTheTowerAndTheCageStandInViewAndClearOfTheHud) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    for (const bool freed : {false, true}) {
      const std::string where = Where(width, height, freed);
      Start(width, height, 11);
      game->prefs().SetInt("DragonP", freed ? 1 : 0);
      game->StartLevel(11);
      Frames(3);
      ASSERT_NE(engine().Find(freed ? "Shoot" : "DragonOffer"), nullptr) << where;
      const auto controls = HudControls(engine());
      Settle();  // the camera where it rests, not only where it starts
      const auto list = Draw();
      const float w = static_cast<float>(width), h = static_cast<float>(height);
      for (const char* name : {"DefeatTrigger", "Tower", "DragonCage"}) {
        const rt::SceneObject* o = engine().Find(name);
        ASSERT_NE(o, nullptr) << name;
        const Box b = Outline(list, *o);
        ASSERT_FALSE(b.empty()) << where << ": no " << name << " drawn";
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h + 1)
            << where << ": the " << name << " " << Describe(b) << " runs off the screen";
        for (const auto& [control, r] : controls)
          EXPECT_FALSE(Overlap(b, r)) << where << ": " << control << " lies over the " << name;
      }
      const Box house = Outline(list, *engine().Find("House"));
      ASSERT_FALSE(house.empty()) << where << ": the house is off the screen";
      EXPECT_LT(house.x0, w - 8) << where << ": the house only touches the screen";
    }
  }
}

// Where the animals come on: from the spawner along the lane to where the defenders first
// reach them, and over the first 30 metres the screen shows, no control lies over an animal,
// at every screen shape.
TEST_F(BattleCameraTest, NoControlCoversTheLanesEntranceOrItsNearStretch) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    for (const bool freed : {false, true}) {
      const std::string where = Where(width, height, freed);
      Start(width, height, 11);
      game->prefs().SetInt("DragonP", freed ? 1 : 0);
      game->StartLevel(11);
      Frames(3);
      const auto controls = HudControls(engine());
      const float from = field().spawner.position.z, reach = FirstReach();
      std::vector<rt::SceneObject*> animals;
      for (float z = from; z <= field().defeatLine.position.z; z += 2)
        animals.push_back(&Animal("Elephant", z));  // the biggest runner
      Frames(1);
      const auto list = Draw();
      int shown = 0;
      float firstShown = -1;
      for (const rt::SceneObject* a : animals) {
        const Box b = Outline(list, *a);
        if (b.empty() || b.x1 <= 0) continue;  // not yet on the screen
        const float z = a->position().z;
        if (firstShown < 0) firstShown = z;
        if (z > reach && z > firstShown + 30) break;
        ++shown;
        for (const auto& [control, r] : controls)
          EXPECT_FALSE(Overlap(b, r)) << where << ": " << control << " covers an animal at z "
                                      << a->position().z << " " << Describe(b);
      }
      EXPECT_GT(shown, 0) << where << ": the lane's entrance is nowhere on the screen";
      for (rt::SceneObject* a : animals)
        engine().Destroy(*a);
      Frames(1);
    }
  }
}

}  // namespace

namespace {

// No two of the HUD's controls, counters and labels lie over one another, on the window's
// shapes and a phone's, with the dragon to free (its offer) and freed (its fire control) and
// the video button shown.
TEST_F(BattleCameraTest, TheHudsPiecesStandApartOnEveryScreen) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    for (const bool freed : {false, true}) {
      const std::string where = Where(width, height, freed);
      Start(width, height, 11);
      game->prefs().SetInt("DragonP", freed ? 1 : 0);
      game->StartLevel(11);
      Frames(120);  // the next wave's preview is up
      auto pieces = HudControls(engine());
      for (const char* name : {"CoinsLabel", "EnergyLabel", "WaveLabel", "LevelLabel",
                               "TowerReload", "TowerReloadLabel", "WavePreview/Backing"}) {
        const rt::SceneObject* o = engine().Find(name);
        ASSERT_NE(o, nullptr) << where << ": no " << name;
        pieces.emplace_back(name, o->GetComponent<rt::RectTransform>()->ScreenRect());
      }
      for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
          const rt::Rect a = pieces[i].second, b = pieces[j].second;
          EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                       b.y < a.y + a.height)
              << where << ": " << pieces[i].first << " overlaps " << pieces[j].first;
        }
    }
  }
}

}  // namespace
