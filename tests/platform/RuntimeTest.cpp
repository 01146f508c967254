// The frame loop's promises: order of callbacks, removal at the end of the frame, handles that
// go none, routines that end with their owner, and the game clock.
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using vdtest::EngineTest;

// Call order shared by the behaviours below: each traced callback appends "name.Callback". Tests
// compare the whole vector, so a missing, extra or misplaced call fails them alike. It outlives a
// single test, so the fixture empties it, and tests clear it midway to drop the wake and start
// calls they don't care about.
std::vector<std::string> gTrace;

// Traces its callbacks under its object's name.
class Tracer : public rt::Behaviour {
 public:
  // Reads the name at the moment of the call, so a trace shows what the object was called when the
  // callback ran. The template test relies on this.
  std::string Id() const { return gameObject().name; }
  void Awake() override { gTrace.push_back(Id() + ".Awake"); }
  void OnEnable() override { gTrace.push_back(Id() + ".OnEnable"); }
  void Start() override { gTrace.push_back(Id() + ".Start"); }
  void Update() override { gTrace.push_back(Id() + ".Update"); }
  void OnDisable() override { gTrace.push_back(Id() + ".OnDisable"); }
  void OnDestroy() override { gTrace.push_back(Id() + ".OnDestroy"); }
  void Ping() { gTrace.push_back(Id() + ".Ping"); }
  // The table through which "Ping" is found by name in Invoke, InvokeRepeating and SendMessage. It
  // is static because the returned span merely points at it and must stay valid after the call.
  std::span<const rt::Operation> Operations() const override {
    static constexpr rt::Operation kOps[] = {rt::Op<&Tracer::Ping>("Ping")};
    return kOps;
  }
};

class RuntimeTest : public EngineTest {
 protected:
  // GoogleTest builds a new fixture for each test, so clearing here keeps one test's calls out of
  // the next one's trace.
  RuntimeTest() { gTrace.clear(); }
  // On an active object, Awake and OnEnable have already run when this returns; Start waits for a
  // frame. Under an inactive parent none of them has run yet.
  Tracer& Add(std::string id, rt::SceneObject* parent = nullptr) {
    return engine.CreateObject(std::move(id), parent).AddComponent<Tracer>();
  }
};

TEST_F(RuntimeTest, SceneObjectsAllWakeBeforeAnyStartsAndUpdateInCreationOrder) {
  engine.AddScene("Field", [](rt::Engine& e) {
    for (const char* id : {"a", "b"})
      e.CreateObject(id).AddComponent<Tracer>();
  });
  engine.LoadScene("Field");
  Frames(1);  // the switch happens at the end of this frame
  Frames(1);
  // Awake and OnEnable come as a pair per object while the scene is built. Start and Update are
  // passes over all objects: both starts come before the first update.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",
                                              "a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(RuntimeTest, BehaviourCreatedDuringFrameStartsNextFrame) {
  Add("a");
  Frames(1);
  gTrace.clear();
  Add("late");
  EXPECT_EQ(gTrace, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  Frames(1);
  // The start of "late" comes ahead of the update of the older "a", since pending starts run
  // before the frame's updates.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start",
                                              "a.Update", "late.Update"}));
}

// A second class, so the update list holds runs of one class beside single ones.
class OtherTracer : public Tracer {
 public:
  // Writes the same text as the base. What matters is that the class differs, so that neighbours
  // in creation order may or may not share one.
  void Update() override { gTrace.push_back(Id() + ".Update"); }
};

