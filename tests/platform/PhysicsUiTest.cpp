// Trigger contacts, ray casts, the pointer's routing through the UI, and the animator.
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Animator.h"
#include "support/EngineFixture.h"

namespace {

using vdtest::EngineTest;

// The same numbers in [0, 1) on every run, for scenes that need many scattered bodies.
struct FixedSequence {
  uint64_t state;
  float operator()() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
  }
};

class ContactLog : public rt::Behaviour {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(rt::Collider& other) override {
    events.push_back("enter " + other.gameObject().name);
  }
  void OnTriggerExit(rt::Collider& other) override {
    events.push_back("exit " + other.gameObject().name);
  }
};

// Hears contacts without doing anything: pairs of objects nobody listens to are not kept.
class Hears : public rt::Behaviour {
 public:
  void OnTriggerEnter(rt::Collider&) override {}
};

class PhysicsTest : public EngineTest {
 protected:
  rt::SceneObject& Sphere(const std::string& name, rt::Vec3 at, float radius = 0.5f) {
    auto& o = engine.CreateObject(name);
    o.localPosition = at;
    o.AddComponent<rt::SphereCollider>().radius = radius;
    return o;
  }
};

TEST_F(PhysicsTest, EnterAndExitOncePerOverlap) {
  auto& mover = Sphere("mover", {-3, 0, 0});
  auto& log = mover.AddComponent<ContactLog>();
  auto& wall = engine.CreateObject("wall");
  wall.AddComponent<rt::BoxCollider>().size = {1, 4, 4};
  auto& wallLog = wall.AddComponent<ContactLog>();
  for (int i = 0; i <= 60; ++i) {  // from x -3 to +3 through the wall
    mover.localPosition = {-3 + i * 0.1f, 0, 0};
    Frames(1);
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter wall", "exit wall"}));
  EXPECT_EQ(wallLog.events, (std::vector<std::string>{"enter mover", "exit mover"}));
}

TEST_F(PhysicsTest, SwitchedOffOrRemovedColliderSendsNoExit) {
  auto& a = Sphere("a", {0, 0, 0});
  auto& log = a.AddComponent<ContactLog>();
  auto& b = Sphere("b", {0.5f, 0, 0});
  auto& c = Sphere("c", {-0.5f, 0, 0});
  Frames(1);
  ASSERT_EQ(log.events.size(), 2u);
  b.GetComponent<rt::Collider>()->SetEnabled(false);
  engine.Destroy(c);
  Frames(2);
  EXPECT_EQ(log.events.size(), 2u);
  EXPECT_EQ(engine.physics().contactCount(), 0u);
}

// A removed collider moves the later ones' records down; contacts that end in that same step
// must still reach the colliders they were between.
TEST_F(PhysicsTest, AContactEndingAsAnEarlierColliderGoesReachesBothColliders) {
  auto& gone = Sphere("gone", {50, 0, 0});
  auto& a = Sphere("a", {0, 0, 0});
  auto& aLog = a.AddComponent<ContactLog>();
  auto& b = Sphere("b", {0.5f, 0, 0});
  auto& bLog = b.AddComponent<ContactLog>();
  Frames(1);
  engine.Destroy(gone);
  Frames(1);
  b.localPosition = {5, 0, 0};
  Frames(1);
  EXPECT_EQ(aLog.events, (std::vector<std::string>{"enter b", "exit b"}));
  EXPECT_EQ(bLog.events, (std::vector<std::string>{"enter a", "exit a"}));
}

// Counts what a crowd hears.
class Tally : public rt::Behaviour {
 public:
  int* enters = nullptr;
  int* exits = nullptr;
  void OnTriggerEnter(rt::Collider&) override { ++*enters; }
  void OnTriggerExit(rt::Collider&) override { ++*exits; }
};

// A crowd makes far more pairs than a battle, each collider several; its contacts, once entered,
// stay put from step to step while nothing moves, and again when all move together.
TEST_F(PhysicsTest, ACrowdsContactsEnterOnceAndStayWhileItHoldsTogether) {
  int enters = 0, exits = 0;
  FixedSequence next{7};
  std::vector<rt::SceneObject*> crowd;
  for (int i = 0; i < 600; ++i) {
    auto& o = Sphere("c", {next() * 20, 0, next() * 20}, 0.5f);
    auto& tally = o.AddComponent<Tally>();
    tally.enters = &enters;
    tally.exits = &exits;
    crowd.push_back(&o);
  }
  Frames(1);
  const size_t contacts = engine.physics().contactCount();
  ASSERT_GT(contacts, 1000u);
  EXPECT_EQ(enters, static_cast<int>(2 * contacts));
  Frames(2);
  for (rt::SceneObject* o : crowd)
    o->localPosition += rt::Vec3{0.25f, 0, 0.25f};
  Frames(1);
  EXPECT_EQ(enters, static_cast<int>(2 * contacts));
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(engine.physics().contactCount(), contacts);
}

// Removes itself on its first contact, as a projectile does.
class OneHit : public rt::Behaviour {
 public:
  int* hits = nullptr;  // outside the object, which is gone once the frame ends
  void OnTriggerEnter(rt::Collider&) override {
    ++*hits;
    engine().Destroy(gameObject());
  }
};

TEST_F(PhysicsTest, ObjectRemovedByAContactTakesPartInNoMoreContactsThatStep) {
  int hits = 0;
  Sphere("bolt", {0, 0, 0}).AddComponent<OneHit>().hits = &hits;
  Sphere("first", {0.4f, 0, 0});
  Sphere("second", {-0.4f, 0, 0});
  Frames(1);
  EXPECT_EQ(hits, 1);
}

TEST_F(PhysicsTest, TurnedBoxesTouchOnlyWhereTheyReallyOverlap) {
  // Two boxes whose axis-aligned bounds overlap, but which a 45 degree turn keeps apart.
  auto& a = engine.CreateObject("a");
  a.AddComponent<rt::BoxCollider>().size = {2, 2, 2};
  a.localRotation = rt::Quat::Euler(0, 45, 0);
  auto& log = a.AddComponent<ContactLog>();
  auto& b = engine.CreateObject("b");
  b.AddComponent<rt::BoxCollider>().size = {2, 2, 2};
  b.localPosition = {2.0f, 0, 2.0f};  // the corners face each other across a gap
  Frames(1);
  EXPECT_TRUE(log.events.empty());
  b.localPosition = {1.6f, 0, 1.6f};
  Frames(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter b"});
}

// A sphere against a box is measured from the box's nearest point, in the box's own axes: off a
// corner it may miss where its bounds and a sphere round the box would touch, and the other way.
TEST_F(PhysicsTest, ASphereTouchesABoxWhereItsNearestPointIsWithinReach) {
  struct Case {
    rt::Vec3 sphere;  // from the box's centre; the box is 2 on a side, the sphere's radius 0.3
    float turn;       // of the box about the vertical, degrees
    bool touches;
  };
  const std::vector<Case> cases = {
      {{1.2f, 0, 1.2f}, 0, true},     // just off the corner: 0.28 from it
      {{1.25f, 0, 1.25f}, 0, false},  // 0.35 from the corner
      {{1.25f, 0, 0}, 0, true},       // 0.25 off a face
      {{0, -1.35f, 0}, 0, false},     // 0.35 below
      {{1.6f, 0, 0}, 45, true},       // the turned box's corner points this way: 0.19 from it
      {{1.0f, 0, 1.0f}, 45, false},   // 0.41 off the turned box's face, inside the unturned one
  };
  std::vector<ContactLog*> logs;
  for (size_t i = 0; i < cases.size(); ++i) {
    const rt::Vec3 at{0, 0, 50.0f * static_cast<float>(i)};
    auto& box = engine.CreateObject("box");
    box.localPosition = at;
    box.localRotation = rt::Quat::Euler(0, cases[i].turn, 0);
    box.AddComponent<rt::BoxCollider>().size = {2, 2, 2};
    logs.push_back(&Sphere("sphere", at + cases[i].sphere, 0.3f).AddComponent<ContactLog>());
  }
  Frames(1);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(logs[i]->events.size(), cases[i].touches ? 1u : 0u) << "case " << i;
}

// A sphere's offset turns with its object, whichever way it turns (and a quarter turn is not
// its own inverse, as a half turn is).
TEST_F(PhysicsTest, ASpheresOffsetTurnsWithItsObject) {
  const rt::Quat turn = rt::Quat::Euler(0, 90, 0) * rt::Quat::Euler(30, 0, 0);
  auto& turned = engine.CreateObject("turned");
  turned.localRotation = turn;
  turned.localScale = {2, 1, 1};
  auto& sphere = turned.AddComponent<rt::SphereCollider>();
  sphere.radius = 0.25f;
  sphere.center = {1, 0, 0.5f};
  auto& log = turned.AddComponent<ContactLog>();
  Sphere("there", turn * rt::Vec3{2, 0, 0.5f}, 0.25f);
  Sphere("back", turn.Inverse() * rt::Vec3{2, 0, 0.5f}, 0.25f);
  Sphere("unturned", {2, 0, 0.5f}, 0.25f);
  Frames(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter there"});
}

// Keeps the names of the colliders its object touches now.
class Touching : public rt::Behaviour {
 public:
  std::set<std::string> now;
  void OnTriggerEnter(rt::Collider& other) override { now.insert(other.gameObject().name); }
  void OnTriggerExit(rt::Collider& other) override { now.erase(other.gameObject().name); }
};

// Boxes turned about all three axes, offset, scaled and sized at random, then changed one part at
// a time (a turn, one coordinate of the scale, the size or the offset): each step's contacts are
// those a separating-axis test of the boxes' own corners finds.
TEST_F(PhysicsTest, BoxesTurnedEveryWayTouchWhereTheySeparatingAxesSaySo) {
  FixedSequence next{777};
  struct Placed {
    rt::SceneObject* object;
    rt::BoxCollider* box;
  };
  std::vector<Placed> boxes;
  for (int i = 0; i < 160; ++i) {
    auto& o = engine.CreateObject(std::to_string(i));
    o.localPosition = {next() * 24, next() * 3, next() * 24};
    o.localRotation = rt::Quat::Euler(next() * 360, next() * 360, next() * 360);
    o.localScale = {0.5f + next(), 0.5f + next(), 0.5f + next()};
    auto& box = o.AddComponent<rt::BoxCollider>();
    box.size = {0.5f + next() * 2, 0.5f + next() * 2, 0.5f + next() * 2};
    if (i % 3 == 0) box.center = {next() - 0.5f, next() - 0.5f, next() - 0.5f};
    o.AddComponent<Touching>();
    boxes.push_back({&o, &box});
  }
  // The world's centre, axes and half sizes of a box, from its object's transform.
  struct Solid {
    rt::Vec3 center, axis[3], half;
  };
  auto solid = [](const Placed& p) {
    const rt::Quat q = p.object->localRotation;
    const rt::Vec3 s = p.object->localScale, c = p.box->center, size = p.box->size;
    return Solid{p.object->localPosition + q * rt::Vec3{c.x * s.x, c.y * s.y, c.z * s.z},
                 {q * rt::Vec3::Right(), q * rt::Vec3::Up(), q * rt::Vec3::Forward()},
                 {size.x * s.x / 2, size.y * s.y / 2, size.z * s.z / 2}};
  };
  auto overlap = [](const Solid& a, const Solid& b) {
    std::vector<rt::Vec3> axes(a.axis, a.axis + 3);
    axes.insert(axes.end(), b.axis, b.axis + 3);
    for (const rt::Vec3& u : a.axis)
      for (const rt::Vec3& v : b.axis)
        axes.push_back(rt::Cross(u, v));
    const rt::Vec3 t = b.center - a.center;
    for (const rt::Vec3& axis : axes) {
      if (axis.SqrMagnitude() < 1e-8f) continue;
      const float ra = a.half.x * std::abs(rt::Dot(a.axis[0], axis)) +
                       a.half.y * std::abs(rt::Dot(a.axis[1], axis)) +
                       a.half.z * std::abs(rt::Dot(a.axis[2], axis));
      const float rb = b.half.x * std::abs(rt::Dot(b.axis[0], axis)) +
                       b.half.y * std::abs(rt::Dot(b.axis[1], axis)) +
                       b.half.z * std::abs(rt::Dot(b.axis[2], axis));
      if (std::abs(rt::Dot(t, axis)) > ra + rb) return false;
    }
    return true;
  };
  auto check = [&](const char* after) {
    Frames(1);
    size_t touching = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      std::set<std::string> expected;
      for (size_t j = 0; j < boxes.size(); ++j)
        if (j != i && overlap(solid(boxes[i]), solid(boxes[j])))
          expected.insert(boxes[j].object->name);
      touching += expected.size();
      EXPECT_EQ(boxes[i].object->GetComponent<Touching>()->now, expected)
          << boxes[i].object->name << " after " << after;
    }
    EXPECT_GT(touching, 40u) << after;  // the scene is crowded enough to tell
  };
  check("the start");
  for (size_t i = 0; i < boxes.size(); ++i) {
    rt::SceneObject& o = *boxes[i].object;
    switch (i % 5) {
      case 0:
        o.localRotation = o.localRotation * rt::Quat::Euler(30, 50, 70);
        break;
      case 1:
        o.localScale.z *= 2;
        break;
      case 2:
        boxes[i].box->size.z *= 2;
        break;
      case 3:
        boxes[i].box->center.z += 1;
        break;
      default:
        o.localScale.y *= 3;
        break;
    }
  }
  check("one part of each changed");
}

TEST_F(PhysicsTest, ManyCollidersFindTheSamePairsAsAllPairs) {
  // A grid of spheres one unit apart with radius 0.6: each touches its 4 neighbours.
  const int n = 20;
  for (int x = 0; x < n; ++x)
    for (int z = 0; z < n; ++z)
      Sphere("s", {static_cast<float>(x), 0, static_cast<float>(z)}, 0.6f).AddComponent<Hears>();
  // Two that overlap but that nobody listens to: no contact is kept for them.
  Sphere("quiet", {100, 0, 100});
  Sphere("quiet", {100.5f, 0, 100});
  Frames(1);
  EXPECT_EQ(engine.physics().contactCount(), static_cast<size_t>(2 * n * (n - 1)));
}

TEST_F(PhysicsTest, ScatteredCollidersOfMixedSizesFindTheSamePairsAsAllPairs) {
  // Positions and radii from a fixed sequence, so pairs meet at every angle and across cells.
  FixedSequence next{12345};
  struct Ball {
    rt::Vec3 at;
    float radius;
  };
  std::vector<Ball> balls;
  for (int i = 0; i < 600; ++i) {
    const Ball b{{next() * 40, next() * 2, next() * 40}, 0.3f + next() * 0.9f};
    balls.push_back(b);
    Sphere("s", b.at, b.radius).AddComponent<Hears>();
  }
  Sphere("huge", {20, 0, 20}, 6).AddComponent<Hears>();  // far larger than the rest
  balls.push_back({{20, 0, 20}, 6});
  size_t expected = 0;
  for (size_t i = 0; i < balls.size(); ++i)
    for (size_t j = i + 1; j < balls.size(); ++j) {
      const float reach = balls[i].radius + balls[j].radius;
      expected += (balls[i].at - balls[j].at).SqrMagnitude() <= reach * reach;
    }
  Frames(1);
  EXPECT_EQ(engine.physics().contactCount(), expected);
}

TEST_F(PhysicsTest, OnlyCollidersOnLayersThatMeetTouch) {
  rt::Physics& physics = engine.physics();
  ASSERT_EQ(physics.SetLayers({"a", "b", "c", "alone"}, {{"a", "b"}, {"c", "c"}}), "");
  EXPECT_EQ(physics.SetLayers({"a"}, {{"a", "nowhere"}}), "nowhere");
  physics.SetLayers({"a", "b", "c", "alone"}, {{"a", "b"}, {"c", "c"}});
  // A crowd on a grid one unit apart (radius 0.6: each touches its 4 neighbours), the layers
  // mixed so that every cell holds several of them.
  const int n = 20;
  std::vector<int> layerAt(n * n);
  for (int x = 0; x < n; ++x)
    for (int z = 0; z < n; ++z) {
      const int layer = (x + 2 * z) % 5;  // 0 default, 1 a, 2 b, 3 c, 4 alone
      layerAt[x * n + z] = layer;
      auto& o = Sphere("s", {static_cast<float>(x), 0, static_cast<float>(z)}, 0.6f);
      o.GetComponent<rt::Collider>()->layer = layer;
      o.AddComponent<Hears>();
    }
  size_t expected = 0;
  for (int x = 0; x < n; ++x)
    for (int z = 0; z < n; ++z) {
      const int here = layerAt[x * n + z];
      if (x + 1 < n) expected += physics.LayersMeet(here, layerAt[(x + 1) * n + z]);
      if (z + 1 < n) expected += physics.LayersMeet(here, layerAt[x * n + z + 1]);
    }
  Frames(1);
  EXPECT_EQ(physics.contactCount(), expected);

  const int a = physics.LayerIndex("a"), b = physics.LayerIndex("b"), c = physics.LayerIndex("c"),
            alone = physics.LayerIndex("alone");
  EXPECT_TRUE(physics.LayersMeet(a, b) && physics.LayersMeet(b, a) && physics.LayersMeet(c, c));
  EXPECT_FALSE(physics.LayersMeet(a, a) || physics.LayersMeet(a, c) || physics.LayersMeet(b, c));
  EXPECT_TRUE(physics.LayersMeet(0, alone) && physics.LayersMeet(0, 0));
  EXPECT_FALSE(physics.LayersMeet(alone, alone) || physics.LayersMeet(alone, a));
  EXPECT_EQ(physics.LayerIndex("missing"), -1);
}

// A small scene (a battle: few pairs meet, so every pair of layers that meet is tested) and a
// crowd (the grid) must both find exactly the pairs all-pairs finds: layers that meet each other,
// a layer that meets itself, a layer whose only partner is absent. The crowd comes in a frame
// later, far off, so the first frame has the small scene alone.
TEST_F(PhysicsTest, SmallScenesAndCrowdsOnLayersFindTheSamePairsAsAllPairs) {
  rt::Physics& physics = engine.physics();
  physics.SetLayers({"a", "b", "c", "alone", "lonely"},
                    {{"a", "b"}, {"c", "c"}, {"lonely", "alone"}});
  const int lonely = physics.LayerIndex("lonely");
  FixedSequence next{99};
  struct Ball {
    rt::Vec3 at;
    float radius;
    int layer;
  };
  std::vector<Ball> balls;
  size_t expected = 0;
  for (const auto& [count, side, at] :
       {std::tuple{24, 6.0f, 0.0f}, std::tuple{500, 30.0f, 500.0f}}) {
    SCOPED_TRACE(count);
    for (int i = 0; i < count; ++i) {
      const int layer = i % 7 == 6 ? lonely : 1 + i % 3;  // a, b, c
      const Ball b{{at + next() * side, 0, next() * side}, 0.4f + next() * 0.6f, layer};
      balls.push_back(b);
      auto& o = Sphere("s", b.at, b.radius);
      o.GetComponent<rt::Collider>()->layer = layer;
      o.AddComponent<Hears>();
    }
    expected = 0;
    for (size_t i = 0; i < balls.size(); ++i)
      for (size_t j = i + 1; j < balls.size(); ++j) {
        const float reach = balls[i].radius + balls[j].radius;
        expected += physics.LayersMeet(balls[i].layer, balls[j].layer) &&
                    (balls[i].at - balls[j].at).SqrMagnitude() <= reach * reach;
      }
    Frames(1);
    EXPECT_EQ(physics.contactCount(), expected);
  }
}

// Each contact a step reports, in the order its callbacks come: who hears it, about whom.
struct Heard {
  bool enter;
  int self, other;
  friend bool operator==(const Heard&, const Heard&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << (h.enter ? "enter " : "exit ") << h.self << " " << h.other;
  }
};
std::vector<Heard> gHeard;
class Numbered : public rt::Behaviour {
 public:
  int number = 0;
  void OnTriggerEnter(rt::Collider& other) override { Log(true, other); }
  void OnTriggerExit(rt::Collider& other) override { Log(false, other); }
  void Log(bool enter, rt::Collider& other) {
    gHeard.push_back({enter, number, other.gameObject().GetComponent<Numbered>()->number});
  }
};

// Crowds (a few of their bodies far larger than the rest) that move, switch off, go inactive,
// are removed and come new, on layers that meet,
// one that meets itself and one whose only partner is absent (its bodies are gathered and then
// left out): every step's callbacks are exactly those all pairs give, ended pairs first, each
// list in the order of the colliders' registration, the earlier collider told first.
TEST_F(PhysicsTest, EveryStepReportsExactlyTheContactsOfAllPairsInTheirOrder) {
  rt::Physics& physics = engine.physics();
  physics.SetLayers({"a", "b", "c", "alone", "lonely"},
                    {{"a", "b"}, {"c", "c"}, {"lonely", "alone"}});
  int numbered = 0;  // in the order the colliders register
  for (const auto& [count, side] : {std::pair{12, 2.5f}, std::pair{400, 22.0f}}) {
    SCOPED_TRACE(count);
    FixedSequence next{static_cast<uint64_t>(count)};
    enum class State { Alive, Removed, Freed };
    struct Ball {
      rt::SceneObject* object;
      rt::SphereCollider* collider;
      int number, layer;
      State state = State::Alive;
    };
    std::vector<Ball> balls;
    auto add = [&] {
      const int number = numbered++;
      // a, b, c, lonely; none on the default layer, which would meet the lonely ones
      const int layer = physics.LayerIndex(std::array{"a", "b", "c", "lonely"}[number % 4]);
      // Now and then one far larger than the rest, which the grid leaves to be tested apart.
      const float radius = number % 37 == 5 ? 5 : 0.3f + next() * 0.7f;
      auto& o = Sphere(std::to_string(number), {next() * side, 0, next() * side}, radius);
      auto* c = o.GetComponent<rt::SphereCollider>();
      c->layer = layer;
      o.AddComponent<Numbered>().number = number;
      balls.push_back({&o, c, number, layer});
    };
    for (int i = 0; i < count; ++i)
      add();
    // A removed object's collider goes at the end of the frame: until then it takes part and
    // hears ends, but no new contact is told to it or about it.
    auto on = [](const Ball& b) {
      return b.state != State::Freed && b.collider->enabled() && b.object->activeInHierarchy();
    };
    std::set<std::pair<size_t, size_t>> before;
    size_t touching = 0;
    for (int frame = 0; frame < 8; ++frame) {
      std::set<std::pair<size_t, size_t>> now;
      for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j) {
          const Ball &p = balls[i], &q = balls[j];
          if (!on(p) || !on(q) || !physics.LayersMeet(p.layer, q.layer)) continue;
          const float r = p.collider->radius + q.collider->radius;
          const rt::Vec3 a = p.object->localPosition, b = q.object->localPosition;
          if ((a - b).SqrMagnitude() <= r * r) now.insert({i, j});
        }
      std::vector<Heard> expected;
      for (const auto& [i, j] : before)
        if (!now.count({i, j}) && on(balls[i]) && on(balls[j])) {
          expected.push_back({false, balls[i].number, balls[j].number});
          expected.push_back({false, balls[j].number, balls[i].number});
        }
      for (const auto& [i, j] : now)
        if (!before.count({i, j}) && balls[i].state == State::Alive &&
            balls[j].state == State::Alive) {
          expected.push_back({true, balls[i].number, balls[j].number});
          expected.push_back({true, balls[j].number, balls[i].number});
        }
      gHeard.clear();
      Frames(1);
      EXPECT_EQ(gHeard, expected) << "frame " << frame;
      touching += now.size();
      before = now;
      for (Ball& b : balls)
        if (b.state == State::Removed) b.state = State::Freed;
      // Then a third move, a few switch off or on, go inactive or come back, or are removed,
      // and a few come new.
      for (Ball& b : balls) {
        if (b.state != State::Alive) continue;
        const float roll = next();
        if (roll < 0.33f) {
          b.object->localPosition += rt::Vec3{next() - 0.5f, 0, next() - 0.5f};
        } else if (roll < 0.38f) {
          b.collider->SetEnabled(!b.collider->enabled());
        } else if (roll < 0.42f) {
          b.object->SetActive(!b.object->activeSelf());
        } else if (roll < 0.44f) {
          engine.Destroy(*b.object);
          b.state = State::Removed;
        }
      }
      for (int k = 0; k < count / 20 + 1; ++k)
        add();
    }
    EXPECT_GT(touching, static_cast<size_t>(count)) << "crowded enough to tell";
    for (Ball& b : balls)
      if (b.state == State::Alive) engine.Destroy(*b.object);
    Frames(1);
  }
}

// A box's turned parts are kept beside its collider's record, which is not where its body is once
// colliders that take part in nothing lie between (switched off, on inactive objects, removed).
// Turned boxes and spheres crowded together among such colliders must touch exactly as the same
// boxes and spheres alone do, frame after frame while the ones between come and go.
TEST_F(PhysicsTest, BoxesAmongCollidersThatTakeNoPartTouchAsTheyWouldAlone) {
  rt::PrefStore aloneStore;
  rt::Engine alone(aloneStore);
  struct Pair {
    rt::SceneObject* mixed;
    rt::SceneObject* alone;
  };
  std::vector<Pair> placed;
  std::vector<rt::SceneObject*> between;
  FixedSequence next{4242};
  auto add = [&next](rt::Engine& e, const std::string& name, int kind, rt::Vec3 at, rt::Quat turn,
                     rt::Vec3 size) -> rt::SceneObject& {
    auto& o = e.CreateObject(name);
    o.localPosition = at;
    o.localRotation = turn;
    if (kind == 0) {
      o.AddComponent<rt::SphereCollider>().radius = size.x * 0.5f;
    } else {
      auto& box = o.AddComponent<rt::BoxCollider>();
      box.size = size;
      if (kind == 2) box.center = {0.3f, 0, -0.2f};
    }
    o.AddComponent<Touching>();
    return o;
  };
  for (int i = 0; i < 240; ++i) {
    // Now and then one or two that take no part, registered between the others.
    for (int k = 0; k < i % 3; ++k) {
      auto& o = Sphere("between", {next() * 16, 0, next() * 16}, 0.6f);
      if (k == 0)
        o.GetComponent<rt::Collider>()->SetEnabled(false);
      else
        o.SetActive(false);
      between.push_back(&o);
    }
    const std::string name = std::to_string(i);
    const rt::Vec3 at{next() * 16, next(), next() * 16};
    const rt::Quat turn = rt::Quat::Euler(next() * 360, next() * 360, next() * 360);
    const rt::Vec3 size{0.4f + next() * 1.2f, 0.3f + next() * 0.6f, 0.4f + next() * 1.2f};
    const int kind = i % 4 == 0 ? 0 : i % 4 == 1 ? 2 : 1;  // spheres, offset boxes, boxes
    placed.push_back(
        {&add(engine, name, kind, at, turn, size), &add(alone, name, kind, at, turn, size)});
  }
  size_t touching = 0;
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    Frames(1);
    alone.Step(1.0 / 60);
    for (const Pair& p : placed) {
      const auto& heard = p.alone->GetComponent<Touching>()->now;
      touching += heard.size();
      EXPECT_EQ(p.mixed->GetComponent<Touching>()->now, heard) << p.mixed->name;
    }
    // The ones between: some go, which moves the later records down; some take no part another
    // way; and the crowd turns.
    for (size_t k = 0; k < between.size(); ++k) {
      if (!between[k]) continue;
      if ((k + frame) % 4 == 0) {
        engine.Destroy(*between[k]);
        between[k] = nullptr;
      } else if (k % 2 == 0) {  // switched off becomes inactive, and the other way
        auto* c = between[k]->GetComponent<rt::Collider>();
        const bool off = !c->enabled();
        between[k]->SetActive(!off);
        c->SetEnabled(off);
      }
    }
    for (size_t i = 0; i < placed.size(); ++i) {
      const rt::Quat turn = rt::Quat::Euler(0, 17.0f * static_cast<float>(i % 7), 0);
      for (rt::SceneObject* o : {placed[i].mixed, placed[i].alone})
        o->localRotation = o->localRotation * turn;
    }
  }
  EXPECT_GT(touching, 400u) << "crowded enough to tell";
}

