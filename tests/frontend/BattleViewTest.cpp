// The battle as the game builds and draws it, at the screen sizes players have: how big the
// animals stand at the default camera, what the buy controls say about the purse, and whether
// every label of every scene fits its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Headless.h"
#include "battle/BattleState.h"
#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/SoldierSpwaner.h"
#include "battle/Tower.h"
#include "battle/Worker.h"
#include "frontend/SceneDrawer.h"
#include "frontend/Shortcuts.h"
#include "frontend/TextFit.h"
#include "frontend/UiLooks.h"
#include "platform/Log.h"
#include "scenes/Looks.h"
#include "screens/CameraScript.h"
#include "screens/Tutorial.h"
#include "support/DrawnBattle.h"
#include "support/GameStart.h"
#include "support/TempDir.h"
#include "upgrades/UpgradeController.h"

namespace {

using vdtest::Box;
using vdtest::Outline;

std::string Plus(int n) {
  std::string text(1, '+');
  text += std::to_string(n);
  return text;
}

bool Overlap(rt::Rect a, rt::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class BattleViewTest : public vdtest::DrawnBattleTest {
 protected:
};

TEST_F(BattleViewTest, AWolfMidLaneReadsAtTheSmallestScreenAndABossStandsTaller) {
  Start(1280, 720);
  const auto& field = game->content().field;
  const float mid = (field.spawner.position.z + field.house.position.z) / 2;
  auto& wolf = Animal("Wolf", mid);
  auto& boss = Animal("WolfBoss", mid);
  boss.localPosition += rt::Vec3{8, 0, 0};
  Frames(1);
  const auto list = Draw();
  const Box w = Outline(list, wolf), b = Outline(list, boss);
  ASSERT_FALSE(w.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_GE(w.height(), 24) << "a wolf mid-lane is " << w.height() << " px tall at 1280x720";
  EXPECT_GT(b.height(), w.height() * 1.3f);
}

// The camera stands across the lane, close: at the start the fence and the last stretch before
// it are in view, and a drag towards the spawner brings the lane's start and its first animal
// into view (the house is off to the side: a drag the other way shows it).
TEST_F(BattleViewTest, TheFenceIsInViewAtTheStartAndTheSpawnerAfterADrag) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    Start(width, height);
    const auto& field = game->content().field;
    auto& first = Animal("Wolf", field.spawner.position.z);
    auto& last = Animal("Wolf", field.defeatLine.position.z - 1);
    auto inView = [&](const rt::SceneObject& o, const char* when) {
      const Box b = Outline(Draw(), o);
      ASSERT_FALSE(b.empty()) << o.name << " " << when;
      EXPECT_GE(b.y0, 0) << when << " at " << width << "x" << height;
      EXPECT_LE(b.y1, static_cast<float>(height)) << when << " at " << width;
      EXPECT_GE(b.x0, 0) << when;
      EXPECT_LE(b.x1, static_cast<float>(width)) << when;
    };
    Frames(1);
    inView(last, "the last before the fence, at the start");
    auto* camera = game->engine().FindObjectOfType<vd::CameraScript>();
    ASSERT_NE(camera, nullptr);
    camera->targetPosition.z = field.cameraLimits.minZ;  // as far as the drag goes
    Frames(360);
    inView(first, "the first at the spawner, dragged");
    game->engine().Destroy(first);
    game->engine().Destroy(last);
    camera->targetPosition.z = field.cameraLimits.maxZ;
    Frames(360);
    const rt::SceneObject* house = game->engine().Find("House");
    ASSERT_NE(house, nullptr);
    inView(*house, "the house, dragged the other way");
  }
}

// The field answers what happens on it: a hit flashes the unit, a death bursts and rises its
// payout in the energy colour, a delivery its coins in the coin colour, a purchase rings where
// the soldier appears, and every projectile leaves a trail. None of it touches the game.
TEST_F(BattleViewTest, KillsHitsDeliveriesPurchasesAndShotsShowOnTheField) {
  Start(1280, 720);
  rt::Engine& e = game->engine();
  auto* spawner = e.FindObjectOfType<vd::EnemySpawner>(true);
  ASSERT_NE(spawner, nullptr);
  const auto& field = game->content().field;
  auto texts = [](const fe::DrawList& list, rt::Color color) {
    std::vector<std::string> out;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text && c.layer == fe::Layer::Ui &&
          std::abs(c.color.r - color.r) < 0.01f && std::abs(c.color.b - color.b) < 0.01f)
        out.push_back(c.text);
    return out;
  };
  auto brightness = [](const fe::DrawList& list, const rt::SceneObject& o) {
    float sum = 0;
    int n = 0;
    for (const fe::Command& c : list.commands)
      if (c.source == &o && c.kind == fe::CommandKind::Polygon) {
        sum += c.color.r + c.color.g + c.color.b;
        ++n;
      }
    return n ? sum / static_cast<float>(n) : 0;
  };

