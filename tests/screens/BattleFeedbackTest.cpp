// The battle's feedback as the battle raises it: a warning and its sound once per animal that
// comes near the fence, however long it stays, in every battle; a kill's energy and a worker's
// coins on their way to their counters; a purchase's ring and price rise; a refused press's
// shake; and how the screen shows each, the controls' ones while the clock stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Headless.h"
#include "app/Report.h"
#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SoldierSpwaner.h"
#include "battle/Worker.h"
#include "frontend/CueDrawer.h"
#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "platform/Audio.h"
#include "platform/Cues.h"
#include "platform/Log.h"
#include "screens/StatsUIController.h"
#include "support/GameStart.h"

namespace {

using rt::Cue;
using vd::BattleState;
using vd::GameStats;

class BattleFeedbackTest : public vdtest::GameTest {
 protected:
  // A battle with its wave driver stopped: the only animals are the test's.
  void Start(int level = 3, int width = 1280, int height = 720, int tutorial = 4) {
    vd::GameOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    if (!game) game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    engine().SetAudio(&audio);
    game->prefs().SetInt("tutorial", tutorial);
    game->StartLevel(level);
    Frames(2);
    spawner = engine().FindObjectOfType<vd::EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    if (tutorial >= 4) spawner->SetEnabled(false);
  }
  ~BattleFeedbackTest() override { game.reset(); }

  const vd::FeedbackContent& Content() const { return game->content().feedback; }
  float Fence() { return BattleState::Of(engine()).fenceZ; }
  // A wolf of the battle's own template, standing still where it is put.
  vd::Enemy& Wolf(float z) {
    rt::SceneObject& o = engine().Instantiate(spawner->wolf, {85, 0, z});
    Frames(1);
    auto* enemy = o.GetComponent<vd::Enemy>();
    enemy->speed = 0;
    o.localPosition = {85, 0, z};
    return *enemy;
  }
  long Played(const std::string& clip) const {
    return std::count(audio.played.begin(), audio.played.end(), clip);
  }
  const rt::CueBoard& Board() { return *engine().FindObjectOfType<rt::CueBoard>(); }
  std::vector<Cue> Cues(Cue::Kind kind) {
    std::vector<Cue> out;
    for (const Cue& c : Board().cues())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  fe::DrawList Draw() {
    fe::DrawList list;
    drawer.Build(engine(), list);
    return list;
  }
  // The screen's red edge: the corners of the interface's polygons that belong to nothing, in
  // the warning's red.
  static int EdgeBands(const fe::DrawList& list) {
    int n = 0;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Polygon && c.layer == fe::Layer::Ui && !c.source &&
          std::abs(c.color.r - fe::kWarningRed.r) < 0.01f &&
          std::abs(c.color.g - fe::kWarningRed.g) < 0.01f)
        ++n;
    return n;
  }
  // The arrows pointing at `animal`: interface shapes drawn for it.
  static std::vector<fe::Vertex> Arrow(const fe::DrawList& list, const rt::SceneObject& animal) {
    std::vector<fe::Vertex> corners;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Polygon && c.layer == fe::Layer::Ui && c.source == &animal)
        for (uint32_t i = 0; i < c.count; ++i)
          corners.push_back(list.vertices[c.first + i]);
    return corners;
  }
  static const fe::Command* TextOf(const fe::DrawList& list, const rt::SceneObject* o) {
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text && c.source == o) return &c;
    return nullptr;
  }
  static std::vector<const fe::Command*> Texts(const fe::DrawList& list, const std::string& text) {
    std::vector<const fe::Command*> out;
    for (const fe::Command& c : list.commands)
      if (c.kind == fe::CommandKind::Text && c.text == text) out.push_back(&c);
    return out;
  }

  // The count a counter shows in the picture.
  std::string Shown(const char* counter) {
    const fe::DrawList list = Draw();
    const fe::Command* c = TextOf(list, engine().Find(counter));
    return c ? c->text : "(not drawn)";
  }
  static std::string Count(int n) { return std::to_string(n); }
  // The purse as the battle has it, written to the HUD's labels as every change of it is.
  static void Purse(int coins, int energy) {
    GameStats::Get().coins = coins;
    GameStats::Get().energy = energy;
    vd::StatsUIController::UpdateUI();
  }
  // Kills a wolf standing at `z`; returns what it pays. `energy`: what it carries, when given.
  int Kill(float z = 100, int energy = 0) {
    vd::Enemy& wolf = Wolf(z);
    if (energy > 0) wolf.energy = energy;
    const int payout = wolf.energy - 1;  // the killing hit costs one too
    wolf.ApplyDamage(1 << 20);
    return payout;
  }
  int FlightFrames() const { return static_cast<int>(std::ceil(Content().flight.seconds * 60)); }
  // The ink of a text drawn, as the backend fits it into its box.
  static rt::Rect Ink(const fe::Command& c) {
    return fe::InkRect(c.text, c.rect, fe::FitFontSize(c.text, c.rect, c.fontSize), c.align);
  }
  static bool Overlap(rt::Rect a, rt::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  }
  // Where in the picture's list the first shape of `o` (or of anything under it) is; -1: none.
  static long FirstOf(const fe::DrawList& list, const rt::SceneObject* o) {
    for (size_t i = 0; i < list.commands.size(); ++i)
      for (const rt::SceneObject* s = list.commands[i].source; s; s = s->parent())
        if (s == o) return static_cast<long>(i);
    return -1;
  }
  static long IndexOf(const fe::DrawList& list, const fe::Command* c) {
    return c ? static_cast<long>(c - list.commands.data()) : -1;
  }

  rt::LogRecorder quiet;
  rt::AudioRecorder audio;
  fe::SceneDrawer drawer;
  vd::EnemySpawner* spawner = nullptr;
};

