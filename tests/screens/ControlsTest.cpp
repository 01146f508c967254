// The camera's drag and zoom, fast-forward, the toggle, the click sounds, the focus flag and the
// screenshot aid.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ads/BackgroundChecker.h"
#include "battle/EnemySpawner.h"
#include "config/Content.h"
#include "config/ControlsContent.h"
#include "config/ScreensContent.h"
#include "platform/Picture.h"
#include "scenes/BattleExtras.h"
#include "scenes/BattlePanels.h"
#include "screens/AudioManager.h"
#include "screens/CameraScript.h"
#include "screens/FastForward.h"
#include "screens/SmallControls.h"
#include "screens/SpeedControls.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using Kind = rt::InputEvent::Kind;

// The battle's HUD and panels, its camera, and the controls built over them from the shipped
// content.
class BattleControlsTest : public vdtest::EngineTest {
 protected:
  // Content that fails to load is reported without stopping the constructor, and the defaults stay
  // in place. The scene builder captures `this` and runs again at each load of "PlayScene", so
  // `panels` is filled in afresh and `lateButton` is read anew every time.
  BattleControlsTest() {
    auto screens = vd::LoadScreensContent(vd::DefaultContentDir());
    auto controls = vd::LoadControlsContent(vd::DefaultContentDir());
    EXPECT_TRUE(screens.content) << screens.error;
    EXPECT_TRUE(controls.content) << controls.error;
    if (screens.content) screensContent = *screens.content;
    if (controls.content) controlsContent = *controls.content;
    engine.SetAudio(&audio);
    engine.AddScene("PlayScene", [this](rt::Engine& e) {
      auto& camera = e.CreateObject("Main Camera");
      camera.tag = "MainCamera";
      camera.AddComponent<rt::Camera>().fieldOfView = 60;
      // The tests count on this start: x 85 and y 45 are expected to stay as they are, and z 190
      // is where drags and glides begin.
      camera.localPosition = {85, 45, 190};
      panels = vd::BuildBattlePanels(e, screensContent);
      vd::BuildBattleControls(e, controlsContent, panels);
      if (lateButton) BuildLateButton(e);
    });
    engine.LoadScene("PlayScene");
    Frames(1);
  }
  // The recorder belongs to this class and is destroyed before the base fixture's engine, so the
  // engine has to let go of it first.
  ~BattleControlsTest() override { engine.SetAudio(nullptr); }

  // What a builder after ours adds, as the tutorial does.
  void BuildLateButton(rt::Engine& e) {
    vd::BuildControl(e, *panels.PlayUI, {"Late", "Late", {{0.5f, 0.5f}, {0, 0}, {200, 100}}});
  }
  // Gives a control's centre in screen coordinates, the point to post pointer events at. A control
  // that is not found fails the test but returns a zero point, so the test goes on instead of
  // dereferencing null.
  rt::Vec2 CenterOf(const std::string& name) {
    rt::SceneObject* control = engine.Find(name);
    EXPECT_NE(control, nullptr) << "no visible control " << name;
    return control ? control->GetComponent<rt::RectTransform>()->ScreenRect().center() : rt::Vec2{};
  }
  // Posts the press and the release at the same point before running one frame, so the whole click
  // is handled in that frame.
  void Click(const std::string& name) {
    const rt::Vec2 at = CenterOf(name);
    engine.Post({Kind::PointerDown, at});
    engine.Post({Kind::PointerUp, at});
    Frames(1);
  }
  // Counts the button clicks among the clips played so far and passes over other clips. The
  // recorder gathers over the whole test and across scene loads, so callers compare a count from
  // before with one from after.
  int Clicks() const {
    int n = 0;
    for (const auto& clip : audio.played)
      n += clip == controlsContent.clips.buttonClick;
    return n;
  }
  // This and camera() look their object up at every call, so they stay right after the scene is
  // loaded again; both need "PlayScene" to be loaded.
  vd::CameraScript& cameraScript() { return *engine.FindObjectOfType<vd::CameraScript>(); }
  rt::Camera& camera() { return *engine.Find("Main Camera")->GetComponent<rt::Camera>(); }

  rt::AudioRecorder audio;
  vd::ScreensContent screensContent;
  vd::ControlsContent controlsContent;
  // Belongs to the battle built last; pointers taken from it before a reload should not be used
  // after it.
  vd::BattlePanels panels;
  // Takes effect only at the next load of "PlayScene", since the builder is what reads it.
  bool lateButton = false;
};

