// The wave driver: battle set-up, the release schedule, wave changes and the HUD text.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::EnemySpawner;
using vd::Wave;

struct Release {
  std::string kind;
  double time;
  rt::Vec3 at;
};

class EnemySpawnerTest : public vdtest::EngineTest {
 protected:
  EnemySpawnerTest() { prefs.SetInt("tutorial", 4); }

  // A spawner whose templates record every release.
  EnemySpawner& Spawner(std::vector<Wave> waves) {
    auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
    ui.waveTimeLabel = engine.CreateObject("WaveLabel").AddComponent<rt::Text>();
    label = ui.waveTimeLabel.get();
    auto& o = engine.CreateObject("EnemySpawner");
    o.localPosition = {85, 0, 20};
    auto& s = o.AddComponent<EnemySpawner>();
    s.wolf = Recorder("wolf");
    s.wolfboss = Recorder("wolfboss");
    s.rhino = Recorder("rhino");
    s.rhinoboss = Recorder("rhinoboss");
    s.cheetah = Recorder("cheetah");
    s.cheetahboss = Recorder("cheetahboss");
    s.bear = Recorder("bear");
    s.bearboss = Recorder("bearboss");
    s.elephant = Recorder("elephant");
    s.elephantboss = Recorder("elephantboss");
    s.waves = std::move(waves);
    return s;
  }
  rt::Template Recorder(std::string kind) {
    return rt::Template(kind, [this, kind](rt::SceneObject& root) {
      releases.push_back({kind, engine.time().time, root.position()});
    });
  }
  static Wave Wolves(int n, float wait = 0) {
    Wave w;
    w[vd::EnemyKind::wolf] = n;
    w.wait = wait;
    return w;
  }

  std::vector<Release> releases;
  rt::Text* label = nullptr;
};

TEST_F(EnemySpawnerTest, SetUpCountsEveryEnemyOfTheBattleWhateverTheSceneSaid) {
  std::vector<Wave> waves(3, Wolves(10, 20));
  waves[1].totalEnemies = 999;  // overwritten by the sum
  auto& s = Spawner(waves);
  Frames(1);
  EXPECT_EQ(vd::GameStats::Get().enemiesToKill, 30);
  EXPECT_EQ(s.waves[1].totalEnemies, 10);
  EXPECT_FLOAT_EQ(s.NextWaveTime, 20 - 1.0f / 60) << "loaded from the second wave's wait";
  EXPECT_TRUE(EnemySpawner::enemies().empty());
}

TEST_F(EnemySpawnerTest, SingleWaveIsReleasedAndNeverChanges) {
  auto& s = Spawner({Wolves(5)});
  Frames(1);
  EXPECT_EQ(s.NextWaveTime, 0);
  EXPECT_EQ(label->text, "Waves: 1/1 - Next wave in: 0");
  RunFor(20);
  EXPECT_EQ(releases.size(), 5u);
  EXPECT_EQ(s.waveIndex, 0);
  EXPECT_EQ(label->text, "Waves: 1/1 - Next wave in: 0");
}

TEST_F(EnemySpawnerTest, TutorialNotOverFreezesEverything) {
  prefs.SetInt("tutorial", 3);
  auto& s = Spawner({Wolves(5), Wolves(5, 10)});
  Frames(1);
  const float countdown = s.NextWaveTime, spawn = s.nextSpawnTime;
  RunFor(600);
  EXPECT_TRUE(releases.empty());
  EXPECT_EQ(label->text, "") << "the HUD text is never written";
  EXPECT_EQ(s.NextWaveTime, countdown);
  EXPECT_EQ(s.nextSpawnTime, spawn);
  prefs.SetInt("tutorial", 4);
  RunFor(2);
  EXPECT_FALSE(releases.empty()) << "the first frame after the tutorial it starts counting";
}

TEST_F(EnemySpawnerTest, ReleasesComeOnTheirRandomScheduleAtTheSpawner) {
  auto& s = Spawner({Wolves(40), Wolves(40, 5)});
  Frames(1);
  RunFor(200);
  ASSERT_EQ(releases.size(), 80u);
  // The first release 1.1 to 1.5 s after the spawner started counting.
  EXPECT_GE(releases[0].time, 1.1 - 1e-6);
  EXPECT_LE(releases[0].time, 1.5 + 1.0 / 60);
  for (size_t i = 1; i < releases.size(); ++i) {
    const double gap = releases[i].time - releases[i - 1].time;
    const bool waveChange = i == 40;
    EXPECT_GE(gap, (waveChange ? 1.0 : 0.5) - 1.0 / 60) << i;
    EXPECT_LE(gap, (waveChange ? 4.0 : 1.5) + 1.0 / 60) << i;
    EXPECT_EQ(releases[i].at, (rt::Vec3{85, 0, 20}));
  }
  EXPECT_EQ(s.waveIndex, 1);
}