TEST_F(RuntimeTest, UpdatesFollowCreationOrderAcrossClassesAsBehavioursComeAndGo) {
  // Parallel to made: the same index means the same behaviour in both, so make and remove must
  // change the two together.
  std::vector<std::string> living;
  std::vector<rt::Behaviour*> made;
  int next = 0;
  auto make = [&](bool other) {
    // The letter tells the class and the number the creation order, so a failed trace shows which
    // behaviour is out of place.
    const std::string id = (other ? "b" : "a") + std::to_string(next++);
    rt::SceneObject& o = engine.CreateObject(id);
    made.push_back(other ? static_cast<rt::Behaviour*>(&o.AddComponent<OtherTracer>())
                         : &o.AddComponent<Tracer>());
    living.push_back(id);
  };
  auto remove = [&](size_t at) {
    // Must come before the erase, which drops the pointer it needs. The object itself lasts until
    // the end of the next frame.
    engine.Destroy(made[at]->gameObject());
    made.erase(made.begin() + static_cast<std::ptrdiff_t>(at));
    living.erase(living.begin() + static_cast<std::ptrdiff_t>(at));
  };
  auto updatesNow = [&] {
    // In this frame new behaviours still trace Start and removed ones still trace a last Update.
    // Clearing afterwards leaves the second frame with nothing but the updates of the living.
    Frames(1);  // starts, removals
    gTrace.clear();
    Frames(1);
    std::vector<std::string> expected;
    for (const auto& id : living)
      expected.push_back(id + ".Update");
    return gTrace == expected;
  };
  // Runs of one, two and three of a class.
  for (bool other : {false, false, true, false, true, true, true, false})
    make(other);
  EXPECT_TRUE(updatesNow());
  // Removed from inside a run, a whole single one, the last; new ones at the end, some of the
  // last one's class, some of the other; several in one frame.
  const struct {
    // Each place counts in the list as the earlier removals left it: {0, 0, 0} takes the first
    // three, and {4, 1} takes the fifth and then the second.
    std::vector<size_t> removed;  // places in the living list, each after the one before
    std::vector<bool> added;
  } rounds[] = {
      {{1}, {}},          {{1}, {true}},     {{5}, {false, false}},
      {{0, 0}, {true}},   {{3}, {}},         {{2}, {false, true}},
      {{}, {true, true}}, {{4, 1}, {false}}, {{0, 0, 0}, {}},
  };
  // Rounds build on one another. The start is a0 a1 b2 a3 b4 b5 b6 a7; round one removes a1 from
  // its run, round two removes the lone b2 and adds b8, giving a0 a3 b4 b5 b6 a7 b8. Changing one
  // round therefore changes what the later ones test.
  for (const auto& round : rounds) {
    for (size_t at : round.removed)
      remove(at);
    for (bool other : round.added)
      make(other);
    EXPECT_TRUE(updatesNow()) << ::testing::PrintToString(gTrace) << " living "
                              << ::testing::PrintToString(living);
  }
}