  rt::SceneObject& wolf = e.Instantiate(spawner->wolf, {field.spawner.position.x, 0, 90});
  auto* enemy = wolf.GetComponent<vd::Enemy>();
  Frames(1);
  enemy->speed = 0;  // stands where it is put
  wolf.localPosition = {field.spawner.position.x, 0, 90};
  Frames(1);
  const float before = brightness(Draw(), wolf);
  enemy->ApplyDamage(1);
  Frames(1);
  EXPECT_GT(brightness(Draw(), wolf), before * 1.2f) << "a hit does not flash";
  const int payout = enemy->energy - 1;
  const int energy = vd::GameStats::Get().energy;
  enemy->ApplyDamage(1'000'000);
  Frames(1);
  EXPECT_EQ(vd::GameStats::Get().energy - energy, payout);
  const auto dying = Draw();
  EXPECT_EQ(texts(dying, fe::kEnergyColor), std::vector<std::string>{Plus(payout)});

  // A worker's delivery: the coins show when the battle says it paid them, not when the drawer
  // sees its load go.
  vd::GameStats::Get().coins = 5000;
  e.FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
  Frames(2);
  auto* worker = e.FindObjectOfType<vd::Worker>();
  ASSERT_NE(worker, nullptr);
  auto rings = [](const fe::DrawList& list) {
    int n = 0;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Polygon && c.source == nullptr && c.color.r > 0.99f &&
          c.color.g > 0.99f && std::abs(c.color.b - fe::kRingColor.b) < 0.01f && c.color.a < 1)
        ++n;
    return n;
  };
  EXPECT_GT(rings(Draw()), 0) << "no ring where the worker appears";
  worker->gold->SetActive(true);
  Draw();
  worker->gold->SetActive(false);
  Frames(1);
  EXPECT_TRUE(texts(Draw(), fe::kCoinColor).empty()) << "a load gone is no payment";
  vd::BattleState::Of(e).events.workerPaid.Emit(*worker, worker->digCoins);
  Frames(1);
  EXPECT_EQ(texts(Draw(), fe::kCoinColor), std::vector<std::string>{Plus(worker->digCoins)});

  // The worker's ring fades in its time.
  for (int i = 0; i < game->content().feedback.purchase.ringSeconds * 60 + 2; ++i) {
    Frames(1);
    Draw();
  }
  EXPECT_EQ(rings(Draw()), 0);
  e.FindObjectOfType<vd::SoldierSpwaner>()->SpawnArcher();
  Frames(1);
  EXPECT_GT(rings(Draw()), 0) << "no ring where the soldier appears";

  // Every kind of projectile trails behind it.
  for (const char* name :
       {"Arrow", "RifleBullet", "Spear", "SwordWave", "TowerBolt", "DragonFire", "EnemyShot"}) {
    auto& shot = e.CreateObject(name);
    shot.localPosition = {field.spawner.position.x, 3, 60};
    const bool hostile = std::string(name) == "EnemyShot";
    if (hostile)
      shot.AddComponent<vd::EnemyBullet>().SetEnabled(false);
    else
      shot.AddComponent<vd::Bullet>().SetEnabled(false);
    vd::ProjectileLook(shot, name, hostile);  // as the templates give it
    size_t trail = 0;
    for (int i = 0; i < 4; ++i) {
      shot.localPosition += rt::Vec3{0, 0, 2};
      Frames(1);
      const auto list = Draw();
      trail = 0;
      for (const fe::Command& c : list.commands)
        if (c.source == &shot && c.kind == fe::CommandKind::Polygon && c.color.a < 1) ++trail;
    }
    EXPECT_GE(trail, 2u) << name << " leaves no trail";
    e.Destroy(shot);
  }
}

