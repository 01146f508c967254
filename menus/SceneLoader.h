#pragma once
// Every change of scene after the start: the loading screen is copied over the scene being
// left, waits two seconds (half a second where no ad network is there) and loads the wanted
// scene in the background. It names the scene coming, gives a tip and fills a progress bar.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/ScreensContent.h"
#include "platform/Object.h"
#include "platform/UI.h"

namespace rt {
struct AsyncLoad;
}

namespace vd {

class SceneLoader : public rt::Behaviour {
 public:
  // Kept for the whole run.
  static std::string& sceneToLoad();  // the latest request
  static bool& showad();              // the latest request's showAd

  rt::Ref<rt::SceneObject> loading;  // blinks while the loader waits; may be unset
  float blinkDelay = 0.5f;

  // The loading screen's steady parts, each may be unset: the scene coming, a tip, and the
  // bar's fill, which grows with the wait and the load.
  rt::Ref<rt::Text> title;
  rt::Ref<rt::Text> tip;
  rt::Ref<rt::Image> bar;
  LoaderTexts texts;
  float waitWithoutAdNetwork = 0.5f;

  static constexpr double kWaitSeconds = 2;  // real seconds before the load

  // "Level 3: The Pack Returns" for a battle of level 3, a menu's own title, or empty.
  static std::string TitleFor(const LoaderTexts& texts, std::string_view sceneName, int level);
  // 0 at the request, 1 once the new scene is there.
  float progress() const;

  // The name of the loader template among the engine's resources.
  static constexpr const char* kTemplateName = "SceneLoader";

  // Starts the clock, records the request and copies the loader template into the scene.
  static void LoadScene(const std::string& sceneName, bool showAd);
  static std::string CurrentSceneName();

  void Awake() override;   // starts the loading routine
  void Update() override;  // the blink

 private:
  rt::Routine Loading();
  void GiveUp();

  // What the clock ran at before the request, put back if the scene cannot be loaded.
  float timeScaleAtRequest_ = 1;
  double startedAt_ = 0;  // real seconds
  double waitSeconds_ = kWaitSeconds;
  std::shared_ptr<rt::AsyncLoad> load_;
};

// Shows its objects one after another, each for half a second, in a loop.
class LoaderAnim : public rt::Behaviour {
 public:
  std::vector<rt::Ref<rt::SceneObject>> texts;

  void Awake() override;

 private:
  rt::Routine Cycle();
  rt::Routine Show(rt::Ref<rt::SceneObject> t);
};

}  // namespace vd
