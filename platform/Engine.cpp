#include "platform/Engine.h"

#include <algorithm>

#include "platform/Log.h"

namespace rt {
namespace {
// Points at the engine built last; its destructor clears it.
Engine* gCurrent = nullptr;
}

Engine::Engine(PrefStore& prefs, EngineOptions options)
    : prefs_(prefs),
      seed_(options.seed),
      random_(options.seed),
      events_(*this),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight),
      asyncLoadFrames_(std::max(1, options.asyncLoadFrames)),
      previous_(gCurrent) {
  gCurrent = this;
}

Engine::~Engine() {
  // Objects go without callbacks: the run is over, and behaviours may refer to each other.
  scheduler_.Clear();
  physics_.Clear();
  kinds_.clear();
  objects_.clear();
  // An engine made and ended while another runs (a test's second game) hands it back.
  if (gCurrent == this) gCurrent = previous_;
}

Engine* Engine::Current() {
  return gCurrent;
}

// Zero freezes game time while real time runs on; a negative scale becomes zero, so game time
// never runs backwards.
void Engine::SetTimeScale(float scale) {
  clock_.timeScale = std::max(0.0f, scale);
}

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// ---- Objects ----

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), parent)));
  SceneObject& o = *objects_.back();
  // Objects and behaviours draw serials from one rising counter. Since objects are only appended,
  // objects_ stays sorted by serial, which the binary search in NoteDead relies on.
  o.serial_ = nextSerial_++;
  return o;
}

// Builds inside a construction batch, so no behaviour wakes until the whole tree stands and is
// placed. A template that tests false still gives a named and placed object, only with nothing
// built on it.
SceneObject& Engine::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
  BeginConstruction();
  SceneObject& root = CreateObject(t.name(), parent);
  if (parent) {
    root.SetPosition(position);
    root.SetRotation(rotation);
  } else {
    root.localPosition = position;
    root.localRotation = rotation;
  }
  if (t) t.Build(root);
  EndConstruction();
  return root;
}

// The serial must be set before Register, which sorts by it. A behaviour on an inactive object is
// only listed here; ActivationChanged wakes it later.
void Engine::Attached(Behaviour& b) {
  b.serial_ = nextSerial_++;
  Register(b);
  if (b.callbacks_ & kUpdate) {
    b.updateSlot_ = static_cast<uint32_t>(updates_.size());
    updates_.push_back(&b);
    updateRuns_.push_back(b.updateRun_);
  }
  if (b.callbacks_ & kGui) guis_.emplace_back(&b);
  if (constructing_ > 0) {
    pendingWake_.emplace_back(&b);
  } else if (b.gameObject().activeInHierarchy()) {
    Wake(b);
  }
}

// Batches nest, and only the outermost end wakes anything. The list is taken out first because an
// Awake may instantiate more: that opens a batch of its own, which wakes in full before the rest
// of this one continues.
void Engine::EndConstruction() {
  if (--constructing_ > 0) return;
  // Creation callbacks of the whole batch first, so every authored value is in place.
  auto batch = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : batch)
    if (Behaviour* b = ref.get(); b && b->gameObject().activeInHierarchy()) Wake(*b);
}

// Awake runs once in a behaviour's life, even if it is disabled. The conditions for enabling are
// read after it, since Awake may switch the behaviour off or destroy it.
void Engine::Wake(Behaviour& b) {
  if (!b.awoken_) {
    b.awoken_ = true;
    b.Awake();
  }
  if (b.enabled_ && b.gameObject().activeInHierarchy() && !b.removalMarked_) Enable(b);
}

// The enabledCalled_ flag pairs each OnEnable with at most one OnDisable and makes repeated calls
// harmless. It is set before the callback, so a Disable from inside OnEnable still takes effect.
void Engine::Enable(Behaviour& b) {
  if (b.enabledCalled_) return;
  b.enabledCalled_ = true;
  b.OnEnable();
  // Switching off and on again before the first Start queues the behaviour twice; RunStarts skips
  // the second entry by started_.
  if (!b.started_) pendingStart_.emplace_back(&b);
}

void Engine::Disable(Behaviour& b) {
  if (!b.enabledCalled_) return;
  b.enabledCalled_ = false;
  b.OnDisable();
}

void Engine::EnabledChanged(Behaviour& b) {
  if (!b.awoken_) return;  // woken (and enabled) when its object first becomes active
  if (b.enabled_ && b.gameObject().activeInHierarchy())
    Enable(b);
  else
    Disable(b);
}

