#include "platform/Physics.h"

#include "platform/PhysicsBodies.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Engine.h"

namespace rt {
namespace {

Vec3 Abs(Vec3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
Vec3 Mul(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
float At(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

void DeliverEnter(Collider& self, Collider& other, bool enter) {
  SceneObject& o = self.gameObject();
  for (size_t i = 0; i < o.behaviours().size(); ++i) {
    Behaviour* b = o.behaviours()[i].get();
    if (b->removalMarked()) continue;
    if (enter)
      b->OnTriggerEnter(other);
    else
      b->OnTriggerExit(other);
  }
}

// Every coordinate a zero of either sign (what `v.x == 0 && v.y == 0 && v.z == 0` says), from
// the bits at once.
bool Zero(const Vec3& v) {
  uint32_t x, y, z;
  std::memcpy(&x, &v.x, 4);
  std::memcpy(&y, &v.y, 4);
  std::memcpy(&z, &v.z, 4);
  return ((x | y | z) << 1) == 0;
}

// Not zero when a and b (a vector or a rotation) differ in any bit, as SameBits says, but read
// eight bytes at a time, so that the four checks of a box's turned parts make one branch.
template <class T>
uint64_t Differ(const T& a, const T& b) {
  static_assert(sizeof(T) == 12 || sizeof(T) == 16);
  const char* p = reinterpret_cast<const char*>(&a);
  const char* q = reinterpret_cast<const char*>(&b);
  uint64_t x, y;
  std::memcpy(&x, p, 8);
  std::memcpy(&y, q, 8);
  uint64_t differ = x ^ y;
  if constexpr (sizeof(T) == 16) {
    std::memcpy(&x, p + 8, 8);
    std::memcpy(&y, q + 8, 8);
    differ |= x ^ y;
  } else {
    uint32_t u, v;
    std::memcpy(&u, p + 8, 4);
    std::memcpy(&v, q + 8, 4);
    differ |= u ^ v;
  }
  return differ;
}

// Where a collider is in the world, for the ray casts.
struct Placed {
  Vec3 center;
  Vec3 halfExtents;  // box: half size along its axes; sphere: radius on each
  Quat rotation;
};
Placed Place(const Collider& c) {
  const SceneObject& o = c.gameObject();
  Placed placed{{}, {}, o.rotation()};
  const Vec3 scale = Abs(o.localScale);
  placed.center = o.position() + placed.rotation * Mul(c.center, o.localScale);
  if (c.shape() == Collider::Shape::Sphere) {
    const float r =
        static_cast<const SphereCollider&>(c).radius * std::max({scale.x, scale.y, scale.z});
    placed.halfExtents = {r, r, r};
  } else {
    placed.halfExtents = Mul(static_cast<const BoxCollider&>(c).size, scale) * 0.5f;
  }
  return placed;
}

// The rotation's right, up and forward. For a finite rotation this is rotation * Vec3::Right()
// and so on with the products of the unit vectors' zeros left out: each is a finite number times
// zero, a zero, and leaving it out of its sum changes at most the sign of a zero result, which
// nothing that reads the axes can tell apart (they are only multiplied, added, taken the size of
// and compared). The ones kept are worked out in the same order, so they round the same.
void TurnedAxes(const Quat& q, Vec3 axes[3]) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w))) {
    axes[0] = q * Vec3::Right();
    axes[1] = q * Vec3::Up();
    axes[2] = q * Vec3::Forward();
    return;
  }
  // t = Cross(u, v) * 2 for u = (x, y, z) and each unit vector v; the result is
  // v + t * w + Cross(u, t).
  {
    const float ty = z * 2, tz = -y * 2;
    axes[0] = {1 + (y * tz - z * ty), ty * w - x * tz, tz * w + x * ty};
  }
  {
    const float tx = -z * 2, tz = x * 2;
    axes[1] = {tx * w + y * tz, 1 + (z * tx - x * tz), tz * w - y * tx};
  }
  {
    const float tx = y * 2, ty = -x * 2;
    axes[2] = {tx * w - z * ty, ty * w + z * tx, 1 + (x * ty - y * tx)};
  }
}
}  // namespace

void Collider::Awake() {
  engine().physics().Register(*this);
}
void Collider::OnDestroy() {
  engine().physics().Unregister(*this);
}