// The longer axis decides. Sideways 200 x 0.1 gives 20 and lowers z from 190 to 170, while the 10
// upright is ignored; 1000 would reach 90 and is held at 160, -1000 would reach 290 and is held at
// 215. Upright -50 takes 5 off the field of view, 60 to 55, held between 40 and 60. A stopped
// clock makes the frame's time zero, so nothing moves.
TEST_F(BattleControlsTest, DragMovesTheTargetSidewaysAndZoomsUprightWithinTheirLimits) {
  struct Case {
    const char* what;
    float dx, dy, timeScale;
    float z, fieldOfView;  // afterwards
  };
  // One frame of 0.1 s: the move is drag x 0.1 x sensitivity, here 1 (the game's own is in its
  // content, and its battle sets its own limits; these are the panel's defaults).
  const Case cases[] = {
      {"sideways, within the range", 200, 10, 1, 170, 60},
      {"sideways past the lower limit", 1000, 0, 1, 160, 60},
      {"sideways past the upper limit", -1000, 0, 1, 215, 60},
      {"upright, within the range", 0, -50, 1, 190, 55},
      {"upright past 40", 0, -1000, 1, 190, 40},
      {"upright past 60", 0, 1000, 1, 190, 60},
      {"equal movement counts as upright", 50, -50, 1, 190, 55},
      {"clock stopped: sideways", 1000, 0, 0, 190, 60},
      {"clock stopped: upright", 0, -1000, 0, 190, 60},
  };
  // Replaces the sensitivity from the shipped content, so that tuning the game does not upset the
  // numbers in the table.
  engine.FindObjectOfType<vd::PanelDragBehavior>()->sensitivity = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same target and field of view, because the one before has moved
    // them.
    cameraScript().targetPosition.z = 190;
    camera().fieldOfView = 60;
    engine.SetTimeScale(c.timeScale);
    const rt::Vec2 from{900, 700};  // empty field: only the drag panel is there
    const rt::Vec2 to{from.x + c.dx, from.y + c.dy};
    engine.Post({Kind::PointerDown, from});
    engine.Post({Kind::PointerMove, to});
    engine.Post({Kind::PointerUp, to});
    // All three pointer events are taken in this single frame, whose length of 0.1 s is the factor
    // in the table's numbers.
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(cameraScript().targetPosition.z, c.z);
    EXPECT_FLOAT_EQ(camera().fieldOfView, c.fieldOfView);
    EXPECT_FLOAT_EQ(cameraScript().targetPosition.x, 85);
  }
}

// Calls Zoom directly and runs no frame: the amount is added as it is, not multiplied by frame
// time as a drag is. So 50 with -2.5 gives 47.5, 41 with -5 stops at 40 instead of 36, and 59 with
// 5 stops at 60 instead of 64. With the clock stopped the call changes nothing.
TEST_F(BattleControlsTest, TheWheelAndThePinchZoomWithinTheDragsRange) {
  const struct {
    float from, by, timeScale, to;
  } cases[] = {
      {50, -2.5f, 1, 47.5f}, {50, 4, 1, 54}, {41, -5, 1, 40}, {59, 5, 1, 60}, {50, -5, 0, 50},
  };
  auto& drag = *engine.FindObjectOfType<vd::PanelDragBehavior>();
  for (const auto& c : cases) {
    camera().fieldOfView = c.from;
    engine.SetTimeScale(c.timeScale);
    drag.Zoom(c.by);
    EXPECT_FLOAT_EQ(camera().fieldOfView, c.to) << c.from << " by " << c.by;
  }
}

// With the clock stopped the camera must not move at all, hence the exact comparison with 190.
// Once it runs, each frame covers only a share of what is left, so the camera closes in on 170 and
// is compared with a tolerance.
TEST_F(BattleControlsTest, CameraGlidesToItsTargetOnGameTime) {
  cameraScript().targetPosition.z = 170;
  engine.SetTimeScale(0);
  RunFor(2);
  EXPECT_FLOAT_EQ(engine.Find("Main Camera")->position().z, 190);
  engine.SetTimeScale(1);
  RunFor(3);
  const rt::Vec3 at = engine.Find("Main Camera")->position();
  EXPECT_NEAR(at.z, 170, 0.01);
  EXPECT_FLOAT_EQ(at.x, 85);
  EXPECT_FLOAT_EQ(at.y, 45);
}

