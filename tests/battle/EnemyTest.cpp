// Enemies: placement and payout at start, the random target, running and attacking, death with
// its payout and the victory it may bring, the enemy's projectile and the defeat line.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::Enemy;
using vd::EnemySpawner;
using vd::GameStats;
using vd::Soldier;

// Counts how often a panel is shown.
class ShowCounter : public rt::Behaviour {
 public:
  // Goes up when the panel's component becomes enabled, so a panel shown twice reads 2 even if it
  // was hidden in between. The active flag alone could not tell one showing from two.
  int shown = 0;
  void OnEnable() override { ++shown; }
};

// Runs by default; the trigger "dead" leads from any state to the death.
std::shared_ptr<const rt::AnimatorController> EnemyAnimator() {
  using C = rt::AnimatorController;
  // There is no attack state, and no transition reads the bools "attack" and "run". The tests read
  // those flags straight from the animator, so only the way to the death has to work here.
  auto c = std::make_shared<C>();
  c->states = {{"run", 1, true, {}}, {"dead", 1, false, {}}};
  c->transitions = {{"", "dead", {{"dead", C::Condition::Kind::Trigger}}, -1}};
  c->defaultState = "run";
  return c;
}

class EnemyTest : public vdtest::EngineTest {
 protected:
  // Sounds go to the recorder instead of being heard, so a test can compare the exact list of
  // names played.
  EnemyTest() { engine.SetAudio(&audio); }

  // The enemy is only built here. Its first frame runs the start, which moves it from x 0 to a
  // random place across the lane, sets its payout and puts it in the spawner's list. Tests
  // therefore run a frame before they read its position or overwrite what the start sets.
  Enemy& MakeEnemy(float z = 0, int health = 50) {
    auto& o = engine.CreateObject("Wolf");
    o.tag = "Enemy";
    o.localPosition = {0, 0, z};
    o.AddComponent<rt::SphereCollider>().radius = 1;
    o.AddComponent<rt::AudioSource>();
    o.AddComponent<rt::Animator>().controller = EnemyAnimator();
    auto& e = o.AddComponent<Enemy>();
    e.health = health;
    e.attackRange = 5;
    e.attackSound = "wolf_attack";
    e.deathSound = "wolf_death";
    e.chest = engine.CreateObject("Chest", &o);
    e.bulletSpawner = engine.CreateObject("BulletSpawner", &o);
    auto& bar = engine.CreateObject("HealthBar", &o);
    e.healthImage = engine.CreateObject("Fill", &bar).AddComponent<rt::Image>();
    // With speed 0 the projectile stays where it is released, so a test decides what touches it by
    // moving the soldier.
    e.bullet = rt::Template("WolfBite", [](rt::SceneObject& root) {
      root.AddComponent<rt::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      root.AddComponent<vd::EnemyBullet>().speed = 0;
    });
    return e;
  }

  // A health of 0 gives a soldier that is present but cannot be targeted. Damage shows in
  // upgradedHealth, which the tests expect to begin at the value given here.
  Soldier& MakeSoldier(rt::Vec3 at, int health = 100) {
    auto& o = engine.CreateObject("Archer");
    o.localPosition = at;
    o.AddComponent<rt::SphereCollider>().radius = 1;
    auto& s = o.AddComponent<Soldier>();
    s.health = health;
    s.chest = engine.CreateObject("Chest", &o);
    return s;
  }

  // An enemy made before the house does not run to it later, so a test that needs the house as a
  // goal calls this before MakeEnemy.
  rt::SceneObject& MakeHouse() {
    auto& house = engine.CreateObject("House");
    house.tag = "House";
    house.localPosition = {85, 0, 152};
    return house;
  }

  // The switcher with the HUD shown and the other panels hidden, each counting its showings.
  vd::UIManager& Screens() {
    auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
    for (auto [panel, name] : {std::pair{&vd::UIManager::PlayUI, "PlayUI"},
                               {&vd::UIManager::DefeatUI, "DefeatUI"},
                               {&vd::UIManager::VictoryUI, "VictoryUI"}}) {
      auto& o = engine.CreateObject(name);
      // The panel is hidden before its counter is added, so that making it does not count as a
      // showing and a hidden panel starts at 0.
      o.SetActive(panel == &vd::UIManager::PlayUI);
      o.AddComponent<ShowCounter>();
      ui.*panel = o;
    }
    ui.activeUI = ui.PlayUI;
    return ui;
  }
  // The panel must still exist and must come from Screens; neither the handle nor the counter is
  // checked for null.
  static int Shown(const rt::Ref<rt::SceneObject>& panel) {
    return panel->GetComponent<ShowCounter>()->shown;
  }

