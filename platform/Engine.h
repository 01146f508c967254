#pragma once
// The runtime in place of a game engine: owns the objects of the active scene and the kept
// ones, and runs the frame loop.
//
// One frame, in this order:
//   1. clock: real delta (clamped), game delta = real delta x time scale, times, frame count;
//   2. input and UI events (pointer down/up/click/drag to the topmost element; keys; focus and
//      pause notifications);
//   3. first-active (Start) callbacks of behaviours that have not started;
//   4. every-frame (Update) callbacks of active behaviours, in creation order;
//   5. background work polled, delayed and repeating calls that are due (game time), then
//      routines whose wait is over;
//   6. physics: trigger enter/exit from the positions now;
//   7. drawing (the front end's hook) and the immediate-mode GUI pass;
//   8. routines waiting for the end of the frame;
//   9. removals marked this frame (removal callbacks, children first; handles go none);
//  10. a pending scene switch: the new scene's creation callbacks, then its Start callbacks.
//  11. the preference store's grouped disk sync, when its own clock says one is due.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Gui.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace rt {

class Web;
class System;
class Analytics;

using SceneBuilder = std::function<void(Engine&)>;

// A scene loading in the background.
struct AsyncLoad {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool failed = false;  // no scene of that name
  int framesLeft = 0;
};

struct EngineOptions {
  uint64_t seed = 1;
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Frames a background scene load takes before the switch.
  int asyncLoadFrames = 3;
};