TEST_F(EnemySpawnerTest, NextWaveWaitsForTheLastReleaseThenStartsThatFrame) {
  // The second wave's countdown (2 s) runs out long before the first wave's 20 are out.
  auto& s = Spawner({Wolves(20), Wolves(3, 2), Wolves(1, 50)});
  Frames(1);
  while (s.waves[0].totalEnemies > 0) {
    EXPECT_EQ(s.waveIndex, 0);
    Frames(1);
  }
  EXPECT_EQ(s.waveIndex, 1) << "the same frame as the last release";
  EXPECT_FLOAT_EQ(s.NextWaveTime, 50);
}

TEST_F(EnemySpawnerTest, EmptyWaveIsSkippedWhenItsCountdownRunsOut) {
  Wave empty;
  empty.wait = 3;
  auto& s = Spawner({Wolves(1), empty, Wolves(2, 3)});
  Frames(1);
  RunFor(30);
  EXPECT_EQ(s.waveIndex, 2);
  EXPECT_EQ(releases.size(), 3u);
}

TEST_F(EnemySpawnerTest, HudCountdownDropsTheFraction) {
  auto& s = Spawner({Wolves(1), Wolves(1), Wolves(1), Wolves(1), Wolves(1)});
  Frames(1);
  const struct {
    int wave;
    float left;
    const char* text;
  } cases[] = {{1, 12.8f, "Waves: 2/5 - Next wave in: 12"},
               {0, 0.99f, "Waves: 1/5 - Next wave in: 0"},
               {4, -0.01f, "Waves: 5/5 - Next wave in: 0"}};
  for (const auto& c : cases) {
    s.waveIndex = c.wave;
    s.NextWaveTime = c.left;
    EXPECT_EQ(s.WaveText(), c.text);
  }
}

// Each of the ten counts of a wave releases copies of its own template.
TEST_F(EnemySpawnerTest, EveryKindOfTheWaveReleasesItsOwnTemplate) {
  using K = vd::EnemyKind;
  const struct {
    vd::EnemyKind count;
    const char* kind;
  } cases[] = {{K::wolf, "wolf"},           {K::rhino, "rhino"},
               {K::cheetah, "cheetah"},     {K::bear, "bear"},
               {K::elephant, "elephant"},   {K::wolfboss, "wolfboss"},
               {K::rhinoboss, "rhinoboss"}, {K::cheetahboss, "cheetahboss"},
               {K::bearboss, "bearboss"},   {K::elephantboss, "elephantboss"}};
  for (const auto& c : cases) {
    Wave w;
    w[c.count] = 3;
    auto& s = Spawner({w});
    releases.clear();
    Frames(1);
    RunFor(10);
    ASSERT_EQ(releases.size(), 3u) << c.kind;
    for (const Release& r : releases)
      EXPECT_EQ(r.kind, c.kind);
    engine.Destroy(s.gameObject());
    Frames(1);
  }
}

// A boss is announced as it arrives; the five animals come unannounced.
TEST_F(EnemySpawnerTest, OnlyTheBossesAreAnnouncedAsTheyArrive) {
  for (size_t k = 0; k < vd::kEnemyKindCount; ++k) {
    const auto kind = static_cast<vd::EnemyKind>(k);
    Wave w;
    w[kind] = 1;
    auto& s = Spawner({w});
    s.*EnemySpawner::kTemplates[k] =
        rt::Template("Enemy", [](rt::SceneObject& root) { root.AddComponent<vd::Enemy>(); });
    int announced = 0;
    const rt::Connection c = vd::BattleState::Of(engine).events.bossArrived.Connect(
        [&announced](vd::Enemy&) { ++announced; });
    Frames(1);
    RunFor(3);
    EXPECT_EQ(announced, k % 2 == 1 ? 1 : 0) << "kind " << k;
    engine.Destroy(s.gameObject());
    for (rt::SceneObject* e : engine.FindGameObjectsWithTag("Enemy"))
      engine.Destroy(*e);
    Frames(1);
  }
}

// The next wave starts half a second before its countdown runs out.
TEST_F(EnemySpawnerTest, TheNextWaveStartsWhenItsCountdownIsDownToHalfASecond) {
  auto& s = Spawner({Wolves(1), Wolves(1, 10)});
  Frames(1);
  float before = s.NextWaveTime;
  while (s.waveIndex == 0 && engine.time().time < 20) {
    before = s.NextWaveTime;
    Frames(1);
  }
  ASSERT_EQ(s.waveIndex, 1);
  // The frame that started it took the countdown from above 0.5 to 0.5 or less.
  EXPECT_GT(before, 0.5f);
  EXPECT_LE(before - 1.0f / 60, 0.5f + 1e-4f);
}