// Each frame covers the fraction 5 x frame time of what is left (at most all of it).
TEST_F(BattleControlsTest, CameraCoversFiveTimesTheFrameTimeOfTheWayEachFrame) {
  // From 190 to 170 there are 20 to go. A frame of 0.1 s covers half, to 180; 0.02 s covers a
  // tenth, to 188; 0.05 s at double speed counts as 0.1 s, again 180; 0.25 s would be 1.25 of the
  // way and is cut to the whole, 170.
  const struct {
    double dt;
    float timeScale, z;
  } cases[] = {{0.1, 1, 180}, {0.02, 1, 188}, {0.05, 2, 180}, {0.25, 1, 170}};
  rt::SceneObject& body = *engine.Find("Main Camera");
  for (const auto& c : cases) {
    // Body and target are both put back, so every case has the same 20 to cover.
    body.SetPosition({85, 45, 190});
    cameraScript().targetPosition = {85, 45, 170};
    engine.SetTimeScale(c.timeScale);
    Frames(1, c.dt);
    EXPECT_NEAR(body.position().z, c.z, 1e-3f) << c.dt << " at " << c.timeScale;
  }
}

// Later siblings lie over earlier ones, so the panel has to be the first child, or it would take
// the presses meant for the HUD.
TEST_F(BattleControlsTest, DragPanelLiesUnderTheHudControls) {
  EXPECT_EQ(panels.PlayUI->children().front()->name, "DragPanel");
  // A press on a HUD control reaches the control, not the panel.
  Click("ShowUI.3");
  EXPECT_EQ(vd::UIManager::defaultManager()->ActiveScreenName(), "Upgrade");
}

// The pointer goes down once and is never released, so the button counts as held through the pause
// and after it.
TEST_F(BattleControlsTest, FastForwardLeavesAStoppedClockAloneAndClimbsAfterResume) {
  engine.Post({Kind::PointerDown, CenterOf("FastForward")});  // held from here on
  RunFor(2);
  const float sped = engine.timeScale();
  EXPECT_GT(sped, 1);
  EXPECT_LT(sped, 4);

  panels.manager->ShowUI(static_cast<int>(vd::UIType::Pause));  // over the HUD, as its button does
  RunFor(5);
  // Compared exactly: a held button must not lift the clock off zero even slightly, or the paused
  // game would creep on.
  EXPECT_EQ(engine.timeScale(), 0);

  // Called directly and not through a click, because a click would post a pointer-up and could end
  // the hold.
  panels.pause->Resume();
  RunFor(3);
  EXPECT_GT(engine.timeScale(), 1);
  RunFor(60);
  // Each step covers a share of the distance to 4, so the speed nears 4 without having to equal
  // it, and it must not overshoot.
  EXPECT_NEAR(engine.timeScale(), 4, 0.01);
  EXPECT_LE(engine.timeScale(), 4);
}

// The lowest speed is sampled after every frame, since a brief dip below one would not show in the
// value at the end.
TEST_F(BattleControlsTest, ReleasedFastForwardEasesBackToOneNeverBelowIt) {
  const rt::Vec2 at = CenterOf("FastForward");
  engine.Post({Kind::PointerDown, at});
  RunFor(30);
  engine.Post({Kind::PointerUp, at});
  float lowest = engine.timeScale();
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    lowest = std::min(lowest, engine.timeScale());
  }
  EXPECT_GE(lowest, 1);
  EXPECT_NEAR(engine.timeScale(), 1, 0.01);
}