  rt::AudioRecorder audio;
};

TEST_F(EnemyTest, StartPlacesOnWholeLanePositionsAndSetsThePayout) {
  std::vector<Enemy*> enemies;
  // Enough draws to reach all 27 places from 72 to 98. With even odds one given place is missed
  // with a chance of (26/27)^300, about 1 in 80,000, so the checks on both ends and on the count
  // are steady.
  for (int i = 0; i < 300; ++i) {
    Enemy& e = MakeEnemy(7, 50);
    e.y = 0.5f;
    enemies.push_back(&e);
  }
  Frames(1);
  std::set<float> lane;
  std::set<int> payouts;
  for (size_t i = 0; i < enemies.size(); ++i) {
    const rt::Vec3 at = enemies[i]->gameObject().position();
    lane.insert(at.x);
    EXPECT_EQ(at.x, static_cast<float>(static_cast<int>(at.x))) << "a whole number";
    EXPECT_EQ(at.y, 0.5f);
    EXPECT_EQ(at.z, 7);
    payouts.insert(enemies[i]->energy);
    EXPECT_EQ(enemies[i]->startHealth, 50);
    // The index matches only because the shared list is empty when the test begins.
    EXPECT_EQ(EnemySpawner::enemies()[i].get(), enemies[i]) << "joined in start order";
  }
  EXPECT_EQ(*lane.begin(), 72);
  EXPECT_EQ(*lane.rbegin(), 98) << "both ends of the lane are used";
  EXPECT_EQ(lane.size(), 27u);
  // The division drops the fraction: 50/6 gives 8 and 50/7 gives 7.
  EXPECT_EQ(payouts, (std::set<int>{10, 8, 7})) << "50 divided by 5, 6 and 7, each drawn";
}

// Each hit costs one point of the payout, the killing one included. From 10, one hit pays 9 and
// three pay 7. Eleven hits of 4 and one of 6 also add up to 50, but those twelve hits pay 10 - 12
// = -2.
TEST_F(EnemyTest, PayoutShrinksWithEveryHitAndMayGoNegative) {
  const struct {
    std::vector<int> hits;
    int paid;
  } cases[] = {
      {{50}, 9},
      {{20, 20, 10}, 7},
      {std::vector<int>(10, 5), 0},
      {{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6}, -2},
  };
  for (const auto& c : cases) {
    GameStats::Get().energy = 100;
    // More than one enemy is owed, so this single death cannot bring the victory into the test.
    GameStats::Get().enemiesToKill = 5;
    Enemy& e = MakeEnemy();
    Frames(1);
    // Set after the first frame, because the start draws the payout at random and would overwrite
    // an earlier value.
    e.energy = 10;  // 50 hit points that drew 5
    for (int hit : c.hits)
      e.ApplyDamage(hit);
    e.ApplyDamage(50);  // after death: ignored
    EXPECT_EQ(GameStats::Get().energy, 100 + c.paid) << c.hits.size() << " hits";
    EXPECT_EQ(prefs.GetInt("energy"), 100 + c.paid) << "stored";
    EXPECT_EQ(GameStats::Get().enemiesToKill, 4) << "counted once";
    Frames(1);
  }
}

