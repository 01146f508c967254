#pragma once
// Every change of scene after the start: the loading screen is copied over the scene being
// left, waits two seconds and loads the wanted scene in the background.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"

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
