// The nearest-enemy search keeps the enemies by place along the lane; whatever happens to them
// between two searches, it must answer exactly what a walk through the whole list answers.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "support/EngineFixture.h"

namespace {

using vd::Enemy;
using vd::EnemySpawner;

// What the list's search answers, walking all of it: the first living enemy, then any strictly
// nearer one.
Enemy* Walk(rt::Vec3 from, float& distance) {
  Enemy* nearest = nullptr;
  for (const rt::Ref<Enemy>& handle : EnemySpawner::enemies()) {
    Enemy* enemy = handle.get();
    if (!enemy) continue;
    const float d = rt::Distance(from, enemy->gameObject().position());
    if (!nearest || d < distance) {
      nearest = enemy;
      distance = d;
    }
  }
  return nearest;
}

bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs a function in the middle of a frame, among the other objects' updates.
class MidFrame final : public rt::Behaviour {
 public:
  std::function<void()> work;
  void Update() override {
    if (work) work();
  }
};

class EnemyListTest : public vdtest::EngineTest {
 protected:
  // An enemy standing where it is put, not yet listed.
  Enemy& Make(rt::Vec3 at) {
    auto& o = engine.CreateObject("Enemy");
    o.localPosition = at;
    auto& e = o.AddComponent<Enemy>();
    e.SetEnabled(false);
    return e;
  }
  // Asks both from `from`; says what differs, empty when they agree.
  static std::string Differs(rt::Vec3 from) {
    float walked = -7, searched = -7;
    Enemy* expected = Walk(from, walked);
    Enemy* found = EnemySpawner::Nearest(from, searched);
    if (found == expected && SameBits(walked, searched)) return {};
    return "from (" + std::to_string(from.x) + ", " + std::to_string(from.y) + ", " +
           std::to_string(from.z) + "): the walk found " + (expected ? "an enemy" : "none") +
           " at " + std::to_string(walked) + ", the search " +
           (found == expected ? "the same"
            : found           ? "another"
                              : "none") +
           " at " + std::to_string(searched);
  }
  // Asks from a spread of places along and across two lanes and beyond them.
  static void ExpectSameEverywhere(const std::string& what) {
    for (float x : {-40.0f, 0.0f, 3.0f, 80.0f, 85.0f, 120.0f})
      for (float z : {-30.0f, -1.0f, 0.0f, 1.0f, 2.0f, 9.5f, 40.0f, 151.0f, 400.0f})
        for (float y : {0.0f, 2.5f}) {
          const std::string differs = Differs({x, y, z});
          if (!differs.empty()) {
            ADD_FAILURE() << what << ": " << differs;
            return;
          }
        }
  }
};

TEST_F(EnemyListTest, AnswersAsTheWalkWhateverHappensBetweenSearches) {
  vd::EnemyList& list = EnemySpawner::enemies();
  auto& holder = engine.CreateObject("Holder");
  holder.localPosition = {0, 0, 30};
  std::vector<rt::Ref<Enemy>> made;
  auto add = [&](rt::Vec3 at) {
    Enemy& e = Make(at);
    made.emplace_back(e);
    list.emplace_back(e);
  };
  auto firstListed = [&]() -> rt::SceneObject& {
    for (const rt::Ref<Enemy>& e : list)
      if (e) return e->gameObject();
    throw std::logic_error("none listed");
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* change;
    std::function<void()> apply;
  } steps[] = {
      {"none listed", [] {}},
      {"one",
       [&] {
         add({0, 0, 10});
       }},
      // Ties: mirrored about a searching place, in one stretch of the lane and across several;
      // the earlier in the list must win either way round.
      {"ties at the same place",
       [&] {
         add({0, 0, 10});
       }},
      {"ties mirrored across stretches",
       [&] {
         add({0, 0, -10});
         add({3, 0, 0});
         add({-3, 0, 0});
         add({0, 0, 6});
         add({0, 0, -6});
       }},
      {"ties in the other order",
       [&] {
         add({0, 0, -20});
         add({0, 0, 20});
       }},
      // Two lanes far apart across, and one far along.
      {"two lanes",
       [&] {
         for (int i = 0; i < 40; ++i) {
           add({80.0f + static_cast<float>(i % 5), 0, 2.0f * static_cast<float>(i)});
           add({120.0f - static_cast<float>(i % 3), 1, 3.0f * static_cast<float>(i) - 30});
         }
         add({85, 0, 400});
       }},
      {"a position written",
       [&] {
         made[0]->gameObject().localPosition = {1, 0, 1};
       }},
      {"a position set, one moved along its own axes, one added to",
       [&] {
         made[1]->gameObject().SetPosition({-1, 0, 2});
         made[2]->gameObject().Translate({0, 0, 35});
         made[3]->gameObject().localPosition += rt::Vec3{0, 0, 140};
       }},
      {"one coordinate written, one added to",
       [&] {
         made[5]->gameObject().localPosition.z = 300;
         made[6]->gameObject().localPosition.x -= 50;
       }},
      {"given a parent",
       [&] {
         made[4]->gameObject().SetParent(&holder, false);  // now at 30 + its own 3 along
       }},
      {"the parent moved",
       [&] {
         holder.localPosition = {0, 0, -2};
       }},
      {"the parent turned",
       [&] { holder.localRotation = rt::Quat::AngleAxis(90, rt::Vec3::Up()); }},
      {"the parent let go", [&] { made[4]->gameObject().SetParent(nullptr); }},
      {"one dies (leaves the list)", [&] { list.Erase(made[0]); }},
      {"one freed while still listed",
       [&] {
         engine.Destroy(made[1]->gameObject());
         Frames(1);
       }},
      {"the list reordered", [&] { std::swap(list[0], list[7]); }},
      {"not finite and not first, the first read afresh",
       [&] {
         add({nan, 5, 0});
       }},
      {"far out and not finite, not first",
       [&] {
         add({0, 0, 1e9f});
         add({nan, 0, 0});
         add({inf, 0, 0});
         add({0, -inf, 3});
       }},
      {"a moved one listed twice", [&] { list.emplace_back(made[5]); }},
      {"the first of the list at no number",
       [&] {
         firstListed().localPosition = {nan, 0, 0};
       }},
      {"the first far out",
       [&] {
         firstListed().localPosition = {0, 0, 3e30f};
       }},
      {"all but one freed",
       [&] {
         for (size_t i = 0; i < made.size(); ++i)
           if (made[i] && i != 9) engine.Destroy(*made[i]);
         Frames(1);
       }},
      {"the last one leaves", [&] { list.Erase(made[9]); }},
      {"one again after none",
       [&] {
         add({2, 0, 2});
       }},
      {"cleared", [&] { list.clear(); }},
  };
  for (const auto& step : steps) {
    step.apply();
    ExpectSameEverywhere(step.change);
  }
  // And from places far out or not finite.
  add({0, 0, 5});
  add({4, 0, 5});
  for (rt::Vec3 from : {rt::Vec3{nan, 0, 0}, rt::Vec3{inf, 0, 0}, rt::Vec3{0, 0, -inf},
                        rt::Vec3{0, 0, 2e8f}, rt::Vec3{-3e38f, 0, 3e38f}})
    EXPECT_EQ(Differs(from), "") << "from far out";
}

// Inside one frame, as a battle has it: enemies move in their updates and soldiers search in
// theirs, in between; some die and some come.
TEST_F(EnemyListTest, AnswersAsTheWalkInTheMiddleOfAFrame) {
  vd::EnemyList& list = EnemySpawner::enemies();
  std::vector<Enemy*> made;
  for (int i = 0; i < 60; ++i) {
    Enemy& e = Make({80.0f + static_cast<float>(i % 7), 0, 3.0f * static_cast<float>(i)});
    made.push_back(&e);
    list.emplace_back(e);
  }
  std::mt19937 random(29);
  auto place = [&] {
    return rt::Vec3{std::uniform_real_distribution<float>(60, 110)(random), 0,
                    std::uniform_real_distribution<float>(-20, 200)(random)};
  };
  int asked = 0;
  auto& probe = engine.CreateObject("Probe").AddComponent<MidFrame>();
  probe.work = [&] {
    for (int k = 0; k < 30; ++k) {
      const size_t pick = random() % made.size();
      Enemy* e = made[pick];
      switch (random() % 6) {
        case 0:
        case 1:  // runs on a bit, as an update moves it
          e->gameObject().Translate({0, 0, std::uniform_real_distribution<float>(-3, 3)(random)});
          break;
        case 2:  // jumps far along the lane
          e->gameObject().localPosition = place();
          break;
        case 3:  // dies: out of the list at once, its behaviour gone at the frame's end
          list.Erase(e);
          engine.Destroy(*e);
          made[pick] = &Make(place());
          list.emplace_back(made[pick]);
          break;
        case 4:  // a new one joins at the end
          made.push_back(&Make(place()));
          list.emplace_back(made.back());
          break;
        default:
          break;
      }
      const std::string differs = Differs(place());
      ++asked;
      if (!differs.empty()) {
        ADD_FAILURE() << "search " << asked << ": " << differs;
        probe.work = nullptr;
        return;
      }
    }
  };
  Frames(40);
  EXPECT_EQ(asked, 1200);
}

}  // namespace