// Callbacks that switch colliders off, remove objects and add colliders while a crowd's many
// contacts are being told: each later contact is told, or not, by the colliders as they are at
// that moment, as the rules say (an exit to colliders still on, an entry to colliders on and not
// removed), in the order of registration.
TEST_F(PhysicsTest, CallbacksThatChangeCollidersMidStepGoverTheContactsToldAfterThem) {
  gHeard.clear();
  FixedSequence next{31};
  struct Ball {
    rt::SceneObject* object;
    rt::SphereCollider* collider;
    bool removed = false, gone = false;  // removed this frame; freed with its end
  };
  std::vector<Ball> balls;
  // Reacts to what it hears by a rule the model below follows too.
  class Meddler : public Numbered {
   public:
    std::vector<Ball>* balls = nullptr;
    rt::Engine* world = nullptr;
    int* joined = nullptr;
    void OnTriggerEnter(rt::Collider& other) override {
      Numbered::OnTriggerEnter(other);
      const int them = other.gameObject().GetComponent<Numbered>()->number;
      if ((number + them) % 7 == 0) other.SetEnabled(false);
      if ((number * 3 + them) % 11 == 0) {
        world->Destroy(gameObject());
        (*balls)[number].removed = true;
      }
      // A far one joins, away from all the others: the records grow while they are being read.
      if (them % 13 == 0) {
        auto& far = world->CreateObject("far");
        far.localPosition = {1000.0f + 2 * static_cast<float>((*joined)++), 0, 1000};
        far.AddComponent<rt::SphereCollider>();
      }
    }
    void OnTriggerExit(rt::Collider& other) override {
      Numbered::OnTriggerExit(other);
      const int them = other.gameObject().GetComponent<Numbered>()->number;
      if ((number + them) % 5 == 0) other.SetEnabled(false);
    }
  };
  int joined = 0;
  for (int i = 0; i < 300; ++i) {
    auto& o = Sphere(std::to_string(i), {next() * 18, 0, next() * 18}, 0.35f + next() * 0.5f);
    auto& m = o.AddComponent<Meddler>();
    m.number = i;
    m.balls = &balls;
    m.world = &engine;
    m.joined = &joined;
    balls.push_back({&o, o.GetComponent<rt::SphereCollider>()});
  }
  // What the step tells, worked out from all pairs with the same rules as the callbacks.
  std::set<std::pair<int, int>> before;
  auto expectStep = [&] {
    std::vector<bool> on(balls.size()), removed(balls.size());
    for (size_t i = 0; i < balls.size(); ++i) {
      on[i] = !balls[i].gone && balls[i].collider->enabled();
      removed[i] = balls[i].removed;
    }
    std::set<std::pair<int, int>> now;
    for (size_t i = 0; i < balls.size(); ++i)
      for (size_t j = i + 1; j < balls.size(); ++j) {
        if (!on[i] || !on[j] || removed[i] || removed[j]) continue;
        const float r = balls[i].collider->radius + balls[j].collider->radius;
        if ((rt::Vec3(balls[i].object->localPosition) - balls[j].object->localPosition)
                .SqrMagnitude() <= r * r)
          now.insert({static_cast<int>(i), static_cast<int>(j)});
      }
    std::vector<Heard> told;
    for (const auto& [i, j] : before) {
      if (now.count({i, j}) || !on[i] || !on[j]) continue;
      for (auto [self, other] : {std::pair{i, j}, std::pair{j, i}}) {
        told.push_back({false, self, other});
        if ((self + other) % 5 == 0) on[other] = false;
      }
    }
    for (const auto& [i, j] : now) {
      if (before.count({i, j}) || !on[i] || !on[j] || removed[i] || removed[j]) continue;
      for (auto [self, other] : {std::pair{i, j}, std::pair{j, i}}) {
        told.push_back({true, self, other});
        if ((self + other) % 7 == 0) on[other] = false;
        if ((self * 3 + other) % 11 == 0) removed[self] = true;
      }
    }
    before = now;
    return told;
  };
  size_t told = 0;
  for (int frame = 0; frame < 6; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<Heard> expected = expectStep();
    gHeard.clear();
    Frames(1);
    EXPECT_EQ(gHeard, expected);
    told += expected.size();
    // Removed ones leave with the frame's end; the rest move a little and some come back on.
    for (size_t i = 0; i < balls.size(); ++i) {
      if (balls[i].removed) balls[i].gone = true;
      if (balls[i].gone) continue;
      balls[i].object->localPosition += rt::Vec3{next() - 0.5f, 0, next() - 0.5f} * 0.6f;
      if (i % 3 == 0) balls[i].collider->SetEnabled(true);
    }
  }
  EXPECT_GT(told, 400u) << "enough contacts told to keep the look-ahead busy";
}