// The speed control cycles 1x, 2x, 3x and back; the chosen pace holds through a pause and under
// fast-forward, which still climbs towards 4 while held and settles back on the chosen pace.
TEST_F(BattleControlsTest, SpeedControlCyclesAndItsPaceHoldsThroughPauseAndFastForward) {
  // Reads the caption afresh at each call, so it shows what the last click left there.
  auto label = [this] {
    return engine.Find("CycleSpeed")->FindChild("Caption")->GetComponent<rt::Text>()->text;
  };
  EXPECT_EQ(label(), "Speed 1x");
  EXPECT_EQ(engine.timeScale(), 1);
  struct Step {
    const char* shown;
    float scale;
  };
  for (const Step s : {Step{"Speed 2x", 2}, Step{"Speed 3x", 3}}) {
    Click("CycleSpeed");
    EXPECT_EQ(label(), s.shown);
    EXPECT_EQ(engine.timeScale(), s.scale);
  }
  panels.manager->ShowUI(static_cast<int>(vd::UIType::Pause));
  RunFor(2);
  EXPECT_EQ(engine.timeScale(), 0);
  // The pause set the scale to 0, so the chosen pace has to be remembered apart from the engine's
  // scale. Coming back at 1 would mean that it was lost.
  panels.pause->Resume();
  Frames(2);
  EXPECT_EQ(engine.timeScale(), 3) << "back at the chosen pace";

  const rt::Vec2 at = CenterOf("FastForward");
  engine.Post({Kind::PointerDown, at});
  RunFor(30);
  // Above 3.5 shows that the button still adds to the chosen pace of 3 and is not held down to it.
  EXPECT_GT(engine.timeScale(), 3.5);
  engine.Post({Kind::PointerUp, at});
  float lowest = engine.timeScale();
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    lowest = std::min(lowest, engine.timeScale());
  }
  // The floor is now the chosen pace: easing back must stop at 3 and not run on towards 1.
  EXPECT_GE(lowest, 3);
  EXPECT_NEAR(engine.timeScale(), 3, 0.01);

  // The third click of the cycle wraps round from 3x to 1x.
  Click("CycleSpeed");
  EXPECT_EQ(label(), "Speed 1x");
  RunFor(1);
  EXPECT_EQ(engine.timeScale(), 1);
}

// One frame of the easing: toward 4 by the game-time delta / 5 while held, back toward 1 by
// the game-time delta once let go.
TEST_F(BattleControlsTest, FastForwardEasesByTheGameTimeOfEachFrame) {
  // The game-time delta is the frame's time multiplied by the current scale. Held at 2 for 0.1 s
  // it is 0.2; a fifth of that, 0.04, of the 2 left to 4 adds 0.08 and gives 2.08. Let go at 4 for
  // 0.05 s it is again 0.2, and 0.2 of the 3 down to 1 takes off 0.6 and gives 3.4.
  auto* ff = engine.FindObjectOfType<vd::FastForward>();
  ASSERT_TRUE(ff);
  const struct {
    bool held;
    float from;
    double dt;
    float to;
  } cases[] = {{true, 1, 0.1, 1.06f}, {true, 2, 0.1, 2.08f},  {true, 3, 0.2, 3.12f},
               {false, 2, 0.1, 1.8f}, {false, 4, 0.05, 3.4f}, {false, 1.5f, 0.25, 1.3125f}};
  for (const auto& c : cases) {
    // Sets the flag directly, without pointer events, so the frame tests the easing alone.
    ff->held = c.held;
    engine.SetTimeScale(c.from);
    Frames(1, c.dt);
    EXPECT_NEAR(engine.timeScale(), c.to, 1e-4f) << c.held << " from " << c.from;
  }
}

TEST_F(BattleControlsTest, HiddenFastForwardButtonDoesNotStayHeld) {
  engine.Post({Kind::PointerDown, CenterOf("FastForward")});
  Frames(1);
  auto* ff = engine.FindObjectOfType<vd::FastForward>();
  ASSERT_TRUE(ff && ff->held);
  // No frame runs between hiding and showing, so the hold must be dropped by the switch itself and
  // not by a later update.
  panels.PlayUI->SetActive(false);  // the pointer-up can no longer reach it
  panels.PlayUI->SetActive(true);
  EXPECT_FALSE(ff->held);
}

