#include "menus/SceneLoader.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

namespace {
struct LatestRequest {
  std::string sceneToLoad;
  bool showad = false;
};
LatestRequest& Latest() {
  return rt::Engine::Current()->RunState<LatestRequest>();
}
}  // namespace

std::string& SceneLoader::sceneToLoad() {
  return Latest().sceneToLoad;
}

bool& SceneLoader::showad() {
  return Latest().showad;
}

void SceneLoader::LoadScene(const std::string& sceneName, bool showAd) {
  rt::Engine* engine = rt::Engine::Current();
  if (!engine) return;
  const float timeScale = engine->timeScale();  // put back if the request cannot be carried out
  engine->SetTimeScale(1);
  sceneToLoad() = sceneName;
  showad() = showAd;
  const auto loader = engine->resources().Load(kTemplateName);
  if (!loader) {
    std::string line = "resource \"";
    line += kTemplateName;
    line += "\" is not registered: cannot load scene \"";
    line += sceneName;
    line += "\"";
    rt::Log::Error(line);
    engine->SetTimeScale(timeScale);
    return;
  }
  rt::SceneObject& copy = engine->Instantiate(*loader);
  if (auto* self = copy.GetComponentInChildren<SceneLoader>())
    self->timeScaleAtRequest_ = timeScale;
}

std::string SceneLoader::CurrentSceneName() {
  const rt::Engine* engine = rt::Engine::Current();
  return engine ? engine->activeSceneName() : std::string();
}

void SceneLoader::Awake() {
  StartRoutine(Loading());
}

rt::Routine SceneLoader::Loading() {
  // Real seconds: a victory or defeat raised meanwhile stops the game clock, not the load;
  // and the clock the request started runs again, so the new scene does not arrive frozen.
  co_await rt::WaitRealSeconds(2);
  engine().SetTimeScale(1);
  const std::shared_ptr<rt::AsyncLoad> load = engine().LoadSceneAsync(sceneToLoad());
  if (load->failed) {
    GiveUp();  // the engine has said which scene is missing
    co_return;
  }
  // The switch to the new scene removes this loader, which ends the routine.
  while (!load->isDone) {
    if (load->progress > 0.7f && showad()) showad() = false;
    co_await rt::NextFrame();
  }
}

void SceneLoader::GiveUp() {
  // Back to the screen the request came from, as it was: its controls are the way on.
  engine().SetTimeScale(timeScaleAtRequest_);
  engine().Destroy(gameObject());
}

void SceneLoader::Update() {
  rt::SceneObject* blinking = loading.get();
  if (!blinking) return;
  blinkDelay -= engine().time().deltaTime;
  if (blinkDelay > 0) return;
  blinkDelay = 0.5f;
  blinking->SetActive(!blinking->activeInHierarchy());
}

void LoaderAnim::Awake() {
  StartRoutine(Cycle());
}

rt::Routine LoaderAnim::Cycle() {
  if (texts.empty()) co_return;  // nothing to show; looping would never wait
  while (true) {
    for (size_t i = 0; i < texts.size(); ++i) {
      StartRoutine(Show(texts[i]));
      co_await rt::WaitSeconds(0.5);
    }
  }
}

rt::Routine LoaderAnim::Show(rt::Ref<rt::SceneObject> t) {
  if (!t) co_return;
  t->SetActive(true);
  co_await rt::WaitSeconds(0.5);
  if (t) t->SetActive(false);
  co_await rt::WaitSeconds(0.5);
}

}  // namespace vd