// The step keeps a collider's turned offset from frame to frame; a new rotation, offset or scale
// must move the collider all the same.
TEST_F(PhysicsTest, AnOffsetColliderFollowsItsObjectsTurnAndScale) {
  auto& turning = engine.CreateObject("turning");
  auto& sphere = turning.AddComponent<rt::SphereCollider>();
  sphere.radius = 0.5f;
  sphere.center = {2, 0, 0};
  auto& log = turning.AddComponent<ContactLog>();
  auto& box = engine.CreateObject("box");
  box.AddComponent<rt::BoxCollider>().center = {0, 0, 2};
  box.localPosition = {-2, 0, -2};  // the box sits at -2, 0, 0 while unturned
  Frames(1);
  EXPECT_TRUE(log.events.empty());
  turning.localRotation = rt::Quat::Euler(0, 180, 0);  // the sphere swings round to -2, 0, 0
  Frames(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter box"});
  turning.localScale = {3, 1, 1};  // the sphere goes out to -6, 0, 0
  Frames(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter box", "exit box"}));
  box.localRotation = rt::Quat::Euler(0, 90, 0);  // the box's offset swings round to 2, 0, 0
  box.localPosition = {-8, 0, 0};                 // so the box sits at -6, 0, 0, on the sphere
  Frames(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter box", "exit box", "enter box"}));
  sphere.center = {0, 0, 0};  // back to the object's own place
  Frames(1);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"enter box", "exit box", "enter box", "exit box"}));
}