TEST_F(RuntimeTest, RemovalHappensAtEndOfFrameChildrenFirstAndHandlesGoNone) {
  Tracer& parent = Add("parent");
  Add("child", &parent.gameObject());
  Frames(1);
  gTrace.clear();
  // Both handles are taken before the removal, because the plain reference parent must not be used
  // once the frame has ended.
  rt::Ref<Tracer> handle(parent);
  rt::Ref<rt::SceneObject> object(parent.gameObject());
  engine.Destroy(parent.gameObject());
  EXPECT_TRUE(handle) << "still there until the frame ends";
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(object);
  // Objects marked for removal still get this frame's Update, parent first. The removal then goes
  // the other way, and the child is disabled and destroyed completely before the parent is
  // touched.
  EXPECT_EQ(gTrace,
            (std::vector<std::string>{"parent.Update", "child.Update", "child.OnDisable",
                                      "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
  // Looks among inactive objects too, so a child that was merely switched off would be found and
  // fail the test.
  EXPECT_EQ(engine.FindIncludingInactive("child"), nullptr);
}

TEST_F(RuntimeTest, DelayedRemovalCountsGameTime) {
  Tracer& t = Add("t");
  rt::Ref<Tracer> handle(t);
  // The delay is in game seconds. Five seconds at scale zero add nothing, then 0.9 falls short of
  // 1.0 and a further 0.2 passes it.
  engine.Destroy(t.gameObject(), 1.0f);
  engine.SetTimeScale(0);
  RunFor(5);
  EXPECT_TRUE(handle);
  engine.SetTimeScale(1);
  RunFor(0.9);
  EXPECT_TRUE(handle);
  RunFor(0.2);
  EXPECT_FALSE(handle);
}

TEST_F(RuntimeTest, RemovingOneBehaviourKeepsTheObject) {
  Tracer& t = Add("t");
  auto& other = t.gameObject().AddComponent<Tracer>();
  Frames(1);
  rt::Ref<Tracer> gone(t);
  // Passing the behaviour instead of its object removes that one alone, so the lookup below then
  // finds the second Tracer on the same object.
  engine.Destroy(t);
  Frames(1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(other.gameObject().GetComponent<Tracer>(), &other);
}

TEST_F(RuntimeTest, DeactivationDisablesAndStopsUpdatesReactivationResumes) {
  Tracer& t = Add("t");
  Frames(1);
  gTrace.clear();
  t.gameObject().SetActive(false);
  Frames(2);
  t.gameObject().SetActive(true);
  Frames(1);
  // OnDisable and OnEnable run within SetActive. The two inactive frames leave no Update, and
  // coming back repeats neither Awake nor Start.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"t.OnDisable", "t.OnEnable", "t.Update"}));
}

TEST_F(RuntimeTest, InactiveObjectWakesOnlyWhenFirstActivated) {
  auto& parent = engine.CreateObject("parent");
  parent.SetActive(false);
  // The object itself is active, but its parent is not, and that is enough to hold back Awake.
  Tracer& t = Add("t", &parent);
  Frames(2);
  EXPECT_TRUE(gTrace.empty());
  parent.SetActive(true);
  Frames(1);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update"}));
  EXPECT_TRUE(t.isActiveAndEnabled());
}

// ---- Timed calls ----

TEST_F(RuntimeTest, RepeatingCallsAddUpWithoutDrift) {
  // Calls fall due at multiples of 0.25 s. If each were timed from the frame that served the one
  // before, late frames would add up and the count would drop below 40. The extra microsecond in
  // the run keeps rounding in the summed frame times from missing the call due at exactly 10.0.
  Tracer& t = Add("t");
  t.InvokeRepeating("Ping", 0.25f, 0.25f);
  // 10 s at 60 frames a second: due at 0.25, 0.5 ... 10.0 -> 40 calls, whatever the frame size.
  RunFor(10.0 + 1e-6);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "t.Ping"), 40);
}

TEST_F(RuntimeTest, CallsStopAtTimeScaleZeroAndEndWithTheirBehaviour) {
  Tracer& t = Add("t");
  int byCallable = 0;
  t.Invoke("Ping", 1.0f);
  // The callable holds a reference to a local that dies before the fixture's engine does, so it
  // must have stopped being called by the end of the test. Removing the owner below sees to that.
  t.Schedule([&] { ++byCallable; }, 0.5f, 0.5f);
  engine.SetTimeScale(0);
  RunFor(3);
  EXPECT_EQ(byCallable, 0);
  EXPECT_TRUE(t.IsInvoking("Ping"));
  engine.SetTimeScale(1);
  RunFor(1.01);
  // Due at 0.5 and 1.0, both within 1.01 s of game time; the single Ping is due at 1.0.
  EXPECT_EQ(byCallable, 2);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "t.Ping"), 1);
  engine.Destroy(t.gameObject());
  Frames(1);
  // Long enough for four more calls had the schedule outlived its behaviour.
  RunFor(2);
  EXPECT_EQ(byCallable, 2);
}

TEST_F(RuntimeTest, DelayedCallsGoOnWhileInactiveAndCancelStopsThem) {
  Tracer& t = Add("t");
  t.InvokeRepeating("Ping", 0.5f, 0.5f);
  t.gameObject().SetActive(false);
  // Timed calls are due at 0.5 and 1.0 and both arrive, although an inactive object gets no
  // Update.
  RunFor(1.01);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "t.Ping"), 2);
  t.CancelInvoke("Ping");
  EXPECT_FALSE(t.IsInvoking("Ping"));
  RunFor(2);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "t.Ping"), 2);
}

TEST_F(RuntimeTest, UnknownOperationIsLoggedNotFatal) {
  // Recording has to begin before the call, so that the message is caught whether it is logged on
  // Invoke or when the call falls due.
  rt::LogRecorder log;
  Tracer& t = Add("t");
  t.Invoke("Nope", 0);
  Frames(2);
  EXPECT_TRUE(log.Contains("Nope"));
}

// ---- Routines ----

class Waiter : public rt::Behaviour {
 public:
  std::vector<std::string> steps;
  // Adds a step after each wait, so the last entry tells which wait the routine has passed. It
  // writes to its own behaviour, which must therefore outlive it.
  rt::Routine Run(double game, double real) {
    steps.push_back("begin");
    co_await rt::WaitSeconds(game);
    steps.push_back("game");
    co_await rt::WaitRealSeconds(real);
    steps.push_back("real");
    co_await rt::NextFrame();
    steps.push_back("frame");
  }
  // Has no end of its own, so it stops only when its owner's removal or deactivation ends it.
  rt::Routine Forever() {
    while (true) {
      co_await rt::NextFrame();
      steps.push_back("tick");
    }
  }
};

