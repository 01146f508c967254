// The battle's camera glide and zoom, the drag panel under the HUD, fast-forward and the speed
// controls, the interface sounds and the developer aids.
#include "ads/BackgroundChecker.h"
#include "platform/Log.h"
#include "scenes/BattleExtras.h"
#include "screens/AudioManager.h"
#include "screens/CameraScript.h"
#include "screens/FastForward.h"
#include "screens/SmallControls.h"
#include "screens/SpeedControls.h"

namespace vd {
namespace {

void BuildCameraScript(rt::Engine& e) {
  rt::SceneObject* camera = e.Find("Main Camera");
  if (!camera) {
    rt::Log::Error("battle controls: no \"Main Camera\" to glide");
    return;
  }
  camera->AddComponent<CameraScript>();
}

// Under every other HUD control, so it only gets the drags that miss them.
void BuildDragPanel(rt::Engine& e, const ControlsContent& c, rt::SceneObject& hud) {
  auto& panel = e.CreateObject("DragPanel", &hud);
  panel.AddComponent<rt::RectTransform>().Stretch();
  panel.AddComponent<rt::Image>().color = {1, 1, 1, 0};
  panel.AddComponent<PanelDragBehavior>().sensitivity = c.dragSensitivity;
  panel.SetSiblingIndex(0);
}

void BuildFastForward(rt::Engine& e, const ControlsContent& c, rt::SceneObject& hud) {
  auto& ff = BuildControl(e, hud, c.fastForward).gameObject().AddComponent<FastForward>();

  rt::Button& speedButton = BuildControl(e, hud, c.speed);
  auto& speed = speedButton.gameObject().AddComponent<SpeedControl>();
  speed.fastForward = ff;
  speed.caption = c.speed.caption;
  speed.label = speedButton.gameObject().FindChild("Caption")->GetComponent<rt::Text>();
  speedButton.AddListener([ref = rt::Ref<SpeedControl>(speed)] {
    if (SpeedControl* s = ref.get()) s->CycleSpeed();
  });

  rt::Button& nextButton = BuildControl(e, hud, c.nextWave);
  auto& next = nextButton.gameObject().AddComponent<NextWaveNow>();
  next.button = nextButton;
  nextButton.interactable = false;  // until the battle says otherwise
  nextButton.AddListener([ref = rt::Ref<NextWaveNow>(next)] {
    if (NextWaveNow* n = ref.get()) n->CallNextWave();
  });
}

// Kept across scenes once started, so a battle built again finds the first one.
void BuildKeptServices(rt::Engine& e, const ControlsContent& c) {
  if (!AudioManager::defaultManager() && !e.FindObjectOfType<AudioManager>(true)) {
    auto& o = e.CreateObject("AudioManager");
    o.AddComponent<rt::AudioSource>();
    auto& manager = o.AddComponent<AudioManager>();
    manager.buttonClick = c.clips.buttonClick;
    manager.tabClick = c.clips.tabClick;
    manager.animationIn = c.clips.animationIn;
    manager.animationOut = c.clips.animationOut;
  }
  if (!e.FindObjectOfType<BackgroundChecker>(true))
    e.CreateObject("BackgroundChecker").AddComponent<BackgroundChecker>();
}

// Buttons there now get their markers at once; those built later (the tutorial's) get theirs
// from the sweep when the scene starts.
void MarkButtons(rt::SceneObject& canvas) {
  auto& sweep = canvas.AddComponent<ButtonSoundSweep>();
  sweep.marked = ButtonSoundSweep::MarkButtons(canvas, {});
}

void BuildDeveloperAids(rt::Engine& e, const ControlsContent& c) {
  if (c.fpsCounter.enabled)
    e.CreateObject("fpsCounter").AddComponent<fpsCounter>().frequency = c.fpsCounter.frequency;
  if (c.screenshot.enabled) {
    auto& aid = e.CreateObject("CaptureScreenshot").AddComponent<CaptureScreenshot>();
    aid.quality = static_cast<SCQuality>(c.screenshot.quality);
    aid.path = c.screenshot.path;
    aid.fileName = c.screenshot.fileName;
  }
}

}  // namespace

void BuildBattleControls(rt::Engine& engine, const ControlsContent& content, BattlePanels& panels) {
  BuildCameraScript(engine);
  BuildDragPanel(engine, content, *panels.PlayUI);
  BuildFastForward(engine, content, *panels.PlayUI);
  BuildKeptServices(engine, content);
  MarkButtons(*panels.canvas);
  BuildDeveloperAids(engine, content);
}

}  // namespace vd