TEST_F(PhysicsTest, CollidersOfALayerThatMeetsNoneStillStopARay) {
  engine.physics().SetLayers({"lock", "enemies"}, {});
  auto& lock = Sphere("lock", {0, 0, 0});
  lock.GetComponent<rt::Collider>()->layer = engine.physics().LayerIndex("lock");
  auto& log = lock.AddComponent<ContactLog>();
  Sphere("enemy", {0.2f, 0, 0}).GetComponent<rt::Collider>()->layer =
      engine.physics().LayerIndex("enemies");
  Frames(1);
  EXPECT_TRUE(log.events.empty());
  auto hit = engine.physics().Raycast({{0, 0, -10}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name, "lock");
}

TEST_F(PhysicsTest, CameraRayHitsTheNearestColliderUnderThePoint) {
  auto& cam = engine.CreateObject("cam");
  cam.tag = "MainCamera";
  cam.AddComponent<rt::Camera>();
  cam.localPosition = {0, 0, -10};
  Sphere("near", {0, 0, 0});
  Sphere("far", {0, 0, 5});
  Sphere("aside", {4, 0, 0});
  Frames(1);
  rt::Camera* camera = engine.mainCamera();
  ASSERT_NE(camera, nullptr);
  auto hit = engine.physics().Raycast(camera->ScreenPointToRay({960, 540}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name, "near");
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  const rt::Vec3 onScreen = camera->WorldToScreenPoint({4, 0, 0});
  auto side = engine.physics().Raycast(camera->ScreenPointToRay({onScreen.x, onScreen.y}));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->collider->gameObject().name, "aside");
}

// ---- UI ----

class UiTest : public EngineTest {
 protected:
  UiTest() { canvas.AddComponent<rt::Canvas>(); }
  rt::Button& MakeButton(const std::string& name, rt::Vec2 at, rt::SceneObject* parent = nullptr) {
    auto& o = engine.CreateObject(name, parent ? parent : &canvas);
    o.AddComponent<rt::RectTransform>().Place({0, 0}, at, {200, 100});
    o.AddComponent<rt::Image>();
    auto& b = o.AddComponent<rt::Button>();
    b.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  void Click(rt::Vec2 p) {
    engine.Post({rt::InputEvent::Kind::PointerDown, p});
    engine.Post({rt::InputEvent::Kind::PointerUp, p});
    Frames(1);
  }
  rt::SceneObject& canvas = engine.CreateObject("Canvas");
  std::vector<std::string> clicks;
};

TEST_F(UiTest, ClickReachesTheTopmostElementOnly) {
  MakeButton("under", {100, 100});
  MakeButton("over", {150, 150});
  Click({160, 160});  // both cover this point; the later one is drawn on top
  Click({110, 110});  // only "under" is here
  Click({1000, 1000});
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(UiTest, HiddenDisabledOrNonInteractableControlsIgnoreClicks) {
  auto& hidden = MakeButton("hidden", {0, 0});
  hidden.gameObject().SetActive(false);
  auto& locked = MakeButton("locked", {300, 0});
  locked.interactable = false;
  auto& panel = engine.CreateObject("panel", &canvas);
  panel.AddComponent<rt::Canvas>().SetEnabled(false);
  MakeButton("offCanvas", {600, 0}, &panel);
  for (float x : {50.f, 350.f, 650.f})
    Click({x, 50});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, LayoutScalesWithTheScreenWithoutStretching) {
  auto& o = engine.CreateObject("corner", &canvas);
  auto& rect = o.AddComponent<rt::RectTransform>();
  rect.Place({1, 1}, {-10, -10}, {100, 50});  // bottom right corner
  engine.SetScreenSize(1280, 720);            // two thirds of the reference
  const rt::Rect r = rect.ScreenRect();
  EXPECT_NEAR(r.x + r.width, 1280 - 10 * 2.0f / 3, 1e-3);
  EXPECT_NEAR(r.width / r.height, 2.0f, 1e-4);
  engine.SetScreenSize(2560, 1080);  // wider than the reference: scale by height
  const rt::Rect wide = rect.ScreenRect();
  EXPECT_NEAR(wide.width, 100, 1e-3);
  EXPECT_NEAR(wide.x + wide.width, 2550, 1e-3);
}

TEST_F(UiTest, OnATouchScreenSmallControlsGrowAboutTheirMiddleAndStayOnTheScreen) {
  engine.SetScreenSize(1920, 1080);  // canvas units are screen pixels
  struct Case {
    const char* what;
    rt::Vec2 anchor, position, size;
    int control;  // 0 none, 1 a button, 2 a toggle (which takes clicks only)
    float least;
    rt::Rect expected;
  };
  const Case cases[] = {
      {"too low: grows up and down",
       {0, 0},
       {500, 500},
       {200, 100},
       true,
       120,
       {500, 490, 200, 120}},
      {"too small both ways", {0, 0}, {500, 500}, {80, 60}, 1, 120, {480, 470, 120, 120}},
      {"at the top left: kept on the screen",
       {0, 0},
       {0, 0},
       {80, 60},
       true,
       120,
       {0, 0, 120, 120}},
      {"at the bottom right: kept on the screen",
       {1, 1},
       {0, 0},
       {60, 60},
       true,
       120,
       {1800, 960, 120, 120}},
      {"exactly the least: as laid out",
       {0, 0},
       {500, 500},
       {120, 120},
       true,
       120,
       {500, 500, 120, 120}},
      {"one under: grows", {0, 0}, {500, 500}, {119, 121}, 1, 120, {499.5f, 500, 120, 121}},
      {"a toggle", {0, 0}, {500, 500}, {60, 60}, 2, 120, {470, 470, 120, 120}},
      {"not a control: as laid out", {0, 0}, {500, 500}, {50, 50}, 0, 120, {500, 500, 50, 50}},
      {"no least size (not touch): as laid out",
       {0, 0},
       {500, 500},
       {50, 50},
       true,
       0,
       {500, 500, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& o = engine.CreateObject(c.what, &canvas);
    auto& rect = o.AddComponent<rt::RectTransform>();
    rect.Place(c.anchor, c.position, c.size);
    o.AddComponent<rt::Image>();
    if (c.control == 1) o.AddComponent<rt::Button>();
    if (c.control == 2) o.AddComponent<rt::Toggle>();
    // A caption over the whole control follows its box.
    auto& caption = engine.CreateObject("caption", &o);
    caption.AddComponent<rt::RectTransform>().Stretch();
    engine.minControlSize = c.least;
    for (const rt::Rect& r :
         {rect.ScreenRect(), caption.GetComponent<rt::RectTransform>()->ScreenRect()}) {
      EXPECT_NEAR(r.x, c.expected.x, 1e-3);
      EXPECT_NEAR(r.y, c.expected.y, 1e-3);
      EXPECT_NEAR(r.width, c.expected.width, 1e-3);
      EXPECT_NEAR(r.height, c.expected.height, 1e-3);
    }
    engine.minControlSize = 0;
    o.SetActive(false);
  }
}

TEST_F(UiTest, APressOnAGrownControlsNewEdgeReachesIt) {
  engine.SetScreenSize(1920, 1080);
  MakeButton("small", {400, 400}).gameObject().GetComponent<rt::RectTransform>()->sizeDelta = {200,
                                                                                               40};
  Click({500, 450});  // below its drawn box (400..440), within the grown one (390..450)
  EXPECT_TRUE(clicks.empty());
  engine.minControlSize = 60;
  Click({500, 450});
  EXPECT_EQ(clicks, std::vector<std::string>{"small"});
}

class DragLog : public rt::Behaviour {
 public:
  rt::Vec2 total{};
  int begins = 0, ends = 0;
  void OnBeginDrag(rt::PointerEvent&) override { ++begins; }
  void OnDrag(rt::PointerEvent& e) override { total = total + e.delta; }
  void OnEndDrag(rt::PointerEvent&) override { ++ends; }
};

TEST_F(UiTest, DragReachesTheHandlerAboveTheHitElementAndIsNotAClick) {
  auto& area = engine.CreateObject("area", &canvas);
  area.AddComponent<rt::RectTransform>().Stretch();
  auto& drag = area.AddComponent<DragLog>();
  auto& button = MakeButton("inside", {100, 100}, &area);
  (void)button;
  engine.Post({rt::InputEvent::Kind::PointerDown, {150, 150}});
  for (int i = 1; i <= 5; ++i)
    engine.Post({rt::InputEvent::Kind::PointerMove, {150.f + 10 * i, 150}});
  engine.Post({rt::InputEvent::Kind::PointerUp, {200, 150}});
  Frames(1);
  EXPECT_EQ(drag.begins, 1);
  EXPECT_EQ(drag.ends, 1);
  EXPECT_FLOAT_EQ(drag.total.x, 50.0f) << "the move that reaches the threshold is part of it";
  EXPECT_TRUE(clicks.empty());
}

// ---- Animator ----

class Shooter : public rt::Behaviour {
 public:
  int shots = 0;
  void Shoot() { ++shots; }
  std::span<const rt::Operation> Operations() const override {
    static constexpr rt::Operation kOps[] = {rt::Op<&Shooter::Shoot>("Shoot")};
    return kOps;
  }
};

TEST_F(EngineTest, AnimatorTriggersMoveStatesAndEventsCallOperations) {
  auto controller = std::make_shared<rt::AnimatorController>();
  controller->states = {{"idle", 1, true, {}}, {"shoot", 0.5f, false, {{0.25f, "Shoot"}}}};
  controller->transitions = {
      {"idle", "shoot", {{"fire", rt::AnimatorController::Condition::Kind::Trigger}}, -1},
      {"shoot", "idle", {}, 1.0f}};
  controller->defaultState = "idle";
  auto& o = engine.CreateObject("soldier");
  auto& shooter = o.AddComponent<Shooter>();
  auto& animator = o.AddComponent<rt::Animator>();
  animator.controller = controller;
  RunFor(2);
  EXPECT_EQ(animator.currentState(), "idle");
  EXPECT_EQ(shooter.shots, 0);
  animator.SetTrigger("fire");
  RunFor(0.1);
  EXPECT_EQ(animator.currentState(), "shoot");
  RunFor(1);
  EXPECT_EQ(shooter.shots, 1) << "one shot per play of the clip";
  EXPECT_EQ(animator.currentState(), "idle") << "back once the clip has played";
}

}  // namespace

namespace {

// Bools set before the controller comes, names it does not read, and a swap of controllers
// in mid-run all keep their values by name, whether the controller was resolved when built
// (as content loading does) or is resolved by the animator itself.
TEST_F(EngineTest, AnimatorParametersKeepTheirValuesByName) {
  using K = rt::AnimatorController::Condition::Kind;
  for (const bool resolvedWhenBuilt : {true, false}) {
    SCOPED_TRACE(resolvedWhenBuilt ? "resolved when built" : "resolved by the animator");
    auto make = [resolvedWhenBuilt] {
      auto c = std::make_shared<rt::AnimatorController>();
      c->states = {{"idle", 1, true, {}}, {"run", 1, true, {}}};
      c->transitions = {{"idle", "run", {{"run", K::IsTrue}}, -1},
                        {"run", "idle", {{"run", K::IsFalse}}, -1}};
      c->defaultState = "idle";
      if (resolvedWhenBuilt) c->Resolve();
      return c;
    };
    auto& animator = engine.CreateObject("unit").AddComponent<rt::Animator>();
    animator.SetBool("run", true);
    animator.SetBool("ghost", true);  // read by no transition
    animator.controller = make();
    Frames(2);
    EXPECT_EQ(animator.currentState(), "run");
    EXPECT_TRUE(animator.GetBool("ghost"));
    animator.SetBool("run", false);
    Frames(1);
    EXPECT_EQ(animator.currentState(), "idle");
    animator.SetBool("run", true);
    animator.controller = make();  // another controller, the state entered under the first
    Frames(1);
    EXPECT_EQ(animator.currentState(), "run");
    EXPECT_TRUE(animator.GetBool("run") && animator.GetBool("ghost"));
  }
}

// An animator whose transitions found nothing to do looks again as soon as anything they read
// may have changed: a parameter (set by name or by id), a state played, a controller swapped.
TEST_F(EngineTest, AnimatorLooksAgainWhenAParameterTheStateOrTheControllerChanges) {
  using K = rt::AnimatorController::Condition::Kind;
  auto make = [](bool withExit) {
    auto c = std::make_shared<rt::AnimatorController>();
    c->states = {{"a", 1, true, {}}, {"b", 1, true, {}}, {"c", 1, true, {}}};
    c->transitions = {{"a", "b", {{"go", K::IsTrue}}, -1}};
    if (withExit) c->transitions.push_back({"b", "c", {{"go", K::IsTrue}}, -1});
    c->defaultState = "a";
    c->Resolve();
    return c;
  };
  auto& animator = engine.CreateObject("unit").AddComponent<rt::Animator>();
  const rt::Animator::ParameterId go = animator.Parameter("go");  // before any controller
  animator.controller = make(false);
  Frames(3);
  EXPECT_EQ(animator.currentState(), "a");
  animator.SetBool(go, true);
  Frames(1);
  EXPECT_EQ(animator.currentState(), "b") << "set by id";
  EXPECT_TRUE(animator.GetBool("go")) << "the id and the name are one parameter";
  Frames(3);
  animator.Play("a");
  Frames(1);
  EXPECT_EQ(animator.currentState(), "b") << "a state played is looked at afresh";
  Frames(3);
  animator.controller = make(true);
  Frames(1);
  EXPECT_EQ(animator.currentState(), "c") << "a swapped controller's transitions are looked at";
  animator.SetBool(rt::Animator::ParameterId{}, false);  // an id of nothing sets nothing
  EXPECT_TRUE(animator.GetBool(go));
  animator.Play("a");
  Frames(1);
  EXPECT_EQ(animator.currentState(), "b");
  animator.SetBool("go", false);
  animator.Play("a");
  Frames(3);
  EXPECT_EQ(animator.currentState(), "a");
  animator.SetBool("go", true);
  Frames(1);
  EXPECT_EQ(animator.currentState(), "b") << "set by name";
}

// Frames with nothing to decide still move the clip on: a looping clip wraps and fires its
// events every time round, a clip that does not loop stops at its end, and an any-state
// transition does not start its own state over.
TEST_F(EngineTest, AnimatorClipsRunOnWhileNothingChanges) {
  using K = rt::AnimatorController::Condition::Kind;
  auto c = std::make_shared<rt::AnimatorController>();
  c->states = {{"attack", 0.5f, true, {{0.25f, "Shoot"}}}, {"dead", 1, false, {}}};
  c->transitions = {{"", "dead", {{"dead", K::Trigger}}, -1}};
  c->defaultState = "attack";
  c->Resolve();
  auto& o = engine.CreateObject("unit");
  auto& shooter = o.AddComponent<Shooter>();
  auto& animator = o.AddComponent<rt::Animator>();
  animator.controller = c;
  RunFor(2.1);
  EXPECT_EQ(shooter.shots, 4) << "once a loop";
  EXPECT_LT(animator.stateTime(), 0.5f);
  animator.SetTrigger("dead");
  Frames(1);
  EXPECT_EQ(animator.currentState(), "dead");
  RunFor(0.5);
  animator.SetTrigger("dead");
  Frames(1);
  EXPECT_GT(animator.stateTime(), 0.5f) << "not started over by its own any-state transition";
  RunFor(1);
  EXPECT_FLOAT_EQ(animator.stateTime(), 1.0f) << "stopped at its end";
  EXPECT_EQ(shooter.shots, 4);
}

}  // namespace