TEST_F(RuntimeTest, RoutineRunsAtOnceToItsFirstWaitThenOnTheFrameLoop) {
  auto& w = engine.CreateObject("w").AddComponent<Waiter>();
  w.StartRoutine(w.Run(1.0, 1.0));
  EXPECT_EQ(w.steps, std::vector<std::string>{"begin"});
  RunFor(0.99);
  EXPECT_EQ(w.steps.size(), 1u);
  RunFor(0.05);
  EXPECT_EQ(w.steps.back(), "game");
  // The real-time wait starts when the game wait ends, not when the routine does. The remaining
  // time covers that second and the one-frame wait after it.
  RunFor(1.05);
  EXPECT_EQ(w.steps.back(), "frame");
}

TEST_F(RuntimeTest, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
  auto& w = engine.CreateObject("w").AddComponent<Waiter>();
  w.StartRoutine(w.Run(1.0, 1.0));
  engine.SetTimeScale(0);
  // Far longer than both waits together, yet the routine stays at "begin", because the real-time
  // wait isn't reached until the game wait is over.
  RunFor(5);
  EXPECT_EQ(w.steps, std::vector<std::string>{"begin"});
  engine.SetTimeScale(1);
  RunFor(1.05);
  engine.SetTimeScale(0);  // the real-time wait runs on regardless
  RunFor(1.05);
  // Getting to "frame" shows that NextFrame passes at scale zero as well: it waits for a frame,
  // not for game time.
  EXPECT_EQ(w.steps.back(), "frame");
}

TEST_F(RuntimeTest, RoutinesEndWithTheirOwnerRemovedOrDeactivated) {
  auto& a = engine.CreateObject("a").AddComponent<Waiter>();
  auto& b = engine.CreateObject("b").AddComponent<Waiter>();
  a.StartRoutine(a.Forever());
  b.StartRoutine(b.Forever());
  Frames(3);
  EXPECT_EQ(a.steps.size(), 3u);
  b.gameObject().SetActive(false);
  Frames(2);
  b.gameObject().SetActive(true);
  Frames(2);
  // Three ticks came before the deactivation. Neither the two inactive frames nor the two after
  // reactivation add one.
  EXPECT_EQ(b.steps.size(), 3u) << "a routine does not come back with its object";
  engine.Destroy(a.gameObject());
  Frames(3);
  // Counts the routines still held by the scheduler, so it covers the one ended by deactivation as
  // well as the one ended by removal.
  EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

class FrameEnd : public rt::Behaviour {
 public:
  // Owned by the test and used without a null check, so it must be set before the first frame
  // runs.
  std::vector<std::string>* log = nullptr;
  void Update() override { log->push_back("update"); }
  rt::Routine Run() {
    for (int i = 0; i < 2; ++i) {
      co_await rt::EndOfFrame();
      log->push_back("end of frame");
      co_await rt::NextFrame();
      log->push_back("next frame");
    }
  }
};

TEST_F(RuntimeTest, EndOfFrameWaitsComeAfterTheFramesWorkAndAlternateWithFrameWaits) {
  std::vector<std::string> log;
  auto& f = engine.CreateObject("f").AddComponent<FrameEnd>();
  f.log = &log;
  f.StartRoutine(f.Run());
  Frames(3);
  // By frame: update, end of frame; update, next frame, end of frame; update, next frame. A
  // NextFrame wait resumes after that frame's Update, and an EndOfFrame wait begun there ends in
  // the same frame. The loop finishes in the third frame, so no further end of frame follows.
  EXPECT_EQ(log, (std::vector<std::string>{"update", "end of frame", "update", "next frame",
                                           "end of frame", "update", "next frame"}));
}

// ---- Clock ----

TEST_F(RuntimeTest, ClockScalesGameTimeAndClampsStalls) {
  engine.SetTimeScale(2);
  engine.Step(0.1);
  // 0.1 s at scale 2 gives 0.2 s of game time, while the real time below stays at 0.1.
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.2f);
  EXPECT_DOUBLE_EQ(engine.time().realtimeSinceStartup, 0.1);
  engine.Step(10.0);  // a stall counts as the maximum frame only
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.25f);
  EXPECT_EQ(engine.time().frameCount, 2u);
}