TEST_F(EnemySpawnerTest, EveryOwedKindIsEquallyLikelyHoweverManyRemain) {
  Wave w;
  w[vd::EnemyKind::wolf] = 900;
  w[vd::EnemyKind::elephantboss] = 100;
  Spawner({w});
  Frames(1);
  RunFor(200);
  ASSERT_GT(releases.size(), 150u);
  // The first 150, while both kinds are still owed: equal odds per kind, not in proportion to
  // what remains (which would give 9 to 1).
  std::map<std::string, int> seen;
  for (size_t i = 0; i < 150; ++i)
    ++seen[releases[i].kind];
  EXPECT_NEAR(seen["elephantboss"] / 150.0, 0.5, 0.12);
}

// The search is asked many times a frame; whatever changed in between (a position written
// directly, the list reordered or edited, an enemy freed or moved with a new parent) shows in
// the very next answer.
TEST_F(EnemySpawnerTest, NearestFollowsEveryChangeBetweenSearches) {
  auto make = [this](rt::Vec3 at) -> vd::Enemy& {
    auto& o = engine.CreateObject("Enemy");
    o.localPosition = at;
    auto& e = o.AddComponent<vd::Enemy>();
    e.SetEnabled(false);  // stands where it is put
    return e;
  };
  vd::Enemy& a = make({0, 0, 10});
  vd::Enemy& b = make({0, 0, 20});
  vd::Enemy& c = make({0, 0, 30});
  auto& list = EnemySpawner::enemies();
  list = {a, b, c};
  vd::Enemy* d = nullptr;
  auto& holder = engine.CreateObject("Holder");
  holder.localPosition = {0, 0, -18};
  const struct {
    const char* change;
    std::function<void()> apply;
    std::function<vd::Enemy*()> expected;
    float distance;
  } steps[] = {
      {"as made", [] {}, [&] { return &a; }, 10},
      {"a position written",
       [&] {
         c.gameObject().localPosition = {0, 0, 5};
       },
       [&] { return &c; }, 5},
      {"a tie: the earlier in the list",
       [&] {
         a.gameObject().localPosition = {0, 0, -5};
       },
       [&] { return &a; }, 5},
      {"the list reordered", [&] { std::swap(list[0], list[2]); }, [&] { return &c; }, 5},
      {"an enemy freed while listed",
       [&] {
         engine.Destroy(c.gameObject());
         Frames(1);
       },
       [&] { return &a; }, 5},
      {"given a parent", [&] { b.gameObject().SetParent(&holder, false); }, [&] { return &b; }, 2},
      {"the parent moved",
       [&] {
         holder.localPosition = {0, 0, -21};
       },
       [&] { return &b; }, 1},
      {"one taken out, one new",
       [&] {
         list.Erase(b);
         d = &make({0, 1, 0});
         list.emplace_back(d);
       },
       [&] { return d; }, 1},
      {"an empty list", [&] { list.clear(); }, [] { return static_cast<vd::Enemy*>(nullptr); }, -1},
  };
  for (const auto& step : steps) {
    step.apply();
    float distance = -1;
    EXPECT_EQ(EnemySpawner::Nearest({0, 0, 0}, distance), step.expected()) << step.change;
    EXPECT_EQ(distance, step.distance) << step.change;
  }
}

// A handle kept to a freed enemy, then a new enemy made in its place: memory is reused, so the
// new one's handle may hold the very bytes of the old one (a few rounds make that likely); the
// search still finds it.
TEST_F(EnemySpawnerTest, NearestFindsANewEnemyMadeWhereAFreedOneWas) {
  auto& host = engine.CreateObject("Enemy");
  host.localPosition = {0, 0, 3};
  auto& list = EnemySpawner::enemies();
  auto add = [&] {
    auto& e = host.AddComponent<vd::Enemy>();
    e.SetEnabled(false);
    return &e;
  };
  list = {add()};
  for (int round = 0; round < 4; ++round) {
    engine.Destroy(*list[0].get());
    Frames(1);  // freed; its handle stays in the list
    float distance = -1;
    ASSERT_EQ(EnemySpawner::Nearest({0, 0, 0}, distance), nullptr) << round;
    list.clear();
    vd::Enemy* fresh = add();
    list.emplace_back(fresh);
    EXPECT_EQ(EnemySpawner::Nearest({0, 0, 0}, distance), fresh) << round;
    EXPECT_EQ(distance, 3) << round;
  }
}

}  // namespace