// Two animals, two warnings; one animal, one, however many frames it stands there; and the
// next battle counts afresh.
TEST_F(BattleFeedbackTest, TheWarningSoundsOncePerAnimalInEveryBattle) {
  Start();
  const std::string& sound = Content().warning.sound;
  ASSERT_EQ(sound, "fence_warning") << "as content/feedback.json has it";
  vd::Enemy& first = Wolf(Fence() - 60);
  Frames(30);
  EXPECT_EQ(Played(sound), 0) << "far from the fence";
  first.gameObject().localPosition.z = Fence() - 10;
  Frames(120);
  EXPECT_EQ(Played(sound), 1);
  ASSERT_EQ(Cues(Cue::Kind::Warning).size(), 1u);
  EXPECT_EQ(Cues(Cue::Kind::Warning)[0].subject.get(), &first.gameObject());
  vd::Enemy& second = Wolf(Fence() - 5);
  Frames(300);
  EXPECT_EQ(Played(sound), 2);
  EXPECT_EQ(Cues(Cue::Kind::Warning).size(), 2u);
  EXPECT_EQ(Cues(Cue::Kind::Warning)[1].subject.get(), &second.gameObject());

  // The next battle: a fresh board, one animal, one warning.
  Start();
  EXPECT_TRUE(Cues(Cue::Kind::Warning).empty());
  Wolf(Fence() - 10);
  Frames(600);
  EXPECT_EQ(Played(sound), 3);
  EXPECT_EQ(Cues(Cue::Kind::Warning).size(), 1u);
}

// Each cue comes from its event, with what the screen needs to show it, and its sound.
TEST_F(BattleFeedbackTest, KillsDeliveriesAndPurchasesAreCuedByTheirEvents) {
  Start();
  const vd::FeedbackContent& c = Content();
  vd::Enemy& wolf = Wolf(60);
  const int payout = wolf.energy - 1;  // the killing hit costs one too
  wolf.ApplyDamage(1 << 20);
  ASSERT_EQ(Cues(Cue::Kind::Energy).size(), 1u);
  const Cue kill = Cues(Cue::Kind::Energy)[0];
  EXPECT_EQ(kill.amount, payout);
  EXPECT_EQ(kill.counter.get(), engine().Find("EnergyLabel"));
  EXPECT_NEAR(kill.at.z, 60, 0.01f);
  EXPECT_EQ(Played(c.flight.energySound), 1);

  GameStats::Get().coins = 5000;
  engine().FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
  Frames(1);
  auto* worker = engine().FindObjectOfType<vd::Worker>();
  ASSERT_NE(worker, nullptr);
  EXPECT_TRUE(Cues(Cue::Kind::PriceRise).empty()) << "a worker's price stays";
  BattleState::Of(engine()).events.workerPaid.Emit(*worker, 7);
  ASSERT_EQ(Cues(Cue::Kind::Coins).size(), 1u);
  EXPECT_EQ(Cues(Cue::Kind::Coins)[0].amount, 7);
  EXPECT_EQ(Cues(Cue::Kind::Coins)[0].counter.get(), engine().Find("CoinsLabel"));
  EXPECT_EQ(Played(c.flight.coinSound), 1);

  Press("SpawnArcher");
  const auto bought = Cues(Cue::Kind::Bought);
  ASSERT_EQ(bought.size(), 2u) << "the worker and the archer";
  ASSERT_TRUE(bought[0].subject);
  EXPECT_NE(bought[0].subject->GetComponent<vd::Worker>(), nullptr) << "the ring goes with it";
  ASSERT_TRUE(bought[1].subject);
  EXPECT_NE(bought[1].subject->GetComponent<vd::Soldier>(), nullptr);
  const auto rises = Cues(Cue::Kind::PriceRise);
  ASSERT_EQ(rises.size(), 1u);
  EXPECT_EQ(rises[0].amount, game->content().soldiers.priceStep);
  EXPECT_EQ(rises[0].amount, 5) << "as content/soldiers.json has it";
  EXPECT_EQ(rises[0].subject.get(), engine().Find("SpawnArcher"));
  EXPECT_EQ(Played(c.purchase.sound), 2);

  // A press the purse cannot pay: the shop opens and the clock stops, the price shakes.
  GameStats::Get().coins = 0;
  Press("SpawnRifleman");
  EXPECT_EQ(engine().timeScale(), 0);
  ASSERT_EQ(Cues(Cue::Kind::Refused).size(), 1u);
  EXPECT_EQ(Cues(Cue::Kind::Refused)[0].subject.get(), engine().Find("SpawnRifleman"));
  EXPECT_EQ(Played(c.refusal.sound), 1);
  EXPECT_EQ(Cues(Cue::Kind::Bought).size(), 2u) << "nothing bought";

  // The workers' upgrades the energy cannot pay: the one pressed shakes.
  Press("Shop/Close");
  Press("ShowWorkerPanel");
  GameStats::Get().energy = 0;
  Press("UpgrdDigCoins");  // the shop opens, and the workers' panel goes
  ASSERT_EQ(Cues(Cue::Kind::Refused).size(), 2u);
  ASSERT_TRUE(Cues(Cue::Kind::Refused)[1].subject);
  EXPECT_EQ(Cues(Cue::Kind::Refused)[1].subject->name, "UpgrdDigCoins");
  EXPECT_EQ(Played(c.refusal.sound), 2);
}