TEST_F(EnemyTest, DeathLeavesTheListsAtOnceAndTheFieldAfterItsAnimation) {
  GameStats::Get().enemiesToKill = 5;
  Enemy& e = MakeEnemy();
  Frames(1);
  // These handles are taken while the enemy lives. They turn empty when their object is freed,
  // which is how the later checks see each part go, and the bar could not be reached through the
  // enemy once its behaviour is gone.
  rt::Ref<rt::SceneObject> body = e.gameObject();
  rt::Ref<rt::SceneObject> bar = e.healthImage->gameObject().parent();
  rt::Ref<Enemy> behaviour = e;
  // Entered by hand, as this test has no dragon. This list holds the game object, whereas the
  // spawner's list holds the behaviour, and the death has to clear both.
  vd::Dragon::emnies().emplace_back(e.gameObject());

  e.ApplyDamage(30);
  // 20 of 50 hit points are left, which is 0.4. The next hit takes the health to -10, and the bar
  // must stop at 0 rather than show -0.2.
  EXPECT_FLOAT_EQ(e.healthImage->fillAmount, 0.4f);
  e.ApplyDamage(30);
  EXPECT_EQ(e.healthImage->fillAmount, 0) << "below zero shows empty";
  EXPECT_TRUE(EnemySpawner::enemies().empty());
  EXPECT_TRUE(vd::Dragon::emnies().empty());
  EXPECT_EQ(audio.played, std::vector<std::string>{"wolf_death"});

  Frames(1);
  EXPECT_FALSE(behaviour) << "the behaviour goes at the end of the frame of death";
  EXPECT_EQ(body->GetComponent<rt::Animator>()->currentState(), "dead");
  // The result is the number of receivers. The Enemy behaviour has already gone, so something else
  // on the body must answer the animation's events.
  EXPECT_EQ(body->SendMessage("Shoot"), 1) << "a late attack event still has a receiver";
  EXPECT_EQ(body->SendMessage("ShowAd"), 1);
  EXPECT_TRUE(body->GetComponent<vd::Workaround>());
  RunFor(0.5);
  EXPECT_FALSE(bar) << "bar gone after 0.5 s";
  EXPECT_TRUE(body);
  RunFor(1.0);
  EXPECT_FALSE(body) << "body gone after 1.5 s";
}

TEST_F(EnemyTest, VictoryIsAskedWhenTheLastDeathsBehaviourGoes) {
  const struct {
    int toKill;
    bool victory;
  } cases[] = {{2, true}, {3, false}};
  for (const auto& c : cases) {
    // A victory stops the time scale at 0, so the next case has to set it running again.
    engine.SetTimeScale(1);
    vd::UIManager& ui = Screens();
    Enemy& a = MakeEnemy();
    Enemy& b = MakeEnemy();
    Frames(1);
    GameStats::Get().enemiesToKill = c.toKill;
    // Both deaths come off the count before either behaviour goes: 2 falls to 0 and brings the
    // victory, 3 falls to 1 and does not.
    a.ApplyDamage(100);  // both die in the same frame
    b.ApplyDamage(100);
    EXPECT_TRUE(ui.PlayUI->activeSelf()) << "not before the frame's end";
    Frames(1);
    EXPECT_EQ(GameStats::Get().enemiesToKill, c.toKill - 2);
    EXPECT_EQ(ui.VictoryUI->activeSelf(), c.victory) << c.toKill;
    EXPECT_EQ(ui.PlayUI->activeSelf(), !c.victory);
    EXPECT_EQ(engine.timeScale(), c.victory ? 0 : 1);
  }
}

TEST_F(EnemyTest, RunsAtItsTargetAndAttacksFromExactlyItsRange) {
  const struct {
    float distance;
    bool attacks;
  } cases[] = {{5.0f, true}, {5.01f, false}, {2.0f, true}, {40.0f, false}};
  for (const auto& c : cases) {
    Enemy& e = MakeEnemy(100);
    Frames(1);
    const rt::Vec3 start = e.gameObject().position();
    // Placed from where the start really put the enemy, with the same x, so the distance between
    // them is exactly the case's number along z.
    Soldier& s = MakeSoldier(start + rt::Vec3{0, 0, c.distance});
    Frames(1);
    ASSERT_EQ(e.target.get(), &s);
    EXPECT_EQ(e.animator->GetBool("attack"), c.attacks) << c.distance;
    EXPECT_EQ(e.animator->GetBool("run"), !c.attacks);
    EXPECT_EQ(e.gameObject().position().z > start.z, !c.attacks) << "moves only when running";
    // Both go before the next case, since a leftover soldier could be drawn as the new enemy's
    // target.
    engine.Destroy(e.gameObject());
    engine.Destroy(s.gameObject());
    Frames(1);
  }
}

// One enemy whose target comes into range and leaves it again, more than once: the animator
// follows every change, and holds between them.
TEST_F(EnemyTest, ItsAnimatorFollowsEveryChangeBetweenRunningAndAttacking) {
  Enemy& e = MakeEnemy(100);
  e.speed = 0;  // stays put: only the soldier's moves change the distance
  Frames(1);
  const rt::Vec3 at = e.gameObject().position();
  Soldier& s = MakeSoldier(at + rt::Vec3{0, 0, 40});
  // Repeated distances check that a flag holds when nothing changes, and the others check the
  // switch both ways. None equals the range of 5, so the two strict comparisons below are exact
  // opposites.
  for (const float distance : {40.0f, 40.0f, 3.0f, 3.0f, 40.0f, 3.0f, 40.0f, 40.0f}) {
    s.gameObject().SetPosition(at + rt::Vec3{0, 0, distance});
    Frames(1);
    ASSERT_EQ(e.target.get(), &s);
    EXPECT_EQ(e.animator->GetBool("attack"), distance < 5) << distance;
    EXPECT_EQ(e.animator->GetBool("run"), distance > 5) << distance;
  }
}