class Engine {
 public:
  explicit Engine(PrefStore& prefs, EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine running now: the one made last of those still alive.
  static Engine* Current();

  // Services.
  PrefStore& prefs() const { return prefs_; }
  Random& random() { return random_; }
  // The run's seed, for a part that needs draws of its own apart from the game's sequence.
  uint64_t seed() const { return seed_; }
  const Clock& time() const { return clock_; }
  float timeScale() const { return clock_.timeScale; }
  void SetTimeScale(float scale);
  void SetMaximumDeltaTime(float seconds) { clock_.maximumDeltaTime = seconds; }
  const Input& input() const { return input_; }
  Physics& physics() { return physics_; }
  EventSystem& events() { return events_; }
  Scheduler& scheduler() { return scheduler_; }
  AudioOut& audio() const { return *audio_; }
  void SetAudio(AudioOut* audio) { audio_ = audio ? audio : &silent_; }
  Resources& resources() { return resources_; }
  // Web transfers and the desktop's system services; set up by whoever starts the engine.
  // Null until then (a bare engine in a test reaches no network).
  Web* web() const { return web_; }
  void SetWeb(Web* web) { web_ = web; }
  System* system() const { return system_; }
  void SetSystem(System* system) { system_ = system; }
  // Where game events go; null drops them silently.
  Analytics* analytics() const { return analytics_; }
  void SetAnalytics(Analytics* analytics) { analytics_ = analytics; }
  const Gui& gui() const { return gui_; }

  // Screen.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);
  // On a touch screen, the least width and height of a control (what takes a press), in screen
  // pixels: a smaller one grows about its middle, kept on the screen. 0 (the default): every
  // control as laid out.
  float minControlSize = 0;
  // Seconds without input before the display sleeps; negative: never.
  int sleepTimeout = 0;

  // Objects.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const Template& t, Vec3 position = {}, Quat rotation = {},
                           SceneObject* parent = nullptr);
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Behaviour& behaviour);
  void DontDestroyOnLoad(SceneObject& object);
  // Active objects only, as a person would see them; the first in creation order.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindIncludingInactive(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  Camera* mainCamera() const;

  // Scenes, by build index (the order added) and by name.
  void AddScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return activeIndex_; }

  // Devices post input; it is applied at the start of the next frame.
  void Post(InputEvent event) {
    if (postObserver) postObserver(event);
    input_.queue_.push_back(event);
  }
  // Hears every input posted, before it is queued (a recording of the game).
  std::function<void(const InputEvent&)> postObserver;

  // One frame of `realDelta` seconds.
  void Step(double realDelta);

  // Called in the drawing step of every frame (the window's renderer).
  std::function<void()> drawHook;
  // Called at the start of step 5 of every frame, before routines are resumed: background
  // work (web transfers) brings its results onto the main loop here.
  void AddPoller(std::function<void()> poll) { pollers_.push_back(std::move(poll)); }

  // The game's own state, one object of each type T, made on first use. RunState's lives as
  // long as the engine (a new run starts from a new one); SceneState's lives as long as the
  // scene in play: a scene switch drops it once the old scene's removal callbacks have run,
  // before the new scene is built, so every scene starts from fresh state and nobody keeps a
  // list of what to reset.
  template <class T>
  T& RunState() {
    return StateIn<T>(runStates_);
  }
  template <class T>
  T& SceneState() {
    return StateIn<T>(sceneStates_);
  }

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Used by SceneObject and Behaviour.
  void Attached(Behaviour& b);
  void ActivationChanged(SceneObject& root);
  void EnabledChanged(Behaviour& b);

 private:
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  void BeginConstruction() { ++constructing_; }
  void EndConstruction();
  void Wake(Behaviour& b);
  void Enable(Behaviour& b);
  void Disable(Behaviour& b);
  void RunStarts();
  void ApplyInput();
  void RunUpdates();
  void RunGui();
  void ProcessRemovals();
  void RemoveNow(SceneObject& object);
  void DropUpdate(Behaviour& b);
  void Register(Behaviour& b);
  void Unregister(Behaviour& b);
  void CompactKinds();
  void NoteDead(const SceneObject& o);
  void SwitchScene(int index);
  void MarkForRemoval(SceneObject& object);
  void Notify(bool focus, bool value);
  int SceneIndex(std::string_view name) const;

  struct StateSlot {
    const void* type;
    std::shared_ptr<void> object;
  };
  template <class T>
  static inline const char kStateType = 0;
  template <class T>
  static T& StateIn(std::vector<StateSlot>& slots) {
    for (const StateSlot& s : slots)
      if (s.type == &kStateType<T>) return *static_cast<T*>(s.object.get());
    auto made = std::make_shared<T>();
    T& object = *made;
    slots.push_back({&kStateType<T>, std::move(made)});
    return object;
  }
  // Dropped after the objects (whose behaviours may hold connections into them).
  std::vector<StateSlot> runStates_;
  std::vector<StateSlot> sceneStates_;

  PrefStore& prefs_;
  uint64_t seed_;
  Random random_;
  Clock clock_;
  Input input_;
  Physics physics_;
  EventSystem events_;
  Scheduler scheduler_;
  SilentAudio silent_;
  AudioOut* audio_ = &silent_;
  Resources resources_;
  Web* web_ = nullptr;
  System* system_ = nullptr;
  Analytics* analytics_ = nullptr;
  Gui gui_;
  int screenWidth_, screenHeight_;
  int asyncLoadFrames_;
  Engine* previous_;  // the one running when this one was made

  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
  std::vector<Behaviour*> updates_;                    // creation order; null once removed
  std::vector<Behaviour::UpdateRun> updateRuns_;       // each entry's class's pass
  size_t firstUpdateHole_ = SIZE_MAX;                  // the first entry gone null this frame
  // The list as runs of neighbours of one class, so a frame makes one call a run with no scan
  // of the entries: extended as entries come, cut back to a removal's place when they go.
  struct UpdateSpan {
    Behaviour::UpdateRun run;  // for a run of more than one
    Behaviour::UpdateOne one;  // for a run of one: `only`
    Behaviour* only;
    uint32_t begin, end;
  };
  std::vector<UpdateSpan> updateSpans_;
  size_t spanned_ = 0;  // the entries the spans cover, from the first
  void ExtendSpans();
  size_t firstDead_ = SIZE_MAX;  // the first removed object in objects_
  bool guisHoled_ = false;       // some of guis_ may have gone none
  std::vector<Ref<Behaviour>> guis_;
  // Every behaviour by the class it was made as (kind 0: made without a known class), each list
  // in scene order: its object's creation, then its own. A query by type walks only the
  // classes that are that type, never the whole scene.
  struct KindEntry {
    uint64_t object;       // the object's serial
    uint64_t serial;       // the behaviour's
    Behaviour* behaviour;  // null once removed, until the removal pass closes the gap
    friend bool operator<(const KindEntry& a, const KindEntry& b) {
      return a.object != b.object ? a.object < b.object : a.serial < b.serial;
    }
  };
  std::vector<std::vector<KindEntry>> kinds_;
  std::vector<std::pair<uint32_t, size_t>> holedKinds_;  // kinds with gaps, from where
  // The kinds that are a T; the one list to walk when it is a single known class.
  template <class T>
  const std::vector<KindEntry>* KindsOfType(std::vector<uint32_t>& kinds) const;
  std::vector<Ref<Behaviour>> pendingWake_;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Ref<SceneObject>> removeObjects_;
  std::vector<Ref<Behaviour>> removeBehaviours_;
  uint64_t nextSerial_ = 1;
  int constructing_ = 0;

  std::vector<SceneEntry> scenes_;
  std::string activeScene_;
  int activeIndex_ = -1;
  int pendingScene_ = -1;
  std::shared_ptr<AsyncLoad> pendingAsync_;
  bool quitRequested_ = false;
  std::vector<std::function<void()>> pollers_;
};