// The red edge pulses while an animal the battle warned of lives, the arrow points at it once it
// is out of view, and neither shows over a panel that stopped the clock.
TEST_F(BattleFeedbackTest, TheWarningShowsAtTheEdgeAndPointsAtAnAnimalOutOfView) {
  Start();
  vd::Enemy& wolf = Wolf(60);
  Frames(2);
  EXPECT_EQ(EdgeBands(Draw()), 0) << "no animal near the fence";
  wolf.gameObject().localPosition.z = Fence() - 10;
  Frames(2);
  fe::DrawList near = Draw();
  EXPECT_GE(EdgeBands(near), 4) << "the four edges of the screen";
  EXPECT_TRUE(Arrow(near, wolf.gameObject()).empty()) << "in view: no arrow";

  // Out of view to the right of the camera: the arrow sits at the right edge, on the screen.
  {  // far off along the camera's right, whichever way it looks
    const rt::SceneObject& eye = engine().mainCamera()->gameObject();
    const rt::Vec3 right = eye.rotation() * rt::Vec3::Right();
    wolf.gameObject().localPosition = eye.position() + rt::Vec3{right.x, 0, right.z} * 400;
    wolf.gameObject().localPosition.y = 0;
  }
  Frames(1);
  const fe::DrawList away = Draw();
  const std::vector<fe::Vertex> arrow = Arrow(away, wolf.gameObject());
  ASSERT_FALSE(arrow.empty());
  for (const fe::Vertex& v : arrow) {
    EXPECT_GE(v.x, 0);
    EXPECT_LE(v.x, 1280);
    EXPECT_GE(v.y, 0);
    EXPECT_LE(v.y, 720);
  }
  const auto [lo, hi] =
      std::minmax_element(arrow.begin(), arrow.end(), [](auto& a, auto& b) { return a.x < b.x; });
  EXPECT_GT(lo->x, 1280 * 0.75f) << "at the right edge";
  EXPECT_GT(hi->x - lo->x, 10) << "big enough to see";
  // Clear of every control: the one there ("Workers") is not covered.
  const auto [top, bottom] =
      std::minmax_element(arrow.begin(), arrow.end(), [](auto& a, auto& b) { return a.y < b.y; });
  const rt::Rect drawn{lo->x, top->y, hi->x - lo->x, bottom->y - top->y};
  for (const rt::Graphic* g : engine().events().VisibleGraphics())
    if (g->gameObject().GetComponent<rt::Button>()) {
      const rt::Rect r = g->gameObject().GetComponent<rt::RectTransform>()->ScreenRect();
      EXPECT_FALSE(drawn.x < r.x + r.width && r.x < drawn.x + drawn.width &&
                   drawn.y < r.y + r.height && r.y < drawn.y + drawn.height)
          << g->gameObject().name;
    }

  // A panel over the battle: the clock stops and the warning gives way to it.
  Press("ShowUI.5");
  ASSERT_EQ(engine().timeScale(), 0);
  EXPECT_EQ(EdgeBands(Draw()), 0);
  EXPECT_TRUE(Arrow(Draw(), wolf.gameObject()).empty());
  Press("Resume");
  EXPECT_GE(EdgeBands(Draw()), 4);

  // Once the animal is dead the warning is over.
  wolf.ApplyDamage(1 << 20);
  Frames(2);
  EXPECT_EQ(EdgeBands(Draw()), 0);

  // The next battle, drawn by the same drawer (its first picture after the warning came): its
  // board counts from the start again.
  Start();
  Wolf(Fence() - 10);
  Frames(2);
  EXPECT_GE(EdgeBands(Draw()), 4) << "the next battle's warning shows";
}

