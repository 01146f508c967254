/*
 * Implements attaching behaviours to objects, the parent tree with its active flags and
 * transforms, and the memory behaviours live in. Attach gives a behaviour its object and engine,
 * and timed calls and routines then go through that engine's scheduler, with the behaviour as
 * their owner. Changes to enabled or active state are written to the flags first and reported to
 * the engine afterwards. World positions and rotations are not stored: they are worked out from
 * the parents on each read, and writes are converted back to local values.
 */
#include "platform/Object.h"

#include <array>
#include <new>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace rt {

// ---- Behaviour ----

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  // Setting the same value again tells the engine nothing. Before Attach there is no object, so
  // only the flag changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) object_->engine().EnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

bool Behaviour::CallOperation(std::string_view name) {
  for (const Operation& op : Operations()) {
    if (op.name == name) {
      op.call(*this);
      return true;
    }
  }
  return false;
}

// Needs the engine pointer that Attach sets, so it cannot be used from a constructor. The name is
// copied because the view may not outlive the delay. The due time is absolute: at time 12 a delay
// of 1.5 gives 13.5.
void Behaviour::Invoke(std::string_view operation, float delay) {
  Engine& e = engine();
  e.scheduler().Add(this, std::string(operation), {}, e.time().time + delay, -1);
}

void Behaviour::InvokeRepeating(std::string_view operation, float delay, float rate) {
  Engine& e = engine();
  // A negative rate is what Invoke passes for a single call, so it is raised to 0 here to keep the
  // request a repeating one.
  e.scheduler().Add(this, std::string(operation), {}, e.time().time + delay,
                    rate < 0 ? 0.0f : rate);
}

void Behaviour::CancelInvoke() {
  engine().scheduler().CancelAll(this);
}

void Behaviour::CancelInvoke(std::string_view operation) {
  engine().scheduler().CancelNamed(this, operation);
}

bool Behaviour::IsInvoking(std::string_view operation) const {
  return engine().scheduler().IsInvoking(this, operation);
}

uint64_t Behaviour::Schedule(std::function<void()> call, float delay, float rate) {
  Engine& e = engine();
  return e.scheduler().Add(this, {}, std::move(call), e.time().time + delay, rate);
}

void Behaviour::CancelCall(uint64_t id) {
  engine().scheduler().Cancel(id);
}

void Behaviour::StartRoutine(Routine routine) {
  Engine& e = engine();
  e.scheduler().StartRoutine(this, std::move(routine), e.time());
}

void Behaviour::StopAllRoutines() {
  engine().scheduler().StopRoutines(this);
}

// ---- SceneObject ----

SceneObject::SceneObject(Engine& engine, std::string objectName, SceneObject* parentObject)
    : parent_(parentObject), name(std::move(objectName)), engine_(&engine) {
  // A new object under an inactive parent starts inactive in the hierarchy, while its own flag
  // stays true.
  if (parent_) {
    parent_->children_.push_back(this);
    activeInHierarchy_ = parent_->activeInHierarchy_;
  }
}

namespace {

// Free lists of blocks by size (in steps of 16 bytes), carved from large chunks that live as
// long as the program. Only the game's main loop makes and removes behaviours. Under the
// address sanitizer every behaviour is its own allocation, so a use after removal is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestPooled = 2048;
constexpr std::size_t kChunk = 64 * 1024;

struct BlockPool {
  struct Free {
    Free* next;
  };
  // One slot per size in steps, with index 128 for the largest pooled size, hence the + 1.
  std::array<Free*, kLargestPooled / kStep + 1> free{};
  std::array<char*, kLargestPooled / kStep + 1> next{}, end{};

  void* Take(std::size_t size) {
    // Rounds up to whole steps: 40 bytes give c = 3, a block of 48. Returned blocks are reused,
    // last in first out, before a chunk is carved further.
    const std::size_t c = (size + kStep - 1) / kStep;
    if (Free* f = free[c]) {
      free[c] = f->next;
      return f;
    }
    const std::size_t bytes = c * kStep;
    // A chunk serves one block size only. What is left at its end, too small for a block, stays
    // unused: 65536 bytes hold 1365 blocks of 48 and leave 16.
    if (next[c] == nullptr || static_cast<std::size_t>(end[c] - next[c]) < bytes) {
      next[c] = static_cast<char*>(::operator new(kChunk));
      end[c] = next[c] + kChunk;
    }
    void* block = next[c];
    next[c] += bytes;
    return block;
  }
  // The link is written into the returned block itself, so the behaviour must already be
  // destroyed. No size is stored with a block, so the size must round to the same step count as in
  // Take.
  void Give(void* block, std::size_t size) {
    const std::size_t c = (size + kStep - 1) / kStep;
    free[c] = new (block) Free{free[c]};
  }
};

BlockPool& Pool() {
  static BlockPool pool;
  return pool;
}

}  // namespace

uint32_t Behaviour::NewKind() {
  static uint32_t count = 0;
  // Counts from 1, since kind 0 means that no class is known.
  return ++count;
}