template <class T>
const std::vector<Engine::KindEntry>* Engine::KindsOfType(std::vector<uint32_t>& kinds) const {
  kinds.clear();
  for (size_t k = 1; k < kinds_.size(); ++k) {
    // A class already known not to be a T is passed over without a look at its list.
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      const std::vector<signed char>& known = Behaviour::KnownKinds<T>();
      if (k < known.size() && known[k] == 0) continue;
    }
    // One class per list: any one of them answers for all.
    for (const KindEntry& e : kinds_[k]) {
      if (!e.behaviour) continue;
      if (e.behaviour->template As<T>()) kinds.push_back(static_cast<uint32_t>(k));
      break;
    }
  }
  // Classes not known when they were added are asked one by one, and may interleave with any.
  if (!kinds_.empty())
    for (const KindEntry& e : kinds_[0])
      if (e.behaviour && e.behaviour->template As<T>()) {
        kinds.push_back(0);
        break;
      }
  return kinds.size() == 1 && kinds[0] != 0 ? &kinds_[kinds[0]] : nullptr;
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  // The first object in creation order with a T, and on it the first T, as GetComponent finds.
  std::vector<uint32_t> kinds;
  KindsOfType<T>(kinds);
  const KindEntry* best = nullptr;
  for (uint32_t k : kinds) {
    for (const KindEntry& e : kinds_[k]) {
      if (best && !(e < *best)) break;  // each list is in scene order
      Behaviour* b = e.behaviour;
      if (!b || (k == 0 && !b->template As<T>())) continue;
      const SceneObject& o = b->gameObject();
      if (b->removalMarked_ || o.removalMarked() || (!includeInactive && !o.activeInHierarchy()))
        continue;
      best = &e;
      break;
    }
  }
  return best ? best->behaviour->template As<T>() : nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  // Objects in creation order, each one's behaviours in theirs. A behaviour marked for removal
  // still counts until the frame's end: it is still on its object.
  std::vector<T*> out;
  auto wanted = [includeInactive](const Behaviour& b) {
    const SceneObject& o = b.gameObject();
    return !o.removalMarked() && (includeInactive || o.activeInHierarchy());
  };
  std::vector<uint32_t> kinds;
  if (const std::vector<KindEntry>* only = KindsOfType<T>(kinds)) {
    out.reserve(only->size());
    for (const KindEntry& e : *only)
      if (e.behaviour && wanted(*e.behaviour)) out.push_back(e.behaviour->template As<T>());
    return out;
  }
  std::vector<std::pair<KindEntry, T*>> found;
  for (uint32_t k : kinds)
    for (const KindEntry& e : kinds_[k])
      if (e.behaviour && wanted(*e.behaviour))
        if (T* t = e.behaviour->template As<T>()) found.emplace_back(e, t);
  std::sort(found.begin(), found.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  out.reserve(found.size());
  for (const auto& f : found)
    out.push_back(f.second);
  return out;
}

}  // namespace rt