// A kill's number flies from the field to the energy counter, which swells as it lands.
TEST_F(BattleFeedbackTest, AKillsEnergyFliesToItsCounterWhichSwells) {
  Start();
  vd::Enemy& wolf = Wolf(100);
  const int payout = wolf.energy - 1;
  Frames(1);
  const fe::DrawList before = Draw();
  const rt::SceneObject* counter = engine().Find("EnergyLabel");
  const fe::Command* resting = TextOf(before, counter);
  ASSERT_NE(resting, nullptr);
  const float restingSize = resting->fontSize;
  const rt::Color restingColor = resting->color;
  const rt::Rect target = counter->GetComponent<rt::RectTransform>()->ScreenRect();
  wolf.ApplyDamage(1 << 20);
  auto distance = [&](const fe::DrawList& list) {
    const auto flying = Texts(list, "+" + std::to_string(payout));
    EXPECT_EQ(flying.size(), 1u);
    if (flying.empty()) return -1.0f;
    const rt::Vec2 at = flying[0]->rect.center();
    return std::hypot(at.x - target.x, at.y - (target.y + target.height / 2));
  };
  const float seconds = Content().flight.seconds;
  Frames(3);
  const float early = distance(Draw());
  Frames(static_cast<int>(seconds * 60) - 8);
  const float late = distance(Draw());
  EXPECT_GT(early, 200);
  EXPECT_LT(late, early / 4) << "on its way in";
  Frames(8 + static_cast<int>(Content().flight.pulseSeconds * 30));
  const fe::DrawList landed = Draw();
  EXPECT_TRUE(Texts(landed, "+" + std::to_string(payout)).empty()) << "landed";
  EXPECT_GT(TextOf(landed, counter)->fontSize, restingSize * 1.1f) << "the counter swells";
  EXPECT_LT(TextOf(landed, counter)->color.r, restingColor.r - 0.1f) << "in the energy's blue";
  Frames(static_cast<int>(Content().flight.pulseSeconds * 60));
  EXPECT_FLOAT_EQ(TextOf(Draw(), counter)->fontSize, restingSize);
}

// A count swells on its own backing: four-digit purses, both counters, at every screen size,
// all through the swell, the count's ink stays on the dark plate behind it.
TEST_F(BattleFeedbackTest, ACountSwellsOnItsBacking) {
  for (const auto& [w, h] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.reset();
    Start(3, w, h);
    Purse(1050, 2990);
    engine().FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
    Frames(1);
    GameStats::AddCoins(20);
    BattleState::Of(engine()).events.workerPaid.Emit(*engine().FindObjectOfType<vd::Worker>(), 20);
    Kill(100, 40);
    Frames(FlightFrames());
    int swollen = 0;
    for (int frame = 0; frame < static_cast<int>(Content().flight.pulseSeconds * 60); ++frame) {
      Frames(1);
      const fe::DrawList list = Draw();
      for (const char* name : {"CoinsLabel", "EnergyLabel"}) {
        const rt::SceneObject* counter = engine().Find(name);
        const fe::Command* count = TextOf(list, counter);
        ASSERT_NE(count, nullptr);
        const fe::Command* backing = nullptr;
        for (const fe::Command& c : list.commands)
          if (c.source == counter && c.kind == fe::CommandKind::RoundedRect) backing = &c;
        ASSERT_NE(backing, nullptr) << name << " stands on a backing";
        const rt::Rect ink = Ink(*count), back = backing->rect;
        if (count->text.size() >= 4 && ink.height > 0) ++swollen;
        EXPECT_GE(ink.x, back.x) << name << " " << count->text << " at frame " << frame;
        EXPECT_LE(ink.x + ink.width, back.x + back.width) << name << " at frame " << frame;
        EXPECT_GE(ink.y, back.y) << name << " at frame " << frame;
        EXPECT_LE(ink.y + ink.height, back.y + back.height) << name << " at frame " << frame;
      }
    }
    EXPECT_GT(swollen, 0);
  }
}

// The controls' feedback runs on the interface's clock: the shake of a refused price goes on
// while the shop it opened stops the battle's clock, and then rests; a price's rise shows once
// over its control, the latest only.
TEST_F(BattleFeedbackTest, ControlsShakeAndRiseWhileTheClockStandsStill) {
  Start();
  const rt::SceneObject* control = engine().Find("SpawnRifleman");
  const rt::SceneObject* price = rt::Look::Of(control)->priceLabel.get();
  ASSERT_NE(price, nullptr);
  const float restingX = TextOf(Draw(), price)->rect.x;
  GameStats::Get().coins = 0;
  Press("SpawnRifleman");
  ASSERT_EQ(engine().timeScale(), 0) << "the shop stops the clock";
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    xs.push_back(TextOf(Draw(), price)->rect.x);
    Frames(1);
  }
  const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  EXPECT_GT(*hi - *lo, 2) << "the price shakes though the clock stands still";
  Frames(static_cast<int>(Content().refusal.seconds * 60) + 2);
  EXPECT_FLOAT_EQ(TextOf(Draw(), price)->rect.x, restingX) << "and comes to rest";

  Press("Shop/Close");
  ASSERT_GT(engine().timeScale(), 0);
  GameStats::Get().coins = 5000;
  Press("SpawnArcher");
  Press("SpawnArcher");
  const fe::DrawList risen = Draw();
  const auto plus = Texts(risen, "+5");
  ASSERT_EQ(plus.size(), 1u) << "the latest rise only";
  const rt::Rect archer =
      engine().Find("SpawnArcher")->GetComponent<rt::RectTransform>()->ScreenRect();
  EXPECT_LT(plus[0]->rect.center().y, archer.y) << "over its control";
  EXPECT_NEAR(plus[0]->rect.center().x, archer.center().x, 1);
  Frames(static_cast<int>(Content().purchase.riseSeconds * 60) + 2);
  EXPECT_TRUE(Texts(Draw(), "+5").empty());
}