void* Behaviour::operator new(std::size_t size) {
  if (!kPooled || size > kLargestPooled) return ::operator new(size);
  return Pool().Take(size);
}

// Must make the same choice as operator new, so that a block goes back where it came from. The
// virtual destructor makes `size` that of the actual class, even when deleting through a Behaviour
// pointer.
void Behaviour::operator delete(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (!kPooled || size > kLargestPooled) {
    ::operator delete(block);
    return;
  }
  Pool().Give(block, size);
}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Behaviour> behaviour, uint32_t callbacks) {
  behaviour->object_ = this;
  behaviour->engine_ = engine_;
  behaviour->callbacks_ = callbacks;
  if (callbacks & kTrigger) ++contactListeners_;
  // Taken before the move empties the pointer; the behaviour itself stays at its address. The
  // engine hears of it only once it is fully linked and listed.
  Behaviour& b = *behaviour;
  behaviours_.push_back(std::move(behaviour));
  engine_->Attached(b);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const bool parentActive = !parent_ || parent_->activeInHierarchy_;
  // Under an inactive parent, switching the own flag changes nothing in effect, so neither the
  // children nor the engine are bothered.
  if (activeInHierarchy_ == (active && parentActive)) return;
  RefreshActive(parentActive);
  engine_->ActivationChanged(*this);
}

// Updates the whole subtree's flags without telling the engine, so the caller can report once,
// when every flag below is settled.
void SceneObject::RefreshActive(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive;
  for (auto* child : children_)
    child->RefreshActive(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPosition) {
  if (newParent == parent_) return;
  // A loop in the parents would make this walk and the recursive pose and active-flag updates
  // endless.
  for (auto* p = newParent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("object \"" + name + "\" cannot become a child of its own child");
      return;
    }
  }
  // Read while the old parent still applies; after the relink these would give different values.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const bool wasActive = activeInHierarchy_;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Without keepWorldPosition the local position is not written, yet the object may now stand
  // elsewhere, so the watcher is told explicitly.
  localPosition.Tell();
  if (keepWorldPosition) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  RefreshActive(!parent_ || parent_->activeInHierarchy_);
  if (wasActive != activeInHierarchy_) engine_->ActivationChanged(*this);
}

void SceneObject::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Removed first, so the index counts among the other siblings: moving A to 1 in A, B, C gives B,
  // A, C. An index past the end puts it last.
  std::erase(siblings, this);
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())),
                  this);
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
  for (auto* child : children_)
    if (child->name == childName && !child->removalMarked_) return child;
  // An object marked for removal is not returned itself, but its children are still searched.
  for (auto* child : children_)
    if (auto* found = child->FindChild(childName)) return found;
  return nullptr;
}

void SceneObject::WorldPose(Vec3& position, Quat& rotation) const {
  if (!parent_) {
    position = localPosition;
    rotation = localRotation;
    return;
  }
  Vec3 parentPosition;
  Quat parentRotation;
  parent_->WorldPose(parentPosition, parentRotation);
  const Vec3 s = parent_->localScale;
  const Vec3 local = localPosition;
  // The offset is scaled by the parent, then turned, then moved: with the parent at x = 10,
  // unrotated, with scale 2, a local x of 3 lands at 16.
  position = parentPosition + parentRotation * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
  rotation = parentRotation * localRotation;
}

Vec3 SceneObject::ParentedPosition() const {
  Vec3 parentPosition;
  Quat parentRotation;
  parent_->WorldPose(parentPosition, parentRotation);
  const Vec3 s = parent_->localScale;
  const Vec3 local = localPosition;
  return parentPosition + parentRotation * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

void SceneObject::SetParentedPosition(Vec3 world) {
  Vec3 parentPosition;
  Quat parentRotation;
  parent_->WorldPose(parentPosition, parentRotation);
  const Vec3 local = parentRotation.Inverse() * (world - parentPosition);
  const Vec3 s = parent_->localScale;
  // Undoes ParentedPosition, so 16 becomes 3 again in that example. An axis with zero scale cannot
  // be divided back and gets 0.
  localPosition = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                   s.z != 0 ? local.z / s.z : 0};
}

Quat SceneObject::ParentedRotation() const {
  return parent_->rotation() * localRotation;
}

void SceneObject::SetParentedRotation(Quat world) {
  // Solves parent * local = world for local. Inverse only flips the signs of x, y and z, so the
  // parent's rotation must be of unit length.
  localRotation = parent_->rotation().Inverse() * world;
}

void SceneObject::LookAt(Vec3 target) {
  const Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (d.SqrMagnitude() > 0) SetRotation(Quat::LookRotation(d));
}

int SceneObject::SendMessage(std::string_view operation) {
  int reached = 0;
  // Index loop: an operation may add behaviours to this object.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    // The pointer stays good if the list grows during the call, since only the owning pointers
    // move. Behaviours added meanwhile are reached too, as the size is read again each round.
    Behaviour* b = behaviours_[i].get();
    if (!b->removalMarked_ && b->CallOperation(operation)) ++reached;
  }
  return reached;
}

}  // namespace rt