// It curves toward its goal: each frame turns it by the fraction damping x frame time of what
// is left (a fraction above 1 counts as 1), and it stays upright whatever the goal's height.
TEST_F(EnemyTest, TurnsByItsDampingTimesTheFrameTimeAndStaysUpright) {
  const struct {
    float damping;
    double dt;
    float degrees;
  } cases[] = {{10, 0.01, 9}, {2, 0.05, 9}, {10, 0.2, 90}};
  rt::SceneObject& house = MakeHouse();
  for (const auto& c : cases) {
    Enemy& e = MakeEnemy(100);
    e.speed = 0;
    e.rotationDamping = c.damping;
    Frames(1);
    rt::SceneObject& body = e.gameObject();
    // Reset after the start's frame, which may already have turned the body, so that the measured
    // angle comes from one frame of known length.
    body.SetRotation(rt::Quat::Identity());
    house.SetPosition(body.position() + rt::Vec3{10, 4, 0});  // square to its side, and higher
    Frames(1, c.dt);
    EXPECT_NEAR(rt::Angle(body.rotation(), rt::Quat::Identity()), c.degrees, 0.05f)
        << c.damping << " x " << c.dt;
    EXPECT_NEAR(body.forward().y, 0, 1e-5f) << "upright";
    engine.Destroy(body);
    Frames(1);
  }
}

TEST_F(EnemyTest, PicksAnySoldierAtRandomWhateverItsDistance) {
  // Every enemy starts at z 0, so picking the nearest would give this one all 40.
  Soldier& near = MakeSoldier({85, 0, 30});
  Soldier& far = MakeSoldier({85, 0, 130});
  std::vector<Enemy*> enemies;
  for (int i = 0; i < 40; ++i)
    enemies.push_back(&MakeEnemy());
  Frames(1);
  int nearCount = 0, farCount = 0;
  for (Enemy* e : enemies) {
    nearCount += e->target.get() == &near;
    farCount += e->target.get() == &far;
  }
  EXPECT_EQ(nearCount + farCount, 40);
  // Even odds give about 20 each. Five or fewer of 40 for either soldier has a chance of under 2
  // in a million, so a failure points to the choice and not to luck.
  EXPECT_GT(nearCount, 5);
  EXPECT_GT(farCount, 5);
}

TEST_F(EnemyTest, WithoutATargetableSoldierRunsOnTheHouseOrStandsStill) {
  Enemy& lonely = MakeEnemy(100);  // starts while there is no house
  Frames(1);
  const rt::Vec3 stand = lonely.gameObject().position();

  rt::SceneObject& house = MakeHouse();
  MakeSoldier({85, 0, 120}, 0);  // fallen: no health left, its behaviour not yet gone
  Enemy& e = MakeEnemy(100);
  Frames(1);
  const rt::Vec3 start = e.gameObject().position();
  // One second at the default frame of 1/60 s, in which the enemy must come more than 4 closer to
  // the house.
  Frames(60);
  EXPECT_FALSE(e.target) << "a soldier with no health left is no target";
  EXPECT_LT(rt::Distance(e.gameObject().position(), house.position()),
            rt::Distance(start, house.position()) - 4);
  EXPECT_TRUE(e.animator->GetBool("run"));
  EXPECT_EQ(lonely.gameObject().position(), stand) << "no house, no soldier: stands still";

  Soldier& fresh = MakeSoldier({85, 0, 124});
  // The fallen soldier can still be drawn and is then refused, so one frame might not be enough to
  // reach the new one.
  Frames(30);
  EXPECT_EQ(e.target.get(), &fresh) << "the next draw that hits it takes it";
}