// Walks the subtree and brings each behaviour in line with its object's activeInHierarchy_, which
// must already be up to date, as it is only read here.
void Engine::ActivationChanged(SceneObject& root) {
  if (constructing_ > 0) return;  // the batch wakes what is active when it ends
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Goes by index and reads the size anew each time, because a callback may add a behaviour to
    // this object and move the list's storage.
    for (size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour& b = *o->behaviours_[i];
      if (b.removalMarked_) continue;
      if (o->activeInHierarchy_) {
        Wake(b);
      } else {
        Disable(b);
        scheduler_.StopRoutines(&b);  // routines end with their object's activity
      }
    }
    for (auto* child : o->children_)
      stack.push_back(child);
  }
}

void Engine::Destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    // The call holds a handle, not a pointer, so an object that goes earlier is simply skipped.
    // With a delay of 2 at game time 10 the mark falls due at 12, and waits as long as the time
    // scale is zero.
    Ref<SceneObject> target(object);
    // A delayed removal counts game time; it is owned by no behaviour.
    scheduler_.Add(
        nullptr, {},
        [this, target] {
          if (SceneObject* o = target.get()) MarkForRemoval(*o);
        },
        clock_.time + delay, -1);
    return;
  }
  MarkForRemoval(object);
}

// Marks only this object and only once; its children are collected later, in RemoveNow. Nothing is
// freed here, so pointers held by a running pass stay good.
void Engine::MarkForRemoval(SceneObject& object) {
  if (object.removalMarked_) return;
  object.removalMarked_ = true;
  removeObjects_.emplace_back(&object);
}

void Engine::Destroy(Behaviour& behaviour) {
  if (behaviour.removalMarked_) return;
  behaviour.removalMarked_ = true;
  removeBehaviours_.emplace_back(&behaviour);
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_)
    root = root->parent_;
  // The flag goes on the root because SwitchScene looks at roots only, so the whole tree is kept
  // with it.
  root->kept_ = true;
}

SceneObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name == name && o->activeInHierarchy_ && !o->removalMarked_) return o.get();
  return nullptr;
}

SceneObject* Engine::FindIncludingInactive(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name == name && !o->removalMarked_) return o.get();
  return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->tag == tag && o->activeInHierarchy_ && !o->removalMarked_) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->tag == tag && o->activeInHierarchy_ && !o->removalMarked_) out.push_back(o.get());
  return out;
}

// An enabled camera on an object tagged MainCamera wins wherever it stands in the list; without
// one, the first enabled camera in creation order serves.
Camera* Engine::mainCamera() const {
  Camera* first = nullptr;
  for (const auto& o : objects_) {
    if (!o->activeInHierarchy_ || o->removalMarked_) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) {
      if (o->tag == "MainCamera") return c;
      if (!first) first = c;
    }
  }
  return first;
}

// ---- Scenes ----

void Engine::AddScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

// The position in scenes_ is the build index. If two scenes share a name, the first added is
// found.
int Engine::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Engine::HasScene(std::string_view name) const {
  return SceneIndex(name) >= 0;
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::Error("scene with build index " + std::to_string(buildIndex) +
               " is not in the build (it has " + std::to_string(sceneCount()) + ")");
    return;
  }
  // Only records the request; the switch waits for the end of Step. A later request replaces an
  // earlier one of either sort, so at most one is pending.
  pendingScene_ = buildIndex;
  pendingAsync_.reset();
}

void Engine::LoadScene(std::string_view name) {
  const int index = SceneIndex(name);
  if (index < 0) {
    Log::Error("scene \"" + std::string(name) + "\" is not in the build");
    return;
  }
  LoadScene(index);
}

// The load is a countdown that Step runs, shared with the caller through the returned object. An
// unknown name comes back as failed and leaves a pending load as it was.
std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = std::string(name);
  if (SceneIndex(name) < 0) {
    Log::Error("scene \"" + op->sceneName + "\" is not in the build");
    op->failed = true;
    return op;
  }
  op->framesLeft = asyncLoadFrames_;
  pendingAsync_ = op;
  pendingScene_ = -1;
  return op;
}