// Each step of the first battle's tutorial reads at the smallest screen: its arrow beside the
// text, pointing from where it stands, and the closing dialog clear of the text.
TEST_F(BattleViewTest, TheTutorialsArrowAndDialogNeverCoverTheStepsText) {
  Start(1280, 720, 1, 0);
  rt::Engine& e = game->engine();
  auto* tutorial = e.FindObjectOfType<vd::Tutorial>();
  ASSERT_NE(tutorial, nullptr);
  const rt::SceneObject* arrow = e.Find("TutorialArrow");
  const rt::SceneObject* label = e.Find("TutorialText");
  ASSERT_TRUE(arrow && label);
  for (int step = 0; step <= 3; ++step) {
    ASSERT_EQ(tutorial->currentIndex, step);
    Frames(1);
    const auto list = Draw();
    rt::Rect ink{};
    for (const fe::Command& c : list.commands)
      if (c.source == label && c.kind == fe::CommandKind::Text)
        ink = fe::InkRect(c.text, c.rect, c.fontSize, c.align);
    ASSERT_GT(ink.width, 0) << "step " << step;
    const Box a = Outline(list, *arrow);
    ASSERT_FALSE(a.empty()) << "step " << step;
    EXPECT_FALSE(Overlap({a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0}, ink))
        << "the arrow covers the text of step " << step;
    // It points at what the step asks for: its head's tip (the corner across from the head's
    // widest side) is nearer the target than the arrow's middle is.
    const char* const targets[] = {"SpawnLabor", "SpawnArcher", "ShowUI.3", "StepForward"};
    const rt::SceneObject* target = e.Find(targets[step]);
    ASSERT_NE(target, nullptr) << targets[step];
    const rt::Vec2 aim = target->GetComponent<rt::RectTransform>()->ScreenRect().center();
    rt::Vec2 tip{};
    for (const fe::Command& c : list.commands)
      if (c.source == arrow && c.kind == fe::CommandKind::Polygon && c.count == 3) {
        const fe::Vertex* v = &list.vertices[c.first];
        auto length = [&](int i, int j) { return std::hypot(v[i].x - v[j].x, v[i].y - v[j].y); };
        const int across = length(0, 1) >= std::max(length(1, 2), length(0, 2))   ? 2
                           : length(1, 2) >= std::max(length(0, 1), length(0, 2)) ? 0
                                                                                  : 1;
        tip = {v[across].x, v[across].y};
      }
    const rt::Vec2 middle{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
    EXPECT_LT(std::hypot(tip.x - aim.x, tip.y - aim.y),
              std::hypot(middle.x - aim.x, middle.y - aim.y))
        << "the arrow of step " << step << " points away from " << targets[step];
    if (step == 3) {
      const rt::SceneObject* dialog = e.Find("TutorialDialog");
      ASSERT_NE(dialog, nullptr);
      EXPECT_FALSE(Overlap(dialog->GetComponent<rt::RectTransform>()->ScreenRect(), ink))
          << "the dialog covers the text of step 3";
    }
    if (step < 3) tutorial->StepForward();
  }
}

// A spending control the purse cannot pay for is dimmed and its price red; it stays pressable.
TEST_F(BattleViewTest, APriceAboveThePurseShowsRedOnADimmedControlThatStaysPressable) {
  Start(1280, 720, 11);
  rt::Engine& e = game->engine();
  for (const char* panel : {"UpgradeUI", "WorkerPanel", "DrgnUnlkPnl"})
    if (rt::SceneObject* o = e.FindIncludingInactive(panel)) o->SetActive(true);
  Frames(1);
  const struct {
    const char* control;
    const char* price;
    bool energy;
    int payable, shortBy;  // a purse that pays, one that does not
  } cases[] = {
      {"SpawnArcher", "Price", false, 90, 89},
      {"SpawnLabor", "Price", false, 100, 99},
      {"Upgrade", "InfoCost", true, 300, 299},
      {"UnlockDragon", "Message", false, 1001, 1000},  // more than the price is needed
  };
  for (const auto& c : cases) {
    rt::SceneObject* control = e.Find(c.control);
    ASSERT_NE(control, nullptr) << c.control;
    rt::SceneObject* price = control->FindChild(c.price);
    if (!price) price = control->parent()->FindChild(c.price);
    ASSERT_NE(price, nullptr) << c.control;
    struct Look {
      float face;
      rt::Color price;
    };
    auto look = [&](int purse) {
      (c.energy ? vd::GameStats::Get().energy : vd::GameStats::Get().coins) = purse;
      const auto list = Draw();
      Look l{0, {}};
      int faces = 0;
      for (const fe::Command& cmd : list.commands) {
        if (cmd.source == control && cmd.kind == fe::CommandKind::RoundedRect && ++faces == 3)
          l.face = cmd.color.r + cmd.color.g + cmd.color.b;
        if (cmd.source == price && cmd.kind == fe::CommandKind::Text) l.price = cmd.color;
      }
      return l;
    };
    const Look paid = look(c.payable), poor = look(c.shortBy);
    EXPECT_LT(poor.face, paid.face * 0.8f) << c.control << " is not dimmed when short";
    EXPECT_GT(poor.price.r, poor.price.g * 2) << c.control << "'s price is not red when short";
    EXPECT_GT(paid.price.g, 0.8f) << c.control << "'s price is red when it can be paid";
    EXPECT_TRUE(control->GetComponent<rt::Button>()->interactable) << c.control;
  }
}

// Once freed, the dragon's offer leaves the HUD; its fire control looks ready only when it is, with
// the wait as a ring; D fires it and U opens and closes the upgrade screen.
TEST_F(BattleViewTest, TheFreedDragonsControlsShowTheirStateAndAnswerTheirKeys) {
  Start(1280, 720, 11);
  rt::Engine& e = game->engine();
  Frames(2);
  const auto before = Draw();
  vd::GameStats::Get().coins = 5000;
  e.FindObjectOfType<vd::Dragoo_Unlock>()->UnlockDragon();  // as its panel's control does
  Frames(2);
  rt::SceneObject* shoot = e.Find("Shoot");
  ASSERT_NE(shoot, nullptr) << "the fire control shows once the dragon is free";
  auto texts = [&](const fe::DrawList& list) {
    std::vector<std::string> out;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text) out.push_back(c.text);
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  };
  EXPECT_TRUE(has(texts(before), "Dragon: 1000 coins"));
  struct Look {
    float face = 0;
    rt::Color ring{};
  };
  auto look = [&] {
    const auto list = Draw();
    Look l;
    int faces = 0;
    const rt::SceneObject* cooldown = shoot->FindChild("DragonCooldown");
    for (const fe::Command& c : list.commands) {
      if (c.source == shoot && c.kind == fe::CommandKind::RoundedRect && ++faces == 3)
        l.face = c.color.r + c.color.g + c.color.b;
      if (c.source == cooldown && c.kind == fe::CommandKind::Polygon) l.ring = c.color;
    }
    // The offer has left the HUD: neither its price nor its spent control is drawn.
    EXPECT_FALSE(has(texts(list), "The dragon is free!"));
    EXPECT_FALSE(has(texts(list), "Freed"));
    EXPECT_FALSE(has(texts(list), "Dragon: 1000 coins"));
    return l;
  };
  const Look cooling = look();
  EXPECT_FALSE(shoot->GetComponent<rt::Button>()->interactable);
  e.FindObjectOfType<vd::Dragon>()->dragonCD = 0;  // the wait is over
  Frames(2);
  ASSERT_TRUE(shoot->GetComponent<rt::Button>()->interactable);
  const Look ready = look();
  EXPECT_GT(ready.face, cooling.face * 1.3f);
  EXPECT_GT(ready.ring.g, 0.8f);
  EXPECT_GT(cooling.ring.r, cooling.ring.g);

  fe::KeyboardShortcuts keys;
  auto press = [&](rt::Key key) {
    keys.KeyDown(e, key, {0, 0});
    keys.KeyUp(e, key, {0, 0});
    Frames(2);
  };
  press(rt::Key::D);
  EXPECT_FALSE(e.FindObjectOfType<vd::Dragon_Move>()->idle()) << "D launches the dragon";
  press(rt::Key::U);
  EXPECT_EQ(vd::CurrentScreen(e), "Upgrade");
  press(rt::Key::U);
  EXPECT_EQ(vd::CurrentScreen(e), "Play");
}