void Physics::Register(Collider& c) {
  if (c.id_ != 0) return;
  c.id_ = nextId_++;
  c.slot_ = static_cast<uint32_t>(colliders_.size());
  colliders_.push_back(&c);
  // Ids only grow, so the records stay sorted by id.
  records_.push_back({&c, c.id_, c.shape() == Collider::Shape::Sphere});
  shaped_.emplace_back().known = false;
}

void Physics::Unregister(Collider& c) {
  if (c.id_ == 0) return;
  // Swap with the last: projectiles come and go every frame. Their contacts simply end at the
  // next step, which finds no collider for them and sends nothing.
  Collider* last = colliders_.back();
  colliders_[c.slot_] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  auto it = std::lower_bound(records_.begin(), records_.end(), c.id_,
                             [](const Record& r, uint32_t id) { return r.id < id; });
  if (it != records_.end() && it->id == c.id_) it->collider = nullptr;
  c.id_ = 0;
}

void Physics::Clear() {
  for (auto* c : colliders_)
    c->id_ = 0;
  colliders_.clear();
  records_.clear();
  shaped_.clear();
  contacts_.clear();
  contactRecords_.clear();
}

Collider* Physics::Find(Tag tag) const {
  if (tag.record < records_.size() && records_[tag.record].id == tag.id)
    return records_[tag.record].collider;
  return Find(tag.id);
}

Collider* Physics::Find(uint32_t id) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), id,
                             [](const Record& r, uint32_t key) { return r.id < key; });
  return it != records_.end() && it->id == id ? it->collider : nullptr;
}

std::string Physics::SetLayers(const std::vector<std::string>& names,
                               const std::vector<std::pair<std::string, std::string>>& meet) {
  layerNames_.assign(1, "");
  for (const std::string& name : names)
    if (static_cast<int>(layerNames_.size()) < kMaxLayers) layerNames_.push_back(name);
  ranked_ = false;
  meets_.fill(1u);  // the default layer meets them all
  meets_[0] = ~0u;
  for (const auto& [first, second] : meet) {
    const int a = LayerIndex(first), b = LayerIndex(second);
    if (a < 0) return first;
    if (b < 0) return second;
    meets_[a] |= 1u << b;
    meets_[b] |= 1u << a;
  }
  return {};
}

int Physics::LayerIndex(std::string_view name) const {
  for (size_t i = 1; i < layerNames_.size(); ++i)
    if (layerNames_[i] == name) return static_cast<int>(i);
  return -1;
}

bool Physics::LayersMeet(int a, int b) const {
  if (a < 0 || a >= kMaxLayers) a = 0;
  if (b < 0 || b >= kMaxLayers) b = 0;
  return (meets_[a] >> b) & 1u;
}