void Engine::SwitchScene(int index) {
  // Everything but the kept objects goes, with its removal callbacks.
  for (const auto& o : objects_) {
    SceneObject* root = o.get();
    if (!root->parent_ && !root->kept_) MarkForRemoval(*root);
  }
  ProcessRemovals();
  sceneStates_.clear();
  activeScene_ = scenes_[index].name;
  activeIndex_ = index;
  BeginConstruction();
  scenes_[index].builder(*this);
  EndConstruction();
  RunStarts();
  // What the old scene left and the new one made at its start reaches the disk now.
  prefs_.SyncNow();
}

// ---- The frame ----

void Engine::Step(double realDelta) {
  clock_.Advance(realDelta);  // 1
  ApplyInput();               // 2
  RunStarts();                // 3
  RunUpdates();               // 4
  for (auto& poll : pollers_)
    poll();  // 5
  scheduler_.RunDue(clock_);
  physics_.Step();           // 6
  if (drawHook) drawHook();  // 7
  RunGui();
  scheduler_.RunEndOfFrame(clock_);  // 8
  ProcessRemovals();                 // 9
  if (pendingAsync_) {               // 10
    auto& op = *pendingAsync_;
    if (--op.framesLeft <= 0) {
      auto done = std::move(pendingAsync_);
      done->progress = 1;
      SwitchScene(SceneIndex(done->sceneName));
      done->isDone = true;
    } else {
      op.progress = 0.9f * (1.0f - static_cast<float>(op.framesLeft) / asyncLoadFrames_);
    }
  } else if (pendingScene_ >= 0) {
    const int index = std::exchange(pendingScene_, -1);
    SwitchScene(index);
  }
  prefs_.Tick();  // the store's own clock decides whether a grouped disk sync is due
}

void Engine::ApplyInput() {
  input_.BeginFrame();
  while (!input_.queue_.empty()) {
    // Copied because the entry is popped before it is handled. An event posted by a handler joins
    // the queue and is still applied in this frame.
    const InputEvent e = input_.queue_.front();
    input_.queue_.pop_front();
    using K = InputEvent::Kind;
    switch (e.kind) {
      case K::PointerDown:
        input_.mouse_ = e.position;
        // State is updated before the UI hears of it, so handlers read the new position and
        // buttons. A press and release in one frame leave both marks set and held false.
        input_.pointerPressed_ = input_.pointerHeld_ = true;
        events_.PointerDown(e.position);
        break;
      case K::PointerUp:
        input_.mouse_ = e.position;
        input_.pointerReleased_ = true;
        input_.pointerHeld_ = false;
        events_.PointerUp(e.position);
        break;
      case K::PointerMove:
        input_.mouse_ = e.position;
        events_.PointerMove(e.position);
        break;
      case K::KeyDown:
        // A key reported down again while held, as auto-repeat does, is not a new press.
        if (!input_.held_[Input::Index(e.key)]) input_.pressed_.set(Input::Index(e.key));
        input_.held_.set(Input::Index(e.key));
        break;
      case K::KeyUp:
        input_.held_.reset(Input::Index(e.key));
        input_.released_.set(Input::Index(e.key));
        break;
      case K::Focus:
        Notify(true, e.flag);
        break;
      case K::Pause:
        Notify(false, e.flag);
        break;
    }
  }
}

void Engine::Notify(bool focus, bool value) {
  std::vector<Ref<Behaviour>> targets;
  for (const auto& o : objects_) {
    if (!o->activeInHierarchy_ || o->removalMarked_) continue;
    for (const auto& b : o->behaviours_)
      if (b->enabled_ && !b->removalMarked_) targets.emplace_back(b.get());
  }
  for (auto& ref : targets) {
    if (Behaviour* b = ref.get()) {
      if (focus)
        b->OnApplicationFocus(value);
      else
        b->OnApplicationPause(value);
    }
  }
  // Losing the focus, hiding or pausing may be the last the program hears before it is
  // stopped: what the handlers above committed goes to the disk at once.
  if (focus != value) prefs_.SyncNow();
}

void Engine::RunStarts() {
  // Starts may enable more behaviours; those start in the next frame's pass.
  auto batch = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& ref : batch) {
    Behaviour* b = ref.get();
    if (!b || b->started_ || b->removalMarked_) continue;
    if (!b->isActiveAndEnabled()) continue;  // comes back when it is enabled again
    // Set before the call, so a behaviour that turns itself off and on inside Start is not queued
    // for another.
    b->started_ = true;
    b->Start();
  }
}