// The order of the controls matters: "ShowUI.5" brings up the pause panel on which "Resume"
// stands, and "Resume" has to close it before "ShowUI.3" on the HUD can be clicked.
TEST_F(BattleControlsTest, EveryButtonClicksOnceThroughTheKeptAudioManager) {
  struct Case {
    const char* control;
  };
  // "Resume" stands on the pause panel, hidden while the markers were handed out.
  for (const Case c : {Case{"FastForward"}, Case{"ShowUI.5"}, Case{"Resume"}, Case{"ShowUI.3"}}) {
    SCOPED_TRACE(c.control);
    const int before = Clicks();
    Click(c.control);
    EXPECT_EQ(Clicks(), before + 1);
  }
  // The battle built again keeps its one manager, and a button still clicks once.
  engine.LoadScene("PlayScene");
  Frames(2);
  // The manager outlives the scene that made it, so a second one after the reload would mean that
  // the rebuilt battle added its own. The click below then checks that the sound is not doubled.
  EXPECT_EQ(engine.FindObjectsOfType<vd::AudioManager>(true).size(), 1u);
  ASSERT_NE(vd::AudioManager::defaultManager(), nullptr);
  const int before = Clicks();
  Click("ShowUI.3");
  EXPECT_EQ(Clicks(), before + 1);
}

TEST_F(BattleControlsTest, ButtonsBuiltAfterTheControlsClickToo) {
  // The fixture's constructor has already built the scene without the button, so the flag needs
  // another load to count.
  lateButton = true;
  engine.LoadScene("PlayScene");
  Frames(2);
  const int before = Clicks();
  Click("Late");
  EXPECT_EQ(Clicks(), before + 1);
}

TEST_F(BattleControlsTest, FocusFlagFollowsTheNotificationsAcrossScenes) {
  struct Case {
    bool focusGained;
    bool inBackground;
  };
  // Loads the battle a second time before any notification, so the flag is tested on a checker
  // that has lived through a change of scene.
  engine.LoadScene("PlayScene");  // the checker is kept
  Frames(1);
  for (const Case c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
    rt::InputEvent focus{Kind::Focus};
    focus.flag = c.focusGained;
    engine.Post(focus);
    Frames(1);
    EXPECT_EQ(vd::BackgroundChecker::RunningInBackground(), c.inBackground);
  }
}

// Uses the bare engine with no battle scene, so a test has only the objects it creates.
class SmallControlsTest : public vdtest::EngineTest {};

TEST_F(SmallControlsTest, ClickMarkerWithoutAnAudioManagerIsSilent) {
  rt::AudioRecorder audio;
  engine.SetAudio(&audio);
  auto& o = engine.CreateObject("Plain");
  auto& button = o.AddComponent<rt::Button>();
  o.AddComponent<vd::ButtonSound>();
  // Gives the marker time to add its handler to the button and remove itself.
  Frames(2);
  EXPECT_EQ(o.GetComponent<vd::ButtonSound>(), nullptr);  // gone, its handler stays
  ASSERT_EQ(button.onClick.size(), 1u);
  // Runs the handler directly; with no manager to play through, it must return quietly.
  button.onClick.front()();
  EXPECT_TRUE(audio.played.empty());
  // The recorder is local to this test and the engine outlives it, so it is detached before it
  // goes out of scope.
  engine.SetAudio(nullptr);
}

TEST_F(SmallControlsTest, ToggleSwapsTheTwoObjects) {
  rt::LogRecorder log;
  auto& first = engine.CreateObject("continuebtngo");
  auto& second = engine.CreateObject("continuebtngotwo");
  auto& toggle = engine.CreateObject("Toggle").AddComponent<vd::Buttonchange>();
  // Both objects are assigned before the first frame, in which the toggle hides the first and
  // shows the second.
  toggle.continuebtngo = first;
  toggle.continuebtngotwo = second;
  Frames(1);
  struct Case {
    bool firstShown;
  };
  // The index is the number of clicks made so far. Entry 0 is the state after the first frame with
  // no click, which is why the loop skips btnclick() there; each click then swaps the two.
  const Case afterClicks[] = {{false}, {true}, {false}, {true}};  // after 0, 1, 2, 3 clicks
  for (size_t clicks = 0; clicks < std::size(afterClicks); ++clicks) {
    SCOPED_TRACE(clicks);
    if (clicks > 0) toggle.btnclick();
    EXPECT_EQ(first.activeSelf(), afterClicks[clicks].firstShown);
    EXPECT_EQ(second.activeSelf(), !afterClicks[clicks].firstShown);
  }
  EXPECT_TRUE(log.Contains("click"));
}