// A price's rise writes on no plate the player reads: with the new animal's card over the buy
// controls it shows on its control, in its caption's place (the price stays in sight), at every
// screen size; the card gone, it rises over the control again.
TEST_F(BattleFeedbackTest, APricesRiseKeepsOffTheCardAboveItsControl) {
  const struct {
    int w, h;
    vd::EnemyKind kind;  // met for the first time there: its card comes
  } screens[] = {{1280, 720, vd::EnemyKind::wolf},
                 {1920, 1080, vd::EnemyKind::rhino},
                 {800, 480, vd::EnemyKind::bear},
                 {844, 390, vd::EnemyKind::cheetah}};
  for (const auto& [w, h, kind] : screens) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.reset();
    Start(3, w, h);
    vd::Wave& wave = spawner->waves[static_cast<size_t>(spawner->waveIndex)];
    wave.counts = {};
    wave[kind] = 1;
    wave.totalEnemies = 1;
    spawner->SpwanEnemy();
    Frames(30);
    const rt::SceneObject* card = engine().Find("AnimalCard/Card");
    ASSERT_TRUE(card && card->activeInHierarchy());
    const rt::Rect plate = card->GetComponent<rt::RectTransform>()->ScreenRect();
    const rt::SceneObject* archer = engine().Find("SpawnArcher");
    const rt::Rect control = archer->GetComponent<rt::RectTransform>()->ScreenRect();
    ASSERT_LT(plate.x, control.x) << "the card stands over the archer's control";
    ASSERT_GT(plate.y + plate.height, control.y - control.height * 0.8f);
    const rt::SceneObject* caption = archer->FindChild("Caption");
    const rt::SceneObject* price = rt::Look::Of(archer)->priceLabel.get();
    ASSERT_TRUE(caption && price);
    Purse(5000, 0);
    Press("SpawnArcher");
    const int frames = static_cast<int>(Content().purchase.riseSeconds * 60);
    int shown = 0;
    for (int frame = 0; frame < frames; ++frame) {
      const fe::DrawList list = Draw();
      ASSERT_TRUE(TextOf(list, price) && TextOf(list, caption));
      for (const fe::Command* c : Texts(list, "+5")) {
        ++shown;
        EXPECT_FALSE(Overlap(Ink(*c), plate)) << "over the card at frame " << frame;
        EXPECT_FALSE(Overlap(Ink(*c), Ink(*TextOf(list, price)))) << "over the price";
        const rt::Rect ink = Ink(*c);
        EXPECT_GE(ink.y, control.y) << "on its control";
        EXPECT_LE(ink.y + ink.height, control.y + control.height);
        if (frame == frames / 3) {
          EXPECT_LT(TextOf(list, caption)->color.a, 0.1f) << "in the caption's place";
        }
      }
      Frames(1);
    }
    EXPECT_GT(shown, frames / 2);
    const fe::DrawList after = Draw();
    ASSERT_NE(TextOf(after, caption), nullptr);
    EXPECT_GT(TextOf(after, caption)->color.a, 0.5f) << "the caption back";

    // The card gone: the rise stands over its control.
    for (int frame = 0; frame < 3000 && card->activeInHierarchy(); ++frame)
      Frames(1);
    ASSERT_FALSE(card->activeInHierarchy());
    Press("SpawnArcher");
    Frames(10);
    const fe::DrawList again = Draw();
    const auto risen = Texts(again, "+5");
    ASSERT_EQ(risen.size(), 1u);
    EXPECT_LT(Ink(*risen[0]).y + Ink(*risen[0]).height, control.y) << "over the control";
  }
}

// The first battle says, once, how a battle is lost: on the tutorial's closing dialog, which
// grows upwards for the line so its Start control stays where the tutorial's arrow points; its
// steps and what they wait for are as before. A later battle has no such line to show.
TEST_F(BattleFeedbackTest, TheFirstBattleTellsHowABattleIsLostOnItsClosingDialog) {
  Start(1, 1280, 720, 0);
  const rt::SceneObject* dialog = engine().Find("Tutorial")->FindChild("TutorialDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->activeInHierarchy()) << "not before its step";
  for (const char* step : {"SpawnLabor", "SpawnArcher", "ShowUI.3"}) {
    EXPECT_EQ(engine().Find("Rule"), nullptr) << step;
    Press(step);
  }
  EXPECT_EQ(game->prefs().GetInt("tutorial"), 3) << "the steps as before";
  const rt::SceneObject* rule = engine().Find("Rule");
  ASSERT_NE(rule, nullptr) << "on the closing dialog";
  EXPECT_EQ(rule->GetComponent<rt::Text>()->text, Content().rule);
  EXPECT_EQ(Content().rule, "One animal at the house loses the battle!");
  const float scale = 720.0f / 1080;
  const rt::Rect box = dialog->GetComponent<rt::RectTransform>()->ScreenRect();
  const rt::Rect line = rule->GetComponent<rt::RectTransform>()->ScreenRect();
  const rt::Rect start =
      engine().Find("StepForward")->GetComponent<rt::RectTransform>()->ScreenRect();
  const auto& placed = game->content().tutorial.dialog;
  EXPECT_NEAR(box.y + box.height, 360 + (placed.y + placed.height / 2) * scale, 0.5f)
      << "the dialog's bottom, and its control, where the content put them";
  EXPECT_NEAR(start.y + start.height, box.y + box.height - 40 * scale, 0.5f);
  EXPECT_GE(line.y, box.y);
  EXPECT_LE(line.y + line.height, start.y) << "above the control";
  const rt::Rect message =
      dialog->FindChild("Message")->GetComponent<rt::RectTransform>()->ScreenRect();
  EXPECT_GE(line.y, message.y + message.height) << "under the message";

  Press("StepForward");
  EXPECT_EQ(game->prefs().GetInt("tutorial"), 4);
  EXPECT_EQ(engine().Find("Rule"), nullptr) << "said once";
  Start(1);  // the next battle, the tutorial done
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    ASSERT_EQ(engine().Find("Rule"), nullptr);
  }
}

