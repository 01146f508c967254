// The keyboard's shortcuts press the controls through the event system, as a click would.
#include "frontend/Shortcuts.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace {

// Hears the pointer going down and up on its control, as the fast-forward button does.
class Holdable : public rt::Behaviour {
 public:
  bool held = false;
  void OnPointerDown(rt::PointerEvent&) override { held = true; }
  void OnPointerUp(rt::PointerEvent&) override { held = false; }
};

class ShortcutsTest : public vdtest::EngineTest {
 protected:
  ShortcutsTest() {
    canvas = &engine.CreateObject("Canvas");
    canvas->AddComponent<rt::Canvas>();
  }
  rt::SceneObject& Control(std::string name, rt::Vec2 at, int& clicks) {
    auto& o = engine.CreateObject(std::move(name), canvas);
    o.AddComponent<rt::RectTransform>().Place({0, 0}, at, {200, 100});
    o.AddComponent<rt::Image>();
    o.AddComponent<rt::Button>().AddListener([&clicks] { ++clicks; });
    return o;
  }
  void Key(rt::Key key) {
    shortcuts.KeyDown(engine, key, mouse);
    shortcuts.KeyUp(engine, key, mouse);
    Frames(1);
  }

  rt::SceneObject* canvas;
  fe::KeyboardShortcuts shortcuts;
  rt::Vec2 mouse{1500, 900};
};

TEST_F(ShortcutsTest, PauseAndResumeShareTheirKeysAndTheShowingControlTakesThem) {
  int pauses = 0, resumes = 0;
  Control("ShowUI.5", {1600, 100}, pauses);
  auto& resume = Control("Resume", {800, 500}, resumes);
  resume.SetActive(false);
  Frames(1);
  Key(rt::Key::P);
  EXPECT_EQ(pauses, 1);
  resume.SetActive(true);  // the pause panel is up
  Key(rt::Key::Space);
  Key(rt::Key::P);
  EXPECT_EQ(resumes, 2);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(engine.input().mousePosition(), mouse);  // the pointer is back where the mouse is
}

TEST_F(ShortcutsTest, ACoveredOrMissingControlIgnoresItsKey) {
  int buys = 0, others = 0;
  Control("SpawnArcher", {100, 900}, buys);
  auto& cover = engine.CreateObject("Dim", canvas);  // over it, as a panel's dimmer is
  cover.AddComponent<rt::RectTransform>().Stretch();
  cover.AddComponent<rt::Image>();
  Frames(1);
  Key(rt::Key::Num1);
  EXPECT_EQ(buys, 0);
  cover.SetActive(false);
  Key(rt::Key::Num1);
  EXPECT_EQ(buys, 1);
  Control("Victory/Home", {100, 100}, others);
  EXPECT_FALSE(shortcuts.KeyDown(engine, rt::Key::Num2, mouse));  // no Rifleman control here
  EXPECT_FALSE(shortcuts.KeyDown(engine, rt::Key::Q, mouse));
  Frames(1);
  EXPECT_EQ(others, 0);
}

TEST_F(ShortcutsTest, FastForwardIsHeldWhileItsKeyIsDown) {
  auto& o = engine.CreateObject("FastForward", canvas);
  o.AddComponent<rt::RectTransform>().Place({0, 0}, {1700, 950}, {180, 120});
  o.AddComponent<rt::Image>();
  auto& hold = o.AddComponent<Holdable>();
  Frames(1);
  shortcuts.KeyDown(engine, rt::Key::F, mouse);
  Frames(30);
  EXPECT_TRUE(hold.held);
  shortcuts.KeyUp(engine, rt::Key::F, mouse);
  Frames(1);
  EXPECT_FALSE(hold.held);
}

}  // namespace