class ScreenshotTest : public vdtest::EngineTest {
 protected:
  // Path and name are set before the frame runs, since the aid works on them as it starts; a name
  // with an extension is shortened then.
  vd::CaptureScreenshot& MakeAid(std::string fileName = "Screenshot") {
    auto& aid = engine.CreateObject("CaptureScreenshot").AddComponent<vd::CaptureScreenshot>();
    aid.path = (dir.path() / "shots").string();
    aid.fileName = std::move(fileName);
    Frames(1);
    return aid;
  }
  // Down and up go into separate frames, so two calls in a row make two separate presses.
  void PressK() {
    rt::InputEvent down{Kind::KeyDown};
    down.key = rt::Key::K;
    rt::InputEvent up{Kind::KeyUp};
    up.key = rt::Key::K;
    engine.Post(down);
    Frames(1);
    engine.Post(up);
    Frames(1);
  }
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string, which the
  // comparisons and the decoding then reject.
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Stands in for the renderer with a picture of 4 by 2 pixels, four bytes each, so 32 bytes. The
  // grabber is reached through a static call, so it can be set before any aid exists.
  static void Fake() {
    vd::CaptureScreenshot::frameGrabber() = [] {
      auto picture = std::make_shared<rt::Picture>();
      picture->width = 4;
      picture->height = 2;
      picture->rgba.assign(4 * 2 * 4, 200);
      return std::shared_ptr<const rt::Picture>(picture);
    };
  }
  std::filesystem::path Shot(const std::string& name) const { return dir.path() / "shots" / name; }

  vdtest::TempDir dir;
  rt::LogRecorder log;
};

// A missing grabber and a grabber that returns null are different paths, and both must end in the
// same message with no file.
TEST_F(ScreenshotTest, WithoutADrawnFrameItSaysSoAndWritesNothing) {
  struct Case {
    const char* what;
    bool grabber;
  };
  for (const Case c : {Case{"no grabber", false}, Case{"grabber without a frame", true}}) {
    SCOPED_TRACE(c.what);
    // Without this the second case could pass on the line logged by the first.
    log.Clear();
    if (c.grabber)
      vd::CaptureScreenshot::frameGrabber() = [] { return std::shared_ptr<const rt::Picture>(); };
    MakeAid();
    PressK();
    EXPECT_TRUE(log.Contains("screenshot: no drawn frame to capture, nothing written"));
    // is_empty throws for a path that does not exist, so this also needs the folder to be there
    // although no picture was written.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "shots"));
  }
}