// The HUD's counts rise as their numbers land, not before: the energy a kill pays shows once its
// number reaches the counter, two kills each on landing; what is spent shows at once; with the
// clock stopped the numbers stand and the count with them. The battle's own purse changes at
// once, as it always did.
TEST_F(BattleFeedbackTest, TheCountsRiseAsTheirNumbersLand) {
  Start();
  Purse(5000, 100);
  ASSERT_EQ(Shown("EnergyLabel"), "100");
  const int first = Kill();
  EXPECT_EQ(GameStats::Get().energy, 100 + first) << "the purse itself at once";
  EXPECT_EQ(engine().Find("EnergyLabel")->GetComponent<rt::Text>()->text, Count(100 + first));
  Frames(FlightFrames() / 2);
  EXPECT_EQ(Shown("EnergyLabel"), "100") << "mid-flight: the count before the kill";
  const int second = Kill(110);
  Frames(FlightFrames() / 2 + 2);
  EXPECT_EQ(Shown("EnergyLabel"), Count(100 + first)) << "the first landed, the second on its way";
  Frames(FlightFrames() / 2 + 2);
  EXPECT_EQ(Shown("EnergyLabel"), Count(100 + first + second)) << "both landed";

  // A worker's coins, and a purchase while they are on their way: the price comes off at once.
  Purse(500, GameStats::Get().energy);
  engine().FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
  Frames(1);
  const int paid = 500 - GameStats::Get().coins;
  ASSERT_GT(paid, 0);
  GameStats::AddCoins(40);  // as the house pays a delivery
  BattleState::Of(engine()).events.workerPaid.Emit(*engine().FindObjectOfType<vd::Worker>(), 40);
  Frames(3);
  EXPECT_EQ(Shown("CoinsLabel"), Count(500 - paid)) << "bought before: shown; delivered: not yet";
  const int before = GameStats::Get().coins;
  Press("SpawnArcher");
  const int archer = before - GameStats::Get().coins;
  ASSERT_GT(archer, 0);
  EXPECT_EQ(Shown("CoinsLabel"), Count(500 - paid - archer)) << "the spend at once";
  Frames(FlightFrames());
  EXPECT_EQ(Shown("CoinsLabel"), Count(500 - paid - archer + 40));

  // The clock stopped mid-flight (the pause panel): the number and the count stand however long;
  // the clock running again, it lands.
  const int energy = GameStats::Get().energy;
  const int third = Kill();
  Frames(5);
  Press("ShowUI.5");
  ASSERT_EQ(engine().timeScale(), 0);
  Frames(FlightFrames() * 3);
  EXPECT_EQ(Shown("EnergyLabel"), Count(energy)) << "behind the pause panel";
  Press("Resume");
  Frames(FlightFrames());
  EXPECT_EQ(Shown("EnergyLabel"), Count(energy + third));
}

// The battle's end shows the purse it ends with, whatever is still on its way; the next battle's
// counts lag only by its own numbers.
TEST_F(BattleFeedbackTest, TheBattlesEndShowsTheTrueCountsAndTheNextBattleStartsClean) {
  Start();
  Purse(300, 50);
  const int early = Kill();
  Frames(3);
  fe::CueDrawer cues;  // what the counters would show, drawn or not
  cues.Prepare(engine());
  const rt::SceneObject* energy = engine().Find("EnergyLabel");
  ASSERT_NE(cues.ShownText(energy), nullptr);
  EXPECT_EQ(*cues.ShownText(energy), "50");
  GameStats::Get().enemiesToKill = 1;
  const int last = Kill(120);  // the last animal: the victory panel
  Frames(2);
  ASSERT_EQ(vd::CurrentScreen(engine()), "Victory");
  cues.Prepare(engine());
  EXPECT_EQ(cues.ShownText(energy), nullptr) << "the counter shows its own count";
  EXPECT_EQ(energy->GetComponent<rt::Text>()->text, Count(50 + early + last));
  EXPECT_TRUE(Texts(Draw(), "+" + Count(last)).empty()) << "nothing flies over the panel";

  // The next battle, from the panel's Restart, a kill in it: its own number on its way, nothing
  // of the last battle's.
  const vd::EnemySpawner* ended = spawner;
  Press("Victory/Restart");
  for (int frame = 0; frame < 600 && engine().FindObjectOfType<vd::EnemySpawner>() == ended;
       ++frame)
    Frames(1);
  Frames(2);
  spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  ASSERT_NE(spawner, nullptr);
  spawner->SetEnabled(false);
  const int energyNow = GameStats::Get().energy;
  EXPECT_EQ(Shown("EnergyLabel"), Count(energyNow));
  const int next = Kill();
  Frames(3);
  EXPECT_EQ(Shown("EnergyLabel"), Count(energyNow));
  Frames(FlightFrames());
  EXPECT_EQ(Shown("EnergyLabel"), Count(energyNow + next));
}