// ---- Scenes ----

TEST_F(RuntimeTest, SceneSwitchRemovesAllButKeptObjects) {
  engine.AddScene("One", [](rt::Engine& e) {
    e.CreateObject("local");
    auto& kept = e.CreateObject("kept");
    e.CreateObject("keptChild", &kept);
    // Keeping an object keeps its children too; keptChild is never marked itself.
    e.DontDestroyOnLoad(kept);
  });
  engine.AddScene("Two", [](rt::Engine& e) { e.CreateObject("fresh"); });
  // Scenes are numbered in the order they were added, so 0 is "One" and, further down, "Two" has
  // index 1.
  engine.LoadScene(0);
  Frames(1);
  EXPECT_EQ(engine.activeSceneName(), "One");
  engine.LoadScene("Two");
  Frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_EQ(engine.Find("local"), nullptr);
  EXPECT_NE(engine.Find("kept"), nullptr);
  EXPECT_NE(engine.Find("keptChild"), nullptr);
  EXPECT_NE(engine.Find("fresh"), nullptr);
}

TEST_F(RuntimeTest, AsyncLoadReportsProgressThenDone) {
  engine.AddScene("Menu", [](rt::Engine& e) { e.CreateObject("menu"); });
  auto op = engine.LoadSceneAsync("Menu");
  EXPECT_FALSE(op->isDone);
  // Below any progress from zero up, so the first comparison passes and later ones check that
  // progress never falls.
  float last = -1;
  int frames = 0;
  // The cap turns a load that never finishes into a failed expectation instead of a hung test.
  while (!op->isDone && frames < 100) {
    EXPECT_GE(op->progress, last);
    last = op->progress;
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine.activeSceneName(), "Menu");
}

TEST_F(RuntimeTest, LoadingAnUnknownSceneSaysSoAndStaysPut) {
  rt::LogRecorder log;
  engine.AddScene("Here", [](rt::Engine& e) { e.CreateObject("here"); });
  engine.LoadScene("Here");
  Frames(1);
  auto op = engine.LoadSceneAsync("MainMenu");
  Frames(10);
  EXPECT_TRUE(op->failed);
  // A failed load never counts as done, so code that waits for isDone must also look at failed or
  // it would wait for ever.
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine.activeSceneName(), "Here");
  EXPECT_TRUE(log.Contains("scene \"MainMenu\" is not in the build"));
}

// ---- Templates and messages ----