TEST_F(EnemyTest, ShotHomesOnTheTargetsChestAndHurtsTheFirstSoldierItTouches) {
  Enemy& e = MakeEnemy(100);
  e.damage = 7;
  Frames(1);
  const rt::Vec3 at = e.gameObject().position();
  // 3 is inside the range of 5, so the enemy takes this soldier as its target and stands still. No
  // frame runs between moving the soldier away and the shot, so the target is kept.
  Soldier& s = MakeSoldier(at + rt::Vec3{0, 0, 3});
  Frames(1);
  s.gameObject().SetPosition(at + rt::Vec3{0, 0, 20});  // out of the projectile's way for now
  e.Shoot();
  auto bullets = engine.FindObjectsOfType<vd::EnemyBullet>();
  ASSERT_EQ(bullets.size(), 1u);
  vd::EnemyBullet& b = *bullets[0];
  EXPECT_EQ(b.damage, 7);
  EXPECT_EQ(b.target.get(), s.chest.get());
  EXPECT_EQ(audio.played, std::vector<std::string>{"wolf_attack"});

  // Contacts with anything but a soldier are ignored.
  Frames(2);
  // The handle is taken while the projectile exists; after the hit the reference b must not be
  // used.
  rt::Ref<rt::SceneObject> shot = b.gameObject();
  EXPECT_TRUE(shot) << "touching its own enemy does nothing";
  s.gameObject().SetPosition(b.gameObject().position());
  Frames(1);
  EXPECT_EQ(s.upgradedHealth, 93);
  EXPECT_FALSE(shot);

  // Written directly instead of through ApplyDamage, so the behaviour is still there and Shoot
  // itself has to refuse.
  e.health = 0;
  e.Shoot();
  EXPECT_TRUE(engine.FindObjectsOfType<vd::EnemyBullet>().empty())
      << "a dying enemy shoots no more";
}

TEST_F(EnemyTest, EnemyProjectileHurtsOneSoldierOnceAndLivesTenSeconds) {
  Soldier& a = MakeSoldier({10, 0, 10});
  Soldier& b = MakeSoldier({10, 0, 10.5f});
  auto& o = engine.CreateObject("WolfBite");
  o.localPosition = {10, 0, 10.2f};
  o.AddComponent<rt::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  auto& shot = o.AddComponent<vd::EnemyBullet>();
  shot.speed = 0;
  shot.damage = 10;
  Frames(1);
  // The projectile overlaps both soldiers, and either may be hit first, so the sum is checked: 200
  // - 10 = 190, where hitting both would leave 180.
  EXPECT_EQ(a.upgradedHealth + b.upgradedHealth, 190) << "two soldiers touched in one step";

  auto& stray = engine.CreateObject("WolfBite");
  // Without a collider it can touch nothing, so only its age can remove it. The checks fall at 9.9
  // s and 10.1 s, on either side of the limit.
  stray.AddComponent<vd::EnemyBullet>();
  rt::Ref<rt::SceneObject> strayRef = stray;
  RunFor(9.9);
  EXPECT_TRUE(strayRef);
  RunFor(0.2);
  EXPECT_FALSE(strayRef) << "gone after 10 s";
}

TEST_F(EnemyTest, OnlyTheFirstLivingEnemyOnTheLineLosesTheBattle) {
  vd::UIManager& ui = Screens();
  auto& line = engine.CreateObject("DefeatTrigger");
  line.localPosition = {85, 0, 140};
  // 60 wide about x 85 covers 55 to 115, so an enemy meets the line wherever its start puts it
  // between 72 and 98.
  line.AddComponent<rt::BoxCollider>().size = {60, 10, 2};
  line.AddComponent<vd::DefeatTrigger>();
  rt::Ref<rt::SceneObject> lineRef = line;

  // A dying enemy carries the tag but no longer the behaviour.
  auto& dying = engine.CreateObject("Wolf");
  dying.tag = "Enemy";
  dying.localPosition = {85, 0, 140};
  dying.AddComponent<rt::SphereCollider>();
  // This frame gives the dying body its contact alone, before any living enemy exists, so a defeat
  // here could only come from the tag.
  Frames(1);
  EXPECT_TRUE(ui.PlayUI->activeSelf());

  MakeEnemy(140);
  MakeEnemy(140);  // both reach it in the same step
  Frames(1);
  EXPECT_TRUE(ui.DefeatUI->activeSelf());
  EXPECT_FALSE(ui.PlayUI->activeSelf());
  // The active flag would look the same after two defeats; the counter shows that the second
  // enemy's contact in that step added none.
  EXPECT_EQ(Shown(ui.DefeatUI), 1) << "the defeat fires once";
  EXPECT_FALSE(lineRef);
}

}  // namespace
