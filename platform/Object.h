#pragma once
// Scene objects, behaviours and the weak handles that refer to them.
//
// A scene object has a name, a tag, an active flag, a parent, children, a transform and its
// behaviours (every component is a behaviour: colliders, animators, UI elements and the game's
// own classes alike). The engine owns the objects; everyone else holds a Ref, which reads as
// none once its thing has been removed at the end of a frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace rt {

class Engine;
class SceneObject;
class Behaviour;
class Collider;
class Gui;
struct PointerEvent;

// Base of everything a Ref can point to: carries the token whose lifetime the handles watch.
class Living {
 public:
  Living() : life_(std::make_shared<char>(0)) {}
  Living(const Living&) = delete;
  Living& operator=(const Living&) = delete;
  const std::shared_ptr<char>& lifeToken() const { return life_; }

 protected:
  ~Living() = default;

 private:
  std::shared_ptr<char> life_;
};

// A weak handle: `if (target)` is the whole test for "still there".
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* thing) : ptr_(thing) {
    if (thing) life_ = static_cast<const Living*>(thing)->lifeToken();
  }
  Ref(T& thing) : Ref(&thing) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

// An operation reachable by name (animation events, timed calls, messages).
struct Operation {
  std::string_view name;
  void (*call)(Behaviour&);
};

namespace detail {
template <class>
struct MemberClass;
template <class C>
struct MemberClass<void (C::*)()> {
  using type = C;
};
// A function of its own rather than a lambda in Op: its body is made at the end of the file,
// where a class that lists its table inside itself is complete (clang insists on that).
template <auto Fn>
void CallOperation(Behaviour& b) {
  using C = typename MemberClass<decltype(Fn)>::type;
  (static_cast<C&>(b).*Fn)();
}
}  // namespace detail

// rt::Op<&Dragon::Fire>("Fire") builds one entry of a class's operation table.
template <auto Fn>
constexpr Operation Op(std::string_view name) {
  return {name, &detail::CallOperation<Fn>};
}

// Which optional callbacks a behaviour class provides, found at compile time when it is added.
enum Callback : uint32_t {
  kUpdate = 1 << 0,
  kGui = 1 << 1,
  kPointerDown = 1 << 2,
  kPointerUp = 1 << 3,
  kPointerClick = 1 << 4,
  kDrag = 1 << 5,
  kTrigger = 1 << 6,
};

class Behaviour : public Living {
 public:
  virtual ~Behaviour();