// The upgrade screen explains itself: the chosen tabs stand out, the info says what the next
// level gives and where the last level is, and the price carries the energy icon.
TEST_F(BattleViewTest, TheUpgradeScreenShowsItsChoiceWhatALevelGivesAndTheMaximum) {
  Start(1280, 720);
  rt::Engine& e = game->engine();
  game->prefs().SetInt("Rifleman_damageLevel", 0);
  game->prefs().SetInt("Rifleman_attackSpeedLevel", 4);
  game->engine().FindIncludingInactive("UpgradeUI")->SetActive(true);
  auto* screen = e.FindObjectOfType<vd::UpgradeController>();
  ASSERT_NE(screen, nullptr);
  screen->SetDefenceType(2);
  screen->SetUpgradeType(2);
  Frames(1);
  auto drawn = [&](const fe::DrawList& list, const std::string& name) {
    std::vector<const fe::Command*> out;
    for (const fe::Command& c : list.commands)
      if (c.source && c.source->name == name) out.push_back(&c);
    return out;
  };
  auto text = [&](const fe::DrawList& list, const std::string& name) {
    for (const fe::Command* c : drawn(list, name))
      if (c->kind == fe::CommandKind::Text) return c->text;
    return std::string();
  };
  const int damage = game->content().soldiers.Kind("Rifleman").damage;
  {
    const auto list = Draw();
    // Chosen tabs wear one more shape (their ring) than the others.
    EXPECT_GT(drawn(list, "SetDefenceType.2").size(), drawn(list, "SetDefenceType.1").size());
    EXPECT_GT(drawn(list, "SetUpgradeType.2").size(), drawn(list, "SetUpgradeType.4").size());
    EXPECT_EQ(text(list, "InfoStat"),
              "Damage " + std::to_string(damage) + " → " + std::to_string(damage / 2 + damage));
    EXPECT_EQ(text(list, "InfoLevel"), "Level 0/4");
    EXPECT_EQ(text(list, "InfoCost"), "300");
    EXPECT_GT(drawn(list, "InfoCost").size(), 1u) << "the price has no energy icon";
  }
  screen->SetUpgradeType(4);
  Frames(1);
  {
    const auto list = Draw();
    EXPECT_GT(drawn(list, "SetUpgradeType.4").size(), drawn(list, "SetUpgradeType.2").size());
    EXPECT_NE(text(list, "InfoStat").find("(max)"), std::string::npos);
    EXPECT_EQ(text(list, "InfoLevel"), "Level 4/4: the maximum");
    EXPECT_TRUE(drawn(list, "InfoCost").empty()) << "a full stat shows a price";
  }
  // The dragon's health has no upgrade: the picture is the dragon's, not the rifleman's.
  screen->SetUpgradeType(1);
  screen->SetDefenceType(6);
  EXPECT_EQ(screen->image->sprite, game->content().upgrades.images[20]);
}