// Adds the entries after spanned_ to the spans. Classes A A B give [0,2) and [2,3); another B then
// stretches the last to [2,4). The behaviour stored in a span is its first entry, so it stays
// right if the span is later cut down to one.
void Engine::ExtendSpans() {
  for (size_t i = spanned_; i < updates_.size(); ++i) {
    const auto at = static_cast<uint32_t>(i);
    if (!updateSpans_.empty() && updateSpans_.back().end == at &&
        updateSpans_.back().run == updateRuns_[i]) {
      ++updateSpans_.back().end;
      continue;
    }
    Behaviour* b = updates_[i];
    updateSpans_.push_back({updateRuns_[i], b ? b->updateOne_ : nullptr, b, at, at + 1});
  }
  spanned_ = updates_.size();
}

void Engine::RunUpdates() {
  // Behaviours created from here on wait for their Start: the spans end where the list ends now.
  ExtendSpans();
  // In creation order, a run of neighbours of one class at a time. Only the removal pass
  // changes the spans, so they stay where they are while behaviours run.
  const UpdateSpan* spans = updateSpans_.data();
  const size_t count = updateSpans_.size();
  for (size_t k = 0; k < count; ++k) {
    const UpdateSpan& s = spans[k];
    if (s.end - s.begin > 1)
      s.run(updates_, s.begin, s.end);
    else if (s.only)
      s.one(*s.only);
  }
}

void Engine::RunGui() {
  gui_.Clear();
  if (guisHoled_) std::erase_if(guis_, [](const Ref<Behaviour>& r) { return !r; });
  guisHoled_ = false;
  // OnGUI may attach behaviours, so the size is read each time; newcomers have not started and are
  // passed over.
  for (size_t i = 0; i < guis_.size(); ++i) {
    Behaviour* b = guis_[i].get();
    if (b && b->started_ && b->isActiveAndEnabled()) b->OnGUI(gui_);
  }
}

void Engine::ProcessRemovals() {
  if (removeObjects_.empty() && removeBehaviours_.empty()) return;
  // Removal callbacks may remove more; go on until nothing is marked.
  while (!removeObjects_.empty() || !removeBehaviours_.empty()) {
    auto behaviours = std::move(removeBehaviours_);
    removeBehaviours_.clear();
    for (auto& ref : behaviours) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // OnDisable comes before OnDestroy, and a behaviour that never woke gets neither.
      Disable(*b);
      if (b->awoken_) b->OnDestroy();
      scheduler_.StopRoutines(b);
      SceneObject& o = b->gameObject();
      if (b->callbacks_ & kTrigger) --o.contactListeners_;
      DropUpdate(*b);
      Unregister(*b);
      // This frees the behaviour, so the steps above that read its slot, kind and serial have to
      // come first.
      std::erase_if(o.behaviours_, [b](const auto& owned) { return owned.get() == b; });
    }
    auto objects = std::move(removeObjects_);
    removeObjects_.clear();
    for (auto& ref : objects)
      if (SceneObject* o = ref.get(); o && !o->dead_) RemoveNow(*o);
    // Only from the oldest removed object on: most removals are of short-lived recent ones.
    if (firstDead_ < objects_.size()) {
      objects_.erase(std::remove_if(objects_.begin() + static_cast<std::ptrdiff_t>(firstDead_),
                                    objects_.end(), [](const auto& owned) { return owned->dead_; }),
                     objects_.end());
    }
    firstDead_ = SIZE_MAX;
  }
  guisHoled_ = true;  // some of their handles may have gone none
  CompactKinds();
  // Closes the gaps in one sweep. With A B C D and B removed, C moves to slot 1 and D to slot 2,
  // and each is told its new slot so that DropUpdate finds it later.
  if (firstUpdateHole_ < updates_.size()) {
    size_t kept = firstUpdateHole_;
    for (size_t i = firstUpdateHole_; i < updates_.size(); ++i) {
      if (!updates_[i]) continue;
      updates_[kept] = updates_[i];
      updateRuns_[kept] = updateRuns_[i];
      updates_[kept]->updateSlot_ = static_cast<uint32_t>(kept);
      ++kept;
    }
    updates_.resize(kept);
    updateRuns_.resize(kept);
    // The spans before the first gap still hold; from there on they are made again.
    const auto hole = static_cast<uint32_t>(firstUpdateHole_);
    // With spans [0,3) and [3,4) and the first gap at 1, the second span is dropped and the first
    // becomes [0,1). ExtendSpans rebuilds the rest before the next updates.
    while (!updateSpans_.empty() && updateSpans_.back().end > hole) {
      UpdateSpan& last = updateSpans_.back();
      if (last.begin >= hole) {
        updateSpans_.pop_back();
      } else {
        last.end = hole;
        break;
      }
    }
    // The gap may lie beyond the covered part, among behaviours added since the last update pass,
    // so the count may only shrink.
    spanned_ = std::min(spanned_, firstUpdateHole_);
  }
  firstUpdateHole_ = SIZE_MAX;
}