  // Behaviours come from pools of blocks of one size, so those of one kind, made one after
  // another, lie side by side and the every-frame pass walks memory in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  // Whether this behaviour is a T, as dynamic_cast says, asked of dynamic_cast once per pair
  // of classes: looking up components is a frame's most common question.
  template <class T>
  T* As() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      if (kind_ == 0) return dynamic_cast<T*>(this);
      std::vector<signed char>& known = KnownKinds<T>();
      if (kind_ >= known.size()) known.resize(kind_ + 1, -1);
      signed char& is = known[kind_];
      if (is < 0) is = dynamic_cast<T*>(this) != nullptr;
      return is ? static_cast<T*>(this) : nullptr;
    } else {
      return dynamic_cast<T*>(this);
    }
  }

  // The every-frame pass over entries [begin, end) of the engine's list, all of one class T:
  // a direct call for each, where one virtual call each would stall on every behaviour.
  using UpdateRun = void (*)(const std::vector<Behaviour*>& list, size_t begin, size_t end);
  template <class T>
  static void RunUpdates(const std::vector<Behaviour*>& list, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // Enabled and active in the hierarchy is exactly "OnEnable ran and OnDisable has not",
      // a flag on the behaviour itself, so the loop never touches the object's memory.
      Behaviour* b = list[i];
      if (Updating(b)) static_cast<T*>(b)->T::Update();
    }
  }
  // The same for one entry, for one whose neighbours are of other classes (a unit and its
  // animator, made together, alternate): no loop to set up around a single call.
  using UpdateOne = void (*)(Behaviour& b);
  template <class T>
  static void UpdateIfRunning(Behaviour& b) {
    if (b.started_ && b.enabledCalled_) static_cast<T&>(b).T::Update();
  }

  SceneObject& gameObject() const { return *object_; }
  Engine& engine() const { return *engine_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The class's operations reachable by name; see rt::Op.
  virtual std::span<const Operation> Operations() const { return {}; }
  // Calls the named operation; false when this class has none of that name.
  bool CallOperation(std::string_view name);

  // Delayed and repeating calls on game time. They go on while the object is inactive and end
  // with this behaviour or a cancel.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;
  // The same with a callable; returns an id for CancelCall.
  uint64_t Schedule(std::function<void()> call, float delay, float rate = -1);
  void CancelCall(uint64_t id);

  // Timed routines owned by this behaviour.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Lifecycle callbacks, in the order the frame loop makes them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnPointerDown(PointerEvent&) {}
  virtual void OnPointerUp(PointerEvent&) {}
  virtual void OnPointerClick(PointerEvent&) {}
  virtual void OnBeginDrag(PointerEvent&) {}
  virtual void OnDrag(PointerEvent&) {}
  virtual void OnEndDrag(PointerEvent&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnGUI(Gui&) {}

  bool Handles(Callback c) const { return (callbacks_ & c) != 0; }
  bool removalMarked() const { return removalMarked_; }

 protected:
  Behaviour() = default;
  // Whether the every-frame pass runs this one's Update now: for a class's own pass.
  static bool Updating(const Behaviour* b) { return b && b->started_ && b->enabledCalled_; }

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  Engine* engine_ = nullptr;
  template <class T>
  static std::vector<signed char>& KnownKinds() {
    static std::vector<signed char> known;  // by kind: -1 not asked yet, 0 no, 1 yes
    return known;
  }
  static uint32_t NewKind();
  template <class T>
  static uint32_t KindOf() {
    static const uint32_t kind = NewKind();
    return kind;
  }

  uint32_t callbacks_ = 0;
  uint32_t kind_ = 0;        // the class it was made as (0: none known, asked every time)
  uint32_t updateSlot_ = 0;  // its place in the engine's every-frame list
  UpdateRun updateRun_ = nullptr;
  UpdateOne updateOne_ = nullptr;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool removalMarked_ = false;
};

template <class T>
constexpr uint32_t CallbacksOf() {
  uint32_t c = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) c |= kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), decltype(&Behaviour::OnGUI)>) c |= kGui;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), decltype(&Behaviour::OnPointerDown)>)
    c |= kPointerDown;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), decltype(&Behaviour::OnPointerUp)>)
    c |= kPointerUp;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), decltype(&Behaviour::OnPointerClick)>)
    c |= kPointerClick;
  if constexpr (!std::is_same_v<decltype(&T::OnDrag), decltype(&Behaviour::OnDrag)> ||
                !std::is_same_v<decltype(&T::OnBeginDrag), decltype(&Behaviour::OnBeginDrag)>)
    c |= kDrag;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter),
                                decltype(&Behaviour::OnTriggerEnter)> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Behaviour::OnTriggerExit)>)
    c |= kTrigger;
  return c;
}

// Told when a watched object may stand somewhere else: its own position was written or it got
// another parent. A move of its parents is not told; whoever watches an object with a parent
// reads its place afresh.
class MoveWatcher {
 public:
  virtual void Moved(uint32_t slot) = 0;

 protected:
  ~MoveWatcher() = default;
};

class LocalPosition;

// One coordinate of a LocalPosition: reads as a float, and a write tells the watcher as a write
// of the whole position does.
template <int I>
class PositionCoordinate {
 public:
  PositionCoordinate(const PositionCoordinate&) = delete;
  PositionCoordinate& operator=(const PositionCoordinate& other) { return *this = other.value_; }
  PositionCoordinate& operator=(float v);
  PositionCoordinate& operator+=(float v) { return *this = value_ + v; }
  PositionCoordinate& operator-=(float v) { return *this = value_ - v; }
  PositionCoordinate& operator*=(float v) { return *this = value_ * v; }
  PositionCoordinate& operator/=(float v) { return *this = value_ / v; }
  operator float() const { return value_; }

 private:
  friend class LocalPosition;
  PositionCoordinate() = default;
  float value_ = 0;
};

// An object's own position, read and written as a Vec3 (and its x, y and z as floats). Every
// write tells the object's watcher, when it has one: the battle keeps its enemies by place for
// the nearest-enemy search, and a position may be written by anyone at any moment.
class LocalPosition {
 public:
  LocalPosition() = default;
  LocalPosition(const LocalPosition&) = delete;
  LocalPosition& operator=(const LocalPosition& other) { return *this = Vec3(other); }
  LocalPosition& operator=(const Vec3& v) {
    x.value_ = v.x;
    y.value_ = v.y;
    z.value_ = v.z;
    Tell();
    return *this;
  }
  LocalPosition& operator+=(const Vec3& v) { return *this = Vec3(*this) + v; }
  LocalPosition& operator-=(const Vec3& v) { return *this = Vec3(*this) - v; }
  operator Vec3() const { return {x.value_, y.value_, z.value_}; }