// A flying number lands on its counter's icon, beside the count, never over the digits, all the
// way, at every screen size; and it goes beneath a window open over the battle: the workers'
// panel (the clock runs); the Shop a refused press opens hides it (and a price's rise goes
// beneath the Shop).
TEST_F(BattleFeedbackTest, FlyingNumbersLandBesideTheirCountsAndBeneathTheWindows) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.reset();  // a game laid out for this screen
    Start(3, w, h);
    fe::SceneDrawer picture;
    auto Draw = [&picture, this] {
      fe::DrawList list;
      picture.Build(engine(), list);
      return list;
    };
    Purse(12345, 12345);
    const int payout = Kill(100, 12346);  // a wide number, as a boss pays
    vd::Worker* worker = nullptr;
    engine().FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
    Frames(1);
    worker = engine().FindObjectOfType<vd::Worker>();
    ASSERT_NE(worker, nullptr);
    BattleState::Of(engine()).events.workerPaid.Emit(*worker, 7);
    const rt::SceneObject* energyIcon = engine().Find("EnergyIcon");
    const rt::SceneObject* coinIcon = engine().Find("CoinsIcon");
    ASSERT_TRUE(energyIcon && coinIcon);
    rt::Vec2 lastEnergy{}, lastCoins{};
    for (int frame = 0; frame < FlightFrames() - 1; ++frame) {
      Frames(1);
      const fe::DrawList list = Draw();
      for (const char* counter : {"EnergyLabel", "CoinsLabel"}) {
        const fe::Command* count = TextOf(list, engine().Find(counter));
        ASSERT_NE(count, nullptr);
        for (const std::string& flying : {"+" + Count(payout), std::string("+7")})
          for (const fe::Command* c : Texts(list, flying))
            EXPECT_FALSE(Overlap(Ink(*c), Ink(*count)))
                << flying << " over the count " << count->text << " at frame " << frame;
      }
      if (auto f = Texts(list, "+" + Count(payout)); !f.empty()) lastEnergy = f[0]->rect.center();
      if (auto f = Texts(list, "+7"); !f.empty()) lastCoins = f[0]->rect.center();
    }
    for (const auto& [at, icon] :
         {std::pair{lastEnergy, energyIcon}, std::pair{lastCoins, coinIcon}}) {
      const rt::Rect r = icon->GetComponent<rt::RectTransform>()->ScreenRect();
      EXPECT_LT(std::abs(at.x - r.center().x), r.width) << icon->name << ": lands on the icon";
      EXPECT_LT(std::abs(at.y - r.center().y), r.height) << icon->name;
    }
    Frames(30);

    // The icon laid out elsewhere: the number lands where it is.
    if (w == 1280) {
      auto* icon = engine().Find("EnergyIcon")->GetComponent<rt::RectTransform>();
      icon->anchoredPosition.y += 200;
      const int moved = Kill();
      Frames(FlightFrames() - 1);
      const fe::DrawList list = Draw();
      const auto flying = Texts(list, "+" + Count(moved));
      ASSERT_EQ(flying.size(), 1u);
      const rt::Rect r = icon->ScreenRect();
      EXPECT_LT(std::abs(flying[0]->rect.center().y - r.center().y), r.height / 2);
      icon->anchoredPosition.y -= 200;
      Frames(30);
    }

    // The workers' panel open, the clock running: the number flies on beneath it.
    const int again = Kill();
    Press("ShowWorkerPanel");
    ASSERT_GT(engine().timeScale(), 0);
    const rt::SceneObject* workers = engine().Find("WorkerPanel");
    ASSERT_NE(workers, nullptr);
    {
      const fe::DrawList list = Draw();
      const auto flying = Texts(list, "+" + Count(again));
      ASSERT_EQ(flying.size(), 1u) << "still on its way";
      EXPECT_LT(IndexOf(list, flying[0]), FirstOf(list, workers)) << "beneath the panel";
    }
    // The Shop, opened by a refused press just after a purchase: the clock stops, the number
    // stands unseen, and the price's rise goes beneath the Shop.
    Press("WorkerPanel/Close");
    Press("SpawnArcher");
    const int unseen = Kill();
    Purse(0, GameStats::Get().energy);
    Press("SpawnRifleman");
    ASSERT_EQ(vd::CurrentScreen(engine()), "Shop");
    const fe::DrawList list = Draw();
    EXPECT_TRUE(Texts(list, "+" + Count(unseen)).empty()) << "no number over the Shop";
    const auto rise = Texts(list, "+5");
    ASSERT_EQ(rise.size(), 1u);
    EXPECT_LT(IndexOf(list, rise[0]), FirstOf(list, engine().Find("ShopUI"))) << "beneath the Shop";
    Press("Shop/Close");
  }
}