TEST_F(ScreenshotTest, PressNeverOverwritesAnExistingPicture) {
  Fake();
  // Opening an output stream does not create folders, so the folder has to exist before the files
  // are put in it.
  std::filesystem::create_directories(dir.path() / "shots");
  std::ofstream(Shot("Shot-0.png")) << "mine";
  std::ofstream(Shot("Shot-1.png")) << "mine too";
  auto& aid = MakeAid("Shot.old.png");  // cut before the last dot
  EXPECT_EQ(aid.fileName, "Shot.old");
  // These two are written after the aid has started, so the taken numbers must be noticed at the
  // press and not just at the start.
  std::ofstream(Shot("Shot.old-0.png")) << "mine";
  std::ofstream(Shot("Shot.old-2.png")) << "mine too";

  // With 0 and 2 taken, the first press skips 0 and writes 1; the second skips 2 and writes 3.
  // That leaves `fileNo` at 4, one past the last picture written.
  PressK();
  PressK();
  EXPECT_EQ(Read(Shot("Shot.old-0.png")), "mine");
  EXPECT_EQ(Read(Shot("Shot.old-2.png")), "mine too");
  const struct { const char* file; } written[] = {{"Shot.old-1.png"}, {"Shot.old-3.png"}};
  for (const auto& w : written) {
    SCOPED_TRACE(w.file);
    const std::string bytes = Read(Shot(w.file));
    const auto picture = rt::DecodePicture(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Decoding proves that a whole picture was written and not merely a file of that name; at the
    // quality the aid starts with, it keeps the width of 4.
    ASSERT_TRUE(picture.picture) << picture.error;
    EXPECT_EQ(picture.picture->width, 4);
  }
  EXPECT_EQ(aid.fileNo, 4);
}

// GOOD triples both sides: the picture of 4 by 2 comes out as 12 by 6.
TEST_F(ScreenshotTest, QualityMultipliesTheResolution) {
  Fake();
  auto& aid = MakeAid();
  aid.quality = vd::SCQuality::GOOD;
  PressK();
  const std::string bytes = Read(Shot("Screenshot-0.png"));
  const auto picture = rt::DecodePicture(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(picture.picture) << picture.error;
  EXPECT_EQ(picture.picture->width, 12);
  EXPECT_EQ(picture.picture->height, 6);
}

TEST(ControlsContentTest, BadValuesAreNamed) {
  // The accepted text each case starts from. A case changes one spot in it, so a refusal can come
  // only from that change.
  const std::string good = R"({"drag": {"sensitivity": 1},
    "fastForward": {"caption": ">>", "anchor": "bottom-right", "x": -40, "y": -30,
                    "width": 180, "height": 120},
    "clips": {"buttonClick": "button_click", "tabClick": "tab_click", "animationIn": "animation_in", "animationOut": "animation_out"},
    "fpsCounter": {"enabled": false, "frequency": 1},
    "screenshot": {"enabled": true, "quality": 2}})";
  struct Case {
    std::string from, to, problem;  // empty problem: accepted
  };
  const Case cases[] = {
      {"", "", ""},
      {R"("quality": 2)", R"("quality": 6)", "test.json: screenshot.quality"},
      {R"("frequency": 1)", R"("frequency": 0)", "test.json: fpsCounter.frequency"},
      {R"("bottom-right")", R"("under")", "test.json: fastForward.anchor"},
      {R"("tabClick": "tab_click")", R"("tabClick": "")", "test.json: clips.tabClick"},
      {R"("sensitivity": 1})", R"("sensitivity": 1, "speed": 2})", "speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    // An empty `from` leaves the text whole, which checks that the starting text itself is
    // accepted. A `from` that does not occur in the text makes replace throw, so a case that has
    // drifted from the text fails instead of passing unnoticed.
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    vd::ControlsContent out;
    // An empty result means the text was accepted; otherwise it names the problem, and the cases
    // look for the file name with the setting's path, or for the unknown key, inside it.
    const std::string error = vd::ParseControlsContent(text, "test.json", out);
    if (c.problem.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

// The next wave may be called only once the tutorial is over, between two waves: the current
// one all out (animals still on the field or not) and another still to come; never while the
// clock stands still.
class NextWaveTest : public vdtest::EngineTest {};

// No frame runs here, so the spawner stays as each case sets it and Ready() is judged on that
// state alone.
TEST_F(NextWaveTest, ReadyOnlyAfterTheTutorialBetweenWaves) {
  struct Case {
    int tutorial, waveIndex, stillToCome;
    bool ready;
  };
  const Case cases[] = {
      {0, 0, 0, false},                                      // the tutorial has not begun
      {3, 0, 0, false},                                      // its last step still shows
      {4, 0, 0, true},  {9, 0, 0, true},  {4, 0, 2, false},  // the wave is still coming out
      {3, 0, 2, false}, {4, 1, 0, false},  // the last wave: nothing comes after it
  };
  auto& spawner = engine.CreateObject("EnemySpawner").AddComponent<vd::EnemySpawner>();
  // With two waves, index 0 has one to follow and index 1 is the last.
  spawner.waves.resize(2);
  // Is handed no spawner, so it has to find the one in the scene by itself.
  auto& next = engine.CreateObject("NextWaveNow").AddComponent<vd::NextWaveNow>();
  for (const Case& c : cases) {
    // The same object answers every case, so Ready() must go by the stored value as it is now and
    // not by one kept from an earlier call.
    prefs.SetInt("tutorial", c.tutorial);
    spawner.waveIndex = c.waveIndex;
    // Clears the counts of every wave first, so a number left by the case before cannot decide
    // this one.
    for (vd::Wave& w : spawner.waves)
      w.totalEnemies = 0;
    spawner.waves[static_cast<size_t>(c.waveIndex)].totalEnemies = c.stillToCome;
    EXPECT_EQ(next.Ready(), c.ready) << "tutorial " << c.tutorial << ", wave " << c.waveIndex
                                     << ", " << c.stillToCome << " to come";
    // Asked again for every case, so those that were ready a moment ago must now refuse; the clock
    // is then set going for the next case.
    engine.SetTimeScale(0);
    EXPECT_FALSE(next.Ready()) << "the clock stopped, tutorial " << c.tutorial;
    engine.SetTimeScale(1);
  }
}

}  // namespace