  PositionCoordinate<0> x;
  PositionCoordinate<1> y;
  PositionCoordinate<2> z;
  // Set by SceneObject::Watch; out in the open only so that a coordinate can reach them.
  uint32_t watchSlot = 0;
  MoveWatcher* watcher = nullptr;

  void Tell() const {
    if (watcher) watcher->Moved(watchSlot);
  }
};

// A coordinate finds its whole by its place in it.
static_assert(std::is_standard_layout_v<LocalPosition>);
static_assert(offsetof(LocalPosition, y) == sizeof(float) &&
              offsetof(LocalPosition, z) == 2 * sizeof(float));

template <int I>
PositionCoordinate<I>& PositionCoordinate<I>::operator=(float v) {
  value_ = v;
  reinterpret_cast<const LocalPosition*>(reinterpret_cast<const char*>(this) - I * sizeof(float))
      ->Tell();
  return *this;
}

class SceneObject : public Living {
  // What a frame reads of every object (its parent, whether it takes part, its transform) sits
  // together right after the life token: one or two cache lines an object for the physics
  // gathering and the nearest-enemy search in a large battle.
  SceneObject* parent_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool removalMarked_ = false;
  bool kept_ = false;  // survives scene switches
  bool dead_ = false;  // removal callbacks done; freed at the end of the removal pass
  int contactListeners_ = 0;

 public:
  // Transform. Local values are relative to the parent; the world ones follow the parents.
  LocalPosition localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();

  ~SceneObject();

  std::string name;
  std::string tag;

  Engine& engine() const { return *engine_; }

  // Active flags: own, and in the hierarchy (own and every parent's).
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  void SetParent(SceneObject* parent, bool keepWorldPosition = true);
  SceneObject* FindChild(std::string_view childName) const;  // direct children, then deeper
  // Moves this object among its siblings (0: first, drawn first, so below the others).
  void SetSiblingIndex(size_t index);

  // One watcher at a time hears of this object's moves (see MoveWatcher); none by default.
  void Watch(MoveWatcher* watcher, uint32_t slot) {
    localPosition.watcher = watcher;
    localPosition.watchSlot = slot;
  }
  const MoveWatcher* watcher() const { return localPosition.watcher; }

  // Most objects have no parent: their world values are their local ones, at no cost.
  Vec3 position() const { return parent_ ? ParentedPosition() : Vec3(localPosition); }
  void SetPosition(Vec3 world) {
    if (parent_)
      SetParentedPosition(world);
    else
      localPosition = world;
  }
  Quat rotation() const { return parent_ ? ParentedRotation() : localRotation; }
  void SetRotation(Quat world) {
    if (parent_)
      SetParentedRotation(world);
    else
      localRotation = world;
  }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void LookAt(Vec3 target);
  // Moves along the object's own axes.
  void Translate(Vec3 local) { SetPosition(position() + rotation() * local); }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    owned->kind_ = Behaviour::KindOf<T>();
    if constexpr ((CallbacksOf<T>() & kUpdate) != 0) {
      // A class may run its neighbours' updates itself, together (battle/Projectile.h).
      if constexpr (requires { &T::template UpdateTogether<T>; })
        owned->updateRun_ = &T::template UpdateTogether<T>;
      else
        owned->updateRun_ = &Behaviour::RunUpdates<T>;
      owned->updateOne_ = &Behaviour::UpdateIfRunning<T>;
    }
    Attach(std::move(owned), CallbacksOf<T>());
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& b : behaviours_)
      if (auto* t = b->template As<T>(); t && !b->removalMarked_) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // Calls the named operation on every behaviour of this object that has it.
  // Returns how many did.
  int SendMessage(std::string_view operation);

  bool removalMarked() const { return removalMarked_; }
  // Whether any behaviour here hears trigger contacts.
  bool hearsContacts() const { return contactListeners_ > 0; }

 private:
  friend class Engine;
  SceneObject(Engine& engine, std::string objectName, SceneObject* parentObject);
  void Attach(std::unique_ptr<Behaviour> behaviour, uint32_t callbacks);
  // World position and rotation together, in one walk up the parents.
  void WorldPose(Vec3& position, Quat& rotation) const;
  Vec3 ParentedPosition() const;
  void SetParentedPosition(Vec3 world);
  Quat ParentedRotation() const;
  void SetParentedRotation(Quat world);
  void RefreshActive(bool parentActive);

  Engine* engine_;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  uint64_t serial_ = 0;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& b : behaviours_)
    if (auto* t = b->template As<T>(); t && !b->removalMarked_) out.push_back(t);
  for (auto* child : children_)
    child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace rt