// Leaves a null instead of erasing, so the slots stored in other behaviours stay true until
// ProcessRemovals closes the gaps.
void Engine::DropUpdate(Behaviour& b) {
  if (!(b.callbacks_ & kUpdate)) return;
  updates_[b.updateSlot_] = nullptr;
  firstUpdateHole_ = std::min<size_t>(firstUpdateHole_, b.updateSlot_);
}

void Engine::RemoveNow(SceneObject& object) {
  // Children first, then the object itself.
  std::vector<SceneObject*> order;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (auto* child : o->children_)
      stack.push_back(child);
  }
  std::reverse(order.begin(), order.end());
  for (SceneObject* o : order) {
    o->removalMarked_ = true;
    o->dead_ = true;
    NoteDead(*o);
    for (size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour& b = *o->behaviours_[i];
      b.removalMarked_ = true;
      Disable(b);
      if (b.awoken_) b.OnDestroy();
      scheduler_.StopRoutines(&b);
    }
  }
  if (object.parent_) std::erase(object.parent_->children_, &object);
  object.parent_ = nullptr;
  object.localPosition.Tell();
  // The behaviours leave the frame lists before their memory goes.
  for (SceneObject* o : order)
    for (const auto& b : o->behaviours_) {
      DropUpdate(*b);
      Unregister(*b);
    }
}

void Engine::NoteDead(const SceneObject& o) {
  // The list is in creation order, and serials grow with creation.
  auto it =
      std::lower_bound(objects_.begin(), objects_.end(), o.serial_,
                       [](const auto& owned, uint64_t serial) { return owned->serial_ < serial; });
  // The position stays valid until the erase, since callbacks can only append to the list
  // meanwhile.
  firstDead_ = std::min(firstDead_, static_cast<size_t>(it - objects_.begin()));
}

void Engine::Register(Behaviour& b) {
  // Kinds index the outer list directly, so it grows to fit and may hold empty lists for kinds not
  // yet seen here.
  if (b.kind_ >= kinds_.size()) kinds_.resize(b.kind_ + 1);
  std::vector<KindEntry>& list = kinds_[b.kind_];
  const KindEntry entry{b.gameObject().serial_, b.serial_, &b};
  // Almost always the newest object; a behaviour added later to an older one goes in its place.
  if (list.empty() || list.back() < entry)
    list.push_back(entry);
  else
    list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
}

void Engine::Unregister(Behaviour& b) {
  std::vector<KindEntry>& list = kinds_[b.kind_];
  const KindEntry key{b.gameObject().serial_, b.serial_, nullptr};
  auto it = std::lower_bound(list.begin(), list.end(), key);
  // No entry for this behaviour means there is nothing to take out.
  if (it == list.end() || it->behaviour != &b) return;
  if (std::next(it) == list.end()) {
    list.pop_back();  // the newest going first (short-lived shots) leaves no gap
    return;
  }
  // The entry keeps its serials, so the list stays sorted and searchable; queries skip the null
  // until CompactKinds runs.
  it->behaviour = nullptr;
  const size_t at = static_cast<size_t>(it - list.begin());
  // One record per kind, with its lowest gap, lets CompactKinds close any number of gaps in a
  // single sweep.
  for (auto& [kind, first] : holedKinds_)
    if (kind == b.kind_) {
      first = std::min(first, at);
      return;
    }
  holedKinds_.emplace_back(b.kind_, at);
}

void Engine::CompactKinds() {
  for (const auto& [kind, first] : holedKinds_) {
    std::vector<KindEntry>& list = kinds_[kind];
    if (first >= list.size()) continue;  // the gap was at the end and has been cut off since
    list.erase(std::remove_if(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                              [](const KindEntry& e) { return !e.behaviour; }),
               list.end());
  }
  holedKinds_.clear();
}

}  // namespace rt