// A flying number finds its way round the HUD's controls, from a kill anywhere along the lane and
// from a delivery at the house, at every screen size, and still lands on its icon: it never
// draws over a control (the workers' control just under the counters, the dragon's, the buy
// controls, the top ones; where the only way into its icon passes one, it passes beneath it),
// nor over either count.
TEST_F(BattleFeedbackTest, FlyingNumbersCrossNoControlOnTheirWayToTheirIcons) {
  for (const auto& [w, h] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}, std::pair{844, 390}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.reset();
    Start(16, w, h);
    fe::SceneDrawer picture;
    Purse(300, 40);
    engine().FindObjectOfType<vd::SoldierSpwaner>()->SpawnLabor();
    Frames(1);
    vd::Worker* worker = engine().FindObjectOfType<vd::Worker>();
    ASSERT_NE(worker, nullptr);
    std::vector<const rt::SceneObject*> controls;
    for (const rt::Graphic* g : engine().events().VisibleGraphics())
      if (g->gameObject().GetComponent<rt::Button>()) controls.push_back(&g->gameObject());
    ASSERT_NE(std::find(controls.begin(), controls.end(), engine().Find("ShowWorkerPanel")),
              controls.end());
    int beneath = 0;  // frames a number passed beneath a control
    const float fence = Fence();
    const struct {
      const char* what;
      float z;  // a kill's, along the lane; none: the worker's delivery at the house
    } sources[] = {{"a kill far off", 40},
                   {"a kill midway", (40 + fence) / 2},
                   {"a kill at the fence", fence - 8},
                   {"a delivery", -1}};
    for (const auto& source : sources) {
      SCOPED_TRACE(source.what);
      std::string flying = "+7";
      const rt::SceneObject* icon = engine().Find("CoinsIcon");
      if (source.z >= 0) {
        flying = "+" + Count(Kill(source.z, 40));
        icon = engine().Find("EnergyIcon");
      } else {
        BattleState::Of(engine()).events.workerPaid.Emit(*worker, 7);
      }
      rt::Vec2 last{};
      int seen = 0;
      for (int frame = 0; frame < FlightFrames() - 1; ++frame) {
        Frames(1);
        fe::DrawList list;
        picture.Build(engine(), list);
        for (const fe::Command* c : Texts(list, flying)) {
          ++seen;
          last = c->rect.center();
          for (const rt::SceneObject* control : controls)
            if (Overlap(Ink(*c), control->GetComponent<rt::RectTransform>()->ScreenRect())) {
              ++beneath;
              EXPECT_LT(IndexOf(list, c), FirstOf(list, control))
                  << flying << " over " << control->name << " at frame " << frame;
            }
          for (const char* counter : {"EnergyLabel", "CoinsLabel"})
            EXPECT_FALSE(Overlap(Ink(*c), Ink(*TextOf(list, engine().Find(counter)))))
                << flying << " over " << counter << " at frame " << frame;
        }
      }
      EXPECT_GT(seen, FlightFrames() / 2) << "it flies";
      const rt::Rect r = icon->GetComponent<rt::RectTransform>()->ScreenRect();
      EXPECT_LT(std::abs(last.x - r.center().x), r.width) << "lands on " << icon->name;
      EXPECT_LT(std::abs(last.y - r.center().y), r.height) << icon->name;
      Frames(30);
    }
    // Round them where there is a way: of the whole flights, a few frames at most beneath one.
    EXPECT_LT(beneath, FlightFrames()) << "frames beneath a control";
  }
}

// A workers' upgrade the energy cannot pay opens the Shop, which hides the workers' panel: the
// Shop's own line that says why shakes over its dim, then rests; so does it for a soldier the
// coins cannot pay, whose price shakes beneath the Shop as well.
TEST_F(BattleFeedbackTest, ARefusedPressShakesTheShopsLineThatSaysWhy) {
  Start();
  const rt::SceneObject* line = engine().FindIncludingInactive("ShopUI")->FindChild("Message");
  ASSERT_NE(line, nullptr);
  const struct {
    const char* opens;  // the panel the control is on, if any
    const char* control;
    int coins, energy;
  } cases[] = {{"ShowWorkerPanel", "UpgrdDigCoins", 5000, 0}, {nullptr, "SpawnRifleman", 0, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    if (c.opens) Press(c.opens);
    Purse(c.coins, c.energy);
    ASSERT_TRUE(vdtest::PressControl(engine(), c.control));
    Frames(1);
    ASSERT_EQ(vd::CurrentScreen(engine()), "Shop");
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
      const fe::DrawList list = Draw();
      const fe::Command* text = TextOf(list, line);
      ASSERT_NE(text, nullptr) << "the Shop's message is drawn";
      EXPECT_GT(IndexOf(list, text), FirstOf(list, engine().Find("ShopUI"))) << "over its dim";
      xs.push_back(text->rect.x);
      Frames(1);
    }
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    EXPECT_GT(*hi - *lo, 2) << "the line shakes";
    Frames(static_cast<int>(Content().refusal.seconds * 60) + 2);
    const fe::DrawList resting = Draw();
    const float rest = TextOf(resting, line)->rect.x;
    Frames(3);
    const fe::DrawList later = Draw();
    EXPECT_FLOAT_EQ(TextOf(later, line)->rect.x, rest) << "and comes to rest";
    Press("Shop/Close");
  }
}

}  // namespace