// Every text of every scene, its panels and dialogs shown all at once, at each screen size:
// inside its box at a legible size, and no badge over any letters it lies on.
TEST_F(BattleViewTest, EveryLabelOfEverySceneFitsItsBoxAndNoBadgeCoversText) {
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1440}}) {
    const float scale = static_cast<float>(height) / 1080;
    for (const char* scene :
         {"StartScene", "MainMenu", "LevelSelection", "PlayScene", "the first battle"}) {
      const bool first = std::string(scene) == "the first battle";
      Start(width, height, first ? 1 : 11, first ? 0 : 4);  // the first with its tutorial
      rt::Engine& e = game->engine();
      if (std::string(scene) != "PlayScene" && !first) {
        e.LoadScene(scene);
        Frames(3);
      }
      // Long numbers where the HUD shows them.
      vd::GameStats::Get().coins = 123456;
      vd::GameStats::Get().energy = 98765;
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
      // A badge covers letters drawn before it, unless an opaque panel drawn between the two
      // (not the badge's own button) already hides them there.
      const auto hidden = [&](const fe::Command* t, const fe::Command* b, const rt::Rect& at) {
        for (const fe::Command* c = t + 1; c < b; ++c)
          if ((c->kind == fe::CommandKind::Rect || c->kind == fe::CommandKind::RoundedRect) &&
              c->source != b->source && c->color.a >= 1 && c->rect.x <= at.x && c->rect.y <= at.y &&
              c->rect.x + c->rect.width >= at.x + at.width &&
              c->rect.y + c->rect.height >= at.y + at.height)
            return true;
        return false;
      };
      for (const auto& [badge, b] : badges)
        for (const auto& [ink, t] : inks)
          EXPECT_FALSE(t < b && Overlap(badge, ink) && !hidden(t, b, badge))
              << scene << " at " << width << ": the badge \"" << b->text << "\" of "
              << (b->source ? b->source->name : "the HUD") << " covers \"" << t->text << "\"";
    }
  }
}

}  // namespace
