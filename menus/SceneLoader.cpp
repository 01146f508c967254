#include "menus/SceneLoader.h"

#include <algorithm>

#include "battle/GameStats.h"
#include "platform/AdSdk.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

namespace {
struct LatestRequest {
  std::string sceneToLoad;
  bool showad = false;
  int tipsShown = 0;  // in turn so far; each load shows the next (a first battle, the first)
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

std::string SceneLoader::TitleFor(const LoaderTexts& texts, std::string_view sceneName, int level) {
  if (sceneName == "PlayScene") {
    std::string title = texts.levelTitle;
    const auto put = [&title](std::string_view key, const std::string& value) {
      if (const size_t at = title.find(key); at != std::string::npos)
        title.replace(at, key.size(), value);
    };
    const bool named = level >= 1 && level <= static_cast<int>(texts.levelNames.size());
    put("{number}", std::to_string(level));
    put("{name}", named ? texts.levelNames[static_cast<size_t>(level - 1)] : std::string());
    // A level without a name still reads well: "Level 31", not "Level 31: ".
    while (!title.empty() && (title.back() == ' ' || title.back() == ':'))
      title.pop_back();
    return title;
  }
  for (const auto& [scene, title] : texts.sceneTitles)
    if (scene == sceneName) return title;
  return {};
}

void SceneLoader::Awake() {
  const int level = GameStats::Get().currentLevel;
  if (rt::Text* t = title.get()) t->text = TitleFor(texts, sceneToLoad(), level);
  if (rt::Text* t = tip.get(); t && !texts.tips.empty()) {
    // The first battle opens on the first tip, the battle's one rule; the others take turns.
    const bool firstBattle = sceneToLoad() == "PlayScene" && level == 1;
    const int next = firstBattle ? 0 : Latest().tipsShown++;
    t->text = texts.tips[static_cast<size_t>(next) % texts.tips.size()];
  }
  // The whole wait is real time, so it is measured from here, whatever the clock does.
  startedAt_ = engine().time().realtimeSinceStartup;
  // The two seconds leave room for an ad shown on the way; with no network none can come, and
  // the screen stays only long enough to be read as a screen rather than a flicker.
  waitSeconds_ = rt::NoAdNetwork() ? waitWithoutAdNetwork : kWaitSeconds;
  if (rt::Image* fill = bar.get()) fill->fillAmount = 0;
  StartRoutine(Loading());
}

float SceneLoader::progress() const {
  // Most of the time goes in the wait; the load's own frames fill the rest.
  constexpr float kWaitShare = 0.8f;
  const double now = engine().time().realtimeSinceStartup;
  const double waited =
      waitSeconds_ > 0 ? std::clamp((now - startedAt_) / waitSeconds_, 0.0, 1.0) : 1.0;
  float loaded = 0;
  if (load_) loaded = load_->isDone ? 1 : std::clamp(load_->progress / 0.9f, 0.0f, 1.0f);
  return kWaitShare * static_cast<float>(waited) + (1 - kWaitShare) * loaded;
}

rt::Routine SceneLoader::Loading() {
  // Real seconds: a victory or defeat raised meanwhile stops the game clock, not the load;
  // and the clock the request started runs again, so the new scene does not arrive frozen.
  co_await rt::WaitRealSeconds(waitSeconds_);
  engine().SetTimeScale(1);
  const std::shared_ptr<rt::AsyncLoad> load = engine().LoadSceneAsync(sceneToLoad());
  if (load->failed) {
    GiveUp();  // the engine has said which scene is missing
    co_return;
  }
  load_ = load;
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
  if (rt::Image* fill = bar.get()) fill->fillAmount = progress();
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