TEST_F(RuntimeTest, TemplateCopyWakesWithAuthoredValuesInPlace) {
  rt::Template prefab("Thing", [](rt::SceneObject& root) {
    root.tag = "Enemy";
    root.name = "copy";
    root.AddComponent<Tracer>();
    root.engine().CreateObject("part", &root);
  });
  engine.resources().Register(prefab);
  auto loaded = engine.resources().Load("Thing");
  // Stops the test here on an empty result, since the next line dereferences it.
  ASSERT_TRUE(loaded);
  auto& copy = engine.Instantiate(*loaded, {1, 2, 3}, rt::Quat::Identity());
  EXPECT_EQ(gTrace.front(), "copy.Awake") << "the id was authored before Awake";
  EXPECT_EQ(copy.position(), (rt::Vec3{1, 2, 3}));
  EXPECT_NE(copy.FindChild("part"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Enemy"), &copy);
  // The result counts the behaviours that answered. The child "part" has no Tracer, so the root's
  // is the one.
  EXPECT_EQ(copy.SendMessage("Ping"), 1);
  EXPECT_FALSE(engine.resources().Load("Missing"));
}

// World values follow every parent's position and rotation, and the scale of the direct
// parent, in that order; setting them back gives the local values that produce them.
TEST_F(RuntimeTest, WorldTransformFollowsTheWholeParentChain) {
  auto near = [](rt::Vec3 a, rt::Vec3 b) { return rt::Distance(a, b) < 1e-5f; };
  rt::SceneObject& root = engine.CreateObject("root");
  root.localPosition = {10, 0, 0};
  root.localRotation = rt::Quat::AngleAxis(90, rt::Vec3::Up());  // +x turns to -z
  root.localScale = {2, 2, 2};
  rt::SceneObject& child = engine.CreateObject("child", &root);
  child.localPosition = {1, 0, 0};
  child.localRotation = rt::Quat::AngleAxis(90, rt::Vec3::Up());
  child.localScale = {1, 1, 3};
  rt::SceneObject& leaf = engine.CreateObject("leaf", &child);
  leaf.localPosition = {0, 0, 1};
  // {1, 0, 0} scaled by 2 is {2, 0, 0}, the quarter turn makes it {0, 0, -2}, and the root's
  // position adds 10 to x.
  EXPECT_TRUE(near(child.position(), {10, 0, -2})) << "the root's scale, then its rotation";
  // {0, 0, 1} scaled by 3 is {0, 0, 3}, half a turn makes it {0, 0, -3}, and the child's position
  // brings it to -5. The root's scale doesn't reach the leaf's own offset; if it did, z would be
  // -8.
  EXPECT_TRUE(near(leaf.position(), {10, 0, -5})) << "the child's scale and both turns";
  EXPECT_LT(rt::Angle(leaf.rotation(), rt::Quat::AngleAxis(180, rt::Vec3::Up())), 1e-3f);
  EXPECT_TRUE(near(leaf.forward(), {0, 0, -1}));

  leaf.SetPosition({10, 3, -8});
  // Less the child's position this is {0, 3, -6}; undoing the half turn gives {0, 3, 6}, and
  // dividing by the scale {1, 1, 3} gives {0, 3, 2}.
  EXPECT_TRUE(near(leaf.localPosition, {0, 3, 2})) << "back through the turn and the scale";
  EXPECT_TRUE(near(leaf.position(), {10, 3, -8}));
  leaf.SetRotation(rt::Quat::Identity());
  EXPECT_LT(rt::Angle(leaf.rotation(), rt::Quat::Identity()), 1e-3f);
  // To face the world's way under parents turned by 180 degrees in all, the leaf needs a half turn
  // of its own.
  EXPECT_LT(rt::Angle(leaf.localRotation, rt::Quat::AngleAxis(180, rt::Vec3::Up())), 1e-3f);
}

}  // namespace

// ---- Queries by type ----

class Unit : public rt::Behaviour {};
class Archer : public Unit {};
class Knight : public Unit {};

TEST_F(RuntimeTest, TypeQueriesFollowSceneOrderAndTheFramesRemovalsAndActivations) {
  // Writes a result as text, the object's name and then A for an Archer or K for anything else, so
  // one comparison checks members, order and class.
  auto name = [](const auto& units) {
    std::string s;
    for (Unit* u : units)
      s += u->gameObject().name + (dynamic_cast<Archer*>(u) ? "A " : "K ");
    return s;
  };
  rt::SceneObject& a = engine.CreateObject("a");
  Archer& first = a.AddComponent<Archer>();
  rt::SceneObject& b = engine.CreateObject("b");
  b.AddComponent<Knight>();
  rt::SceneObject& c = engine.CreateObject("c");
  Archer& third = c.AddComponent<Archer>();
  rt::SceneObject& hidden = engine.CreateObject("d");
  hidden.SetActive(false);
  hidden.AddComponent<Knight>();
  Knight& late = a.AddComponent<Knight>();  // an older object's newer behaviour
  Frames(1);

  // Objects in creation order, on each its behaviours in theirs, across the classes.
  EXPECT_EQ(name(engine.FindObjectsOfType<Unit>()), "aA aK bK cA ");
  EXPECT_EQ(name(engine.FindObjectsOfType<Unit>(true)), "aA aK bK cA dK ");
  EXPECT_EQ(name(engine.FindObjectsOfType<Archer>()), "aA cA ");
  // Object order decides, not the age of the behaviour: the knight on b was added earlier, but a
  // comes before b.
  EXPECT_EQ(engine.FindObjectOfType<Knight>(), &late);
  EXPECT_EQ(engine.FindObjectOfType<Unit>(), &first);

  // Counts for queries at once, with no frame in between.
  hidden.SetActive(true);
  EXPECT_EQ(name(engine.FindObjectsOfType<Knight>()), "aK bK dK ");

  // A removed object leaves at once; a removed behaviour counts until the frame's end, except
  // for the single pick, which passes over it as the object's own lookup does.
  engine.Destroy(b);
  engine.Destroy(first);
  engine.Destroy(third);
  EXPECT_EQ(name(engine.FindObjectsOfType<Unit>()), "aA aK cA dK ");
  // The list above still has aA, which is marked for removal, but the single pick skips it and
  // takes the next behaviour on the same object.
  EXPECT_EQ(engine.FindObjectOfType<Unit>(), &late);
  EXPECT_EQ(engine.FindObjectOfType<Archer>(), nullptr);
  Frames(1);
  EXPECT_EQ(name(engine.FindObjectsOfType<Unit>()), "aK dK ");

  // What comes after takes its place at the end.
  engine.CreateObject("e").AddComponent<Archer>();
  // Added after e's archer but listed before it, because c is the older object and its place goes
  // by the object.
  c.AddComponent<Archer>();
  EXPECT_EQ(name(engine.FindObjectsOfType<Unit>()), "aK cA dK eA ");
  // With the hidden object active by now, including inactive ones adds nothing.
  EXPECT_EQ(engine.FindObjectsOfType<Unit>().size(), engine.FindObjectsOfType<Unit>(true).size());
}

// Classes of their own, so nothing else here has asked about them yet.
class Crew : public rt::Behaviour {};
class Gunner : public Crew {};
class Loader : public Crew {};

// A query by a base class finds every class that is one, whether or not it was asked about
// that class before: here the later class first, by a lookup on one object.
TEST_F(RuntimeTest, TypeQueriesFindClassesNotAskedAboutBefore) {
  engine.CreateObject("g").AddComponent<Gunner>();
  rt::SceneObject& l = engine.CreateObject("l");
  l.AddComponent<Loader>();
  Frames(1);
  // Has to stay ahead of the scene queries: it asks about Crew on an object with a Loader, so
  // Gunner is still new to that question when the whole scene is searched.
  EXPECT_NE(l.GetComponent<Crew>(), nullptr);
  EXPECT_EQ(engine.FindObjectsOfType<Crew>().size(), 2u);
  EXPECT_EQ(engine.FindObjectOfType<Crew>()->gameObject().name, "g");
}

namespace {

// Starts at zero, so a count shows whether the state was freshly made. The same type serves as
// scene state and as run state, which are separate objects.
struct Tally {
  int count = 0;
};
// Reads its scene's tally when it goes: the old scene's removal callbacks still see their state.
class TallyReader : public rt::Behaviour {
 public:
  void OnDestroy() override {
    gTrace.push_back("gone at " + std::to_string(engine().SceneState<Tally>().count));
  }
};

TEST_F(RuntimeTest, SceneStateLastsItsSceneAndRunStateTheEngine) {
  engine.AddScene("A", [](rt::Engine& e) {
    e.CreateObject("reader").AddComponent<TallyReader>();
    e.SceneState<Tally>().count += 10;
  });
  // Belongs to the state in place before any load. The scene's builder adds 10 to a fresh zero;
  // had this 5 carried over, the check below would see 15.
  engine.SceneState<Tally>().count = 5;
  engine.RunState<Tally>().count = 1;
  engine.LoadScene("A");
  Frames(1);
  // The scene was built on fresh state, and the run's is one object apart from it.
  EXPECT_EQ(engine.SceneState<Tally>().count, 10);
  EXPECT_EQ(&engine.SceneState<Tally>(), &engine.SceneState<Tally>());
  engine.SceneState<Tally>().count = 42;
  engine.LoadScene("A");
  Frames(1);
  // The first load had no reader to remove. On the second, the old reader still sees 42, not the
  // count of the state built for its successor.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"gone at 42"}));
  EXPECT_EQ(engine.SceneState<Tally>().count, 10);
  EXPECT_EQ(engine.RunState<Tally>().count, 1);

  // Declared before the engine that is built on it, and so destroyed after it.
  rt::PrefStore otherPrefs;
  rt::Engine other(otherPrefs);
  // Run state belongs to one engine: the 1 set on the fixture's engine doesn't show in a second
  // one in the same process.
  EXPECT_EQ(other.RunState<Tally>().count, 0);
}

}  // namespace