void Physics::Step() {
  Gather();
  FindPairs();

  // Enter for new pairs, exit for pairs that ended while both took part; a pair whose collider
  // was switched off or removed just ends.
  // The merge notes where each change's records are and reads them afterwards: read in the
  // merge, each would wait behind the branch that found it, one after another.
  entered_.clear();
  exited_.clear();
  for (size_t i = 0, j = 0; i < current_.size() || j < contacts_.size();) {
    if (j == contacts_.size() || (i < current_.size() && current_[i] < contacts_[j])) {
      entered_.push_back({current_[i], i});
      ++i;
    } else if (i == current_.size() || contacts_[j] < current_[i]) {
      exited_.push_back({contacts_[j], j});
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  for (Change& change : entered_)
    change.records = currentRecords_[change.records];
  for (Change& change : exited_)
    change.records = contactRecords_[change.records];
  contacts_.swap(current_);
  contactRecords_.swap(currentRecords_);

  // The lists are the step's own while their callbacks run (one might step the world again).
  std::vector<Change> exited, entered;
  exited.swap(exited_);
  entered.swap(entered_);
  for (size_t k = 0; k < exited.size(); ++k) {
    Ahead(exited, k);
    const Change& change = exited[k];
    Collider* a = Find(change.first());
    Collider* b = Find(change.second());
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    DeliverEnter(*a, *b, false);
    DeliverEnter(*b, *a, false);
  }
  // A contact's callbacks may switch colliders off or remove objects; from then on those take
  // part in no more contacts of this step either.
  auto takesPart = [](const Collider* c) {
    return c && c->isActiveAndEnabled() && !c->removalMarked() && !c->gameObject().removalMarked();
  };
  for (size_t k = 0; k < entered.size(); ++k) {
    Ahead(entered, k);
    const Change& change = entered[k];
    Collider* a = Find(change.first());
    Collider* b = Find(change.second());
    if (!takesPart(a) || !takesPart(b)) continue;
    DeliverEnter(*a, *b, true);
    DeliverEnter(*b, *a, true);
  }
  exited.swap(exited_);
  entered.swap(entered_);
}

// Delivering a change reads its colliders' records, the colliders, their objects, the objects'
// lists of behaviours and the behaviours: a chain of reads all over the memory, each waiting for
// the one before. So each link is asked for a few changes ahead of its delivery, one link nearer
// with each change, and the reads of several changes overlap. Every link is read afresh when it
// is asked for, never kept: an earlier change's callbacks may remove colliders or objects.
void Physics::Ahead(const std::vector<Change>& changes, size_t k) const {
  constexpr size_t kRecords = 16, kColliders = 12, kObjects = 8, kLists = 4, kBehaviours = 2;
  auto ask = [](const void* at) {
    __builtin_prefetch(at);
    __builtin_prefetch(static_cast<const char*>(at) + 64);
  };
  const size_t count = changes.size();
  for (int side = 0; side < 2; ++side) {
    auto tag = [&](size_t at) { return side == 0 ? changes[at].first() : changes[at].second(); };
    auto collider = [&](size_t at) -> const Collider* {
      const Tag t = tag(at);
      return t.record < records_.size() && records_[t.record].id == t.id
                 ? records_[t.record].collider
                 : nullptr;
    };
    if (k + kRecords < count) {
      const Tag t = tag(k + kRecords);
      if (t.record < records_.size()) __builtin_prefetch(&records_[t.record]);
    }
    if (k + kColliders < count)
      if (const Collider* c = collider(k + kColliders)) ask(c);
    if (k + kObjects < count)
      if (const Collider* c = collider(k + kObjects)) {
        ask(&c->gameObject());
        __builtin_prefetch(&c->gameObject().behaviours());
      }
    if (k + kLists < count)
      if (const Collider* c = collider(k + kLists))
        __builtin_prefetch(c->gameObject().behaviours().data());
    if (k + kBehaviours < count)
      if (const Collider* c = collider(k + kBehaviours))
        for (const auto& b : c->gameObject().behaviours())
          ask(b.get());
  }
}

// The colliders that take part, as bodies in id order; drops the records of colliders gone.
// A collider whose layer meets none of the layers present can touch nothing and is left out.
// One pass over the colliders and their objects, which lie all over the memory: a second pass
// to leave out the layers that meet none present reads the compact bodies instead, and only
// when there are such layers. The colliders and objects a few records ahead are asked for
// early, so that their reads overlap rather than wait one after another.
void Physics::Gather() {
  layerCounts_.fill(0);
  uint32_t present = 0, crowded = 0;  // layers with a body, with two or more
  const size_t count = records_.size();
  if (tags_.size() < count) {
    tags_.resize(count);
    bounds_.resize(count);
    solids_.resize(count);
  }
  Record* records = records_.data();
  Shaped* shaped = shaped_.data();
  Tag* tags = tags_.data();
  Bounds* bounds = bounds_.data();
  Solid* solids = solids_.data();
  // How far ahead: a collider is asked for first, its object (which the collider names) once
  // the collider has had time to arrive.
  constexpr size_t kColliderAhead = 16, kObjectAhead = 8;
  uint32_t kept = 0, body = 0;
  // The bodies' extents, added in body order as the broad phase would, and the largest.
  float extentSum = 0, largest = 0;
  for (size_t r = 0; r < count; ++r) {
    if (r + kColliderAhead < count)
      if (const Collider* ahead = records[r + kColliderAhead].collider) {
        // Every line from its start to its last field read (a box's size), wherever the
        // lines begin.
        const char* at = reinterpret_cast<const char*>(ahead);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(at + std::max(sizeof(SphereCollider), sizeof(BoxCollider)) - 1);
      }
    if (r + kObjectAhead < count)
      if (const Collider* ahead = records[r + kObjectAhead].collider) {
        // From the object's start to its scale, the last of what the body reads.
        const SceneObject* o = &ahead->gameObject();
        __builtin_prefetch(o);
        __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(&o->localScale + 1) - 1);
      }
    const Record record = records[r];
    if (!record.collider) continue;
    if (kept != r) {
      records[kept] = record;
      shaped[kept] = shaped[r];
    }
    const uint32_t at = kept++;
    const Collider& c = *record.collider;
    if (!c.enabled() || c.removalMarked() || !c.gameObject().activeInHierarchy()) continue;
    // A layer that meets no layer (the lock, there for the pointer's ray) takes no part.
    const int layer = c.layer >= 0 && c.layer < kMaxLayers ? c.layer : 0;
    if (meets_[layer] == 0) continue;
    ++layerCounts_[layer];
    crowded |= present & (1u << layer);
    present |= 1u << layer;
    tags[body] = {record.id, at};
    AddBody(record, shaped[at], body, layer, solids[body], bounds[body]);
    const Bounds& b = bounds[body];
    const float extent = std::max(b.maxX - b.minX, b.maxZ - b.minZ);
    extentSum += extent;
    largest = std::max(largest, extent);
    ++body;
  }
  records_.resize(kept);
  shaped_.resize(kept);

  uint32_t wanted = 0;
  for (uint32_t layers = present; layers != 0; layers &= layers - 1) {
    const int l = std::countr_zero(layers);
    const uint32_t others = present & ~(1u << l);
    if ((meets_[l] & (others | (crowded & (1u << l)))) != 0) wanted |= 1u << l;
  }
  if (wanted != present) {
    uint32_t out = 0;
    for (uint32_t b = 0; b < body; ++b) {
      const int layer = solids[b].layer;
      if (!((wanted >> layer) & 1u)) {
        --layerCounts_[layer];
        continue;
      }
      if (out != b) {
        tags[out] = tags[b];
        bounds[out] = bounds[b];
        solids[out] = solids[b];
        solids[out].body = out;
      }
      ++out;
    }
    body = out;
  }
  bodyCount_ = body;
  bodyLayers_ = wanted;
  // Bodies left out change the sum: then the broad phase works it out again.
  extentsKnown_ = wanted == present;
  extentSum_ = extentSum;
  largestExtent_ = largest;
}

// A box's turned parts, worked out again only when what they are made from has changed; the
// check is inline, the work is not.
inline const Physics::Shaped& Physics::Turn(const BoxCollider& c, const SceneObject& o, bool root,
                                            Shaped& s) {
  const Quat rotation = root ? o.localRotation : o.rotation();
  if (s.known && (Differ(s.rotation, rotation) | Differ(s.center, c.center) |
                  Differ(s.scale, o.localScale) | Differ(s.size, c.size)) == 0)
    return s;
  Reshape(c, o.localScale, rotation, s);
  return s;
}

void Physics::Reshape(const BoxCollider& c, const Vec3& scale, const Quat& rotation, Shaped& s) {
  const Vec3 center = c.center, size = c.size;
  s.rotation = rotation;
  s.center = center;
  s.scale = scale;
  s.size = size;
  // Read only for an offset that is not zero; a change of offset comes back here.
  const bool offset = !Zero(center);
  s.offset = offset ? rotation * Mul(center, scale) : Vec3{};
  s.known = true;
  TurnedAxes(rotation, s.axes);
  const Vec3 h = Mul(size, Abs(scale)) * 0.5f;
  s.half = h;
  s.extent = Abs(s.axes[0]) * h.x + Abs(s.axes[1]) * h.y + Abs(s.axes[2]) * h.z;
}

// One body, made inline in the gathering loop.
inline void Physics::AddBody(const Record& record, Shaped& shaped, uint32_t body, int layer,
                             Solid& solid, Bounds& bounds) {
  const Collider& c = *record.collider;
  const SceneObject& o = c.gameObject();
  const bool root = o.parent() == nullptr;
  solid.object = &o;
  solid.body = body;
  solid.flags =
      static_cast<uint8_t>((record.sphere ? kSphereBody : 0) | (c.isTrigger ? kTriggerBody : 0) |
                           (o.hearsContacts() ? kListensBody : 0));
  solid.layer = static_cast<uint8_t>(layer);
  Vec3 center = root ? o.localPosition : o.position();
  const bool offset = !Zero(c.center);
  Vec3 extent;
  if (record.sphere) {
    // With no offset the turned offset would be a zero, and adding it could at most change the
    // sign of a zero coordinate, which no test below can tell apart. A sphere's turned offset is
    // worked out every step: it costs less than the check whether it changed.
    if (offset) {
      const Quat rotation = root ? o.localRotation : o.rotation();
      center = center + rotation * Mul(c.center, o.localScale);
    }
    const Vec3 scale = Abs(o.localScale);
    const float r = static_cast<const SphereCollider&>(c).radius *
                    std::max(std::max(scale.x, scale.y), scale.z);  // as std::max({x, y, z})
    solid.half = {r, 0, 0};
    extent = {r, r, r};
  } else {
    const Shaped& s = Turn(static_cast<const BoxCollider&>(c), o, root, shaped);
    if (offset) center = center + s.offset;
    solid.half = s.half;
    extent = s.extent;
  }
  solid.center = center;
  bounds = {center.x - extent.x, center.x + extent.x, center.z - extent.z,
            center.z + extent.z, center.y - extent.y, center.y + extent.y};
}

bool Physics::ExactTurned(const Solid& a, const Solid& b) const {
  const bool aSphere = a.flags & kSphereBody;
  const bool bSphere = b.flags & kSphereBody;
  if (aSphere || bSphere) {
    const Solid& sphere = aSphere ? a : b;
    const Solid& box = aSphere ? b : a;
    const Vec3 local =
        shaped_[tags_[box.body].record].rotation.Inverse() * (sphere.center - box.center);
    const Vec3 h = box.half;
    const Vec3 nearest{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                       std::clamp(local.z, -h.z, h.z)};
    const float r = sphere.half.x;
    return (local - nearest).SqrMagnitude() <= r * r;
  }
  // Two turned boxes: separating axis test over the 15 candidate axes.
  const Vec3* A = shaped_[tags_[a.body].record].axes;
  const Vec3* B = shaped_[tags_[b.body].record].axes;
  const Vec3 t = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    if (axis.SqrMagnitude() < 1e-8f) return false;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += At(a.half, i) * std::abs(Dot(A[i], axis));
      rb += At(b.half, i) * std::abs(Dot(B[i], axis));
    }
    return std::abs(Dot(t, axis)) > ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(A[i]) || separated(B[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(Cross(A[i], B[j]))) return false;
  return true;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) const {
  std::optional<RaycastHit> best;
  for (Collider* c : colliders_) {
    if (!c->isActiveAndEnabled() || c->removalMarked()) continue;
    const Placed body = Place(*c);
    float t = -1;
    if (c->shape() == Collider::Shape::Sphere) {
      const Vec3 m = ray.origin - body.center;
      const float r = body.halfExtents.x;
      const float b = Dot(m, ray.direction);
      const float cc = Dot(m, m) - r * r;
      if (cc > 0 && b > 0) continue;
      const float disc = b * b - cc;
      if (disc < 0) continue;
      t = std::max(0.0f, -b - std::sqrt(disc));
    } else {
      // Slabs in the box's own axes.
      const Quat inv = body.rotation.Inverse();
      const Vec3 o = inv * (ray.origin - body.center);
      const Vec3 d = inv * ray.direction;
      float tMin = 0, tMax = maxDistance;
      bool miss = false;
      for (int i = 0; i < 3 && !miss; ++i) {
        const float oi = At(o, i), di = At(d, i), h = At(body.halfExtents, i);
        if (std::abs(di) < 1e-8f) {
          miss = oi < -h || oi > h;
          continue;
        }
        float t1 = (-h - oi) / di, t2 = (h - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        miss = tMin > tMax;
      }
      if (miss) continue;
      t = tMin;
    }
    if (t > maxDistance || (best && t >= best->distance)) continue;
    best = RaycastHit{c, ray.origin + ray.direction * t, t};
  }
  return best;
}

}  // namespace rt
