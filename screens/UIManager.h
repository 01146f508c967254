#pragma once
// The battle scene's screen switcher: the six battle panels and the game clock around them.
// Every screen but Play stops the clock; Play starts it again.
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

enum class UIType { Play = 0, Defeat = 1, Victory = 2, Upgrade = 3, Shop = 4, Pause = 5 };

// "Play", "Defeat", ... ; "" for a value outside the enumeration.
const char* UITypeName(UIType type);

class UIManager : public rt::Behaviour {
 public:
  rt::Ref<rt::Text> waveTimeLabel;  // written by the wave driver
  rt::Ref<rt::SceneObject> PlayUI;
  rt::Ref<rt::SceneObject> DefeatUI;
  rt::Ref<rt::SceneObject> VictoryUI;
  rt::Ref<rt::SceneObject> UpgradeUI;
  rt::Ref<rt::SceneObject> ShopUI;
  rt::Ref<rt::SceneObject> PauseUI;
  rt::Ref<rt::SceneObject> activeUI;  // the panel recorded as shown last
  rt::Ref<rt::SceneObject> wrkrUI;    // the worker panel, hidden by every screen but Play
  double battleStart = 0;             // game time when the battle scene began

  // The switcher of the scene in play, the one that last woke; none in a scene without one.
  static rt::Ref<UIManager>& defaultManager();

  void ShowUI(UIType type, bool hideActiveUI);
  // The HUD's controls: the tutorial's hook, then the switch, over the HUD for Upgrade and Pause.
  void ShowUI(int type);
  // Shows the pause panel without recording it; bound by a scene that wants it.
  void pause(bool paused);
  // Offers the video ad's default placement; bound by a scene that wants it.
  void showad();

  // The screen of the recorded panel ("Play", "Victory", ...), "" when none is recorded.
  // A name of its own, kept for the run: the headless runner and the bots read it every frame.
  std::string_view ActiveScreenName() const;

  void Awake() override;
  void OnApplicationPause(bool pauseStatus) override;

 private:
  rt::SceneObject* Panel(UIType type) const;
  static void SetShown(const rt::Ref<rt::SceneObject>& panel, bool shown);
};

}  // namespace vd
