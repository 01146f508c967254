#include "platform/Physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Engine.h"

namespace rt {
namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

uint64_t CellKey(int x, int z) {
  // 21 bits a coordinate is plenty for a battlefield.
  auto bits = [](int v) { return static_cast<uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
  return bits(x) << 42 | bits(z);
}

uint64_t Mix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  return k;
}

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

constexpr uint8_t kSphereBody = 1, kTriggerBody = 2, kListensBody = 4;

// While the layers that meet make no more pairs than this a body, testing them all beats the
// grid, whose fixed costs (a bucket per cell and layer, the passes over them) then outweigh the
// pairs it saves. So it goes in a battle, whose layer matrix is sparse.
constexpr uint64_t kPairsPerBody = 8;
// A body touching more cells of the hashed grid than this is tested against everyone instead.
constexpr int kMaxCellsPerBody = 64;

template <class Bounds>
bool Apart(const Bounds& a, const Bounds& b) {
  return a.maxX < b.minX || b.maxX < a.minX || a.maxZ < b.minZ || b.maxZ < a.minZ ||
         a.maxY < b.minY || b.maxY < a.minY;
}
// The same with one branch for the six sides, for the grid's neighbours, which touch about as
// often as not: there a branch per side would be guessed wrong half the time. Where nearly
// every pair is far apart (the layer pass) the first side settles it and Apart is cheaper.
template <class Bounds>
bool ApartAtOnce(const Bounds& a, const Bounds& b) {
  return (a.maxX < b.minX) | (b.maxX < a.minX) | (a.maxZ < b.minZ) | (b.maxZ < a.minZ) |
         (a.maxY < b.minY) | (b.maxY < a.minY);
}

// A bounds whose sides are out of order or not finite is left to the test against everyone,
// which takes it as it is; so are bounds too far out for the grid's cell numbers.
bool Odd(float minX, float maxX, float minZ, float maxZ) {
  const float w = maxX - minX, d = maxZ - minZ;
  return !(w >= 0 && d >= 0 && w + d < std::numeric_limits<float>::infinity() &&
           std::abs(minX) + std::abs(minZ) < 1e8f);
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

// Inline as far as two spheres, the most common pair; a pair with a box goes on out of line.
inline bool Physics::Exact(const Solid& a, const Solid& b) const {
  // A pair nobody listens to is never a contact worth keeping.
  const uint8_t either = a.flags | b.flags;
  if (a.object == b.object || !(either & kTriggerBody) || !(either & kListensBody)) return false;
  if (a.flags & b.flags & kSphereBody) {
    const float r = a.half.x + b.half.x;
    return (a.center - b.center).SqrMagnitude() <= r * r;
  }
  return ExactTurned(a, b);
}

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
  pairs_.clear();
  loose_.clear();
  const size_t n = bodyCount_;
  if (n >= 2) {
    if (LayerPairs() <= kPairsPerBody * n) {
      LayerPass();
    } else {
      // The grid's cells hold the largest body but for the few far larger than the average (the
      // house, the defeat line), which are tested against everyone instead.
      float sum = 0;
      for (size_t i = 0; i < n; ++i)
        sum += std::max(bounds_[i].maxX - bounds_[i].minX, bounds_[i].maxZ - bounds_[i].minZ);
      const float average = sum / static_cast<float>(n);
      float largest = 0.25f;
      for (size_t i = 0; i < n; ++i) {
        const Bounds& b = bounds_[i];
        const float extent = std::max(b.maxX - b.minX, b.maxZ - b.minZ);
        if (extent <= 4 * average) largest = std::max(largest, extent);
      }
      if (!DenseGridPass(largest)) {
        loose_.clear();
        HashGridPass(1.0f / std::max(0.25f, 2 * average));
      }
    }
    TestLoose();
  }
  SortPairs();

  // Enter for new pairs, exit for pairs that ended while both took part; a pair whose collider
  // was switched off or removed just ends.
  entered_.clear();
  exited_.clear();
  for (size_t i = 0, j = 0; i < current_.size() || j < contacts_.size();) {
    if (j == contacts_.size() || (i < current_.size() && current_[i] < contacts_[j])) {
      entered_.push_back({current_[i], currentRecords_[i]});
      ++i;
    } else if (i == current_.size() || contacts_[j] < current_[i]) {
      exited_.push_back({contacts_[j], contactRecords_[j]});
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  contacts_.swap(current_);
  contactRecords_.swap(currentRecords_);

  // The lists are the step's own while their callbacks run (one might step the world again).
  std::vector<Change> exited, entered;
  exited.swap(exited_);
  entered.swap(entered_);
  for (const Change& change : exited) {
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
  for (const Change& change : entered) {
    Collider* a = Find(change.first());
    Collider* b = Find(change.second());
    if (!takesPart(a) || !takesPart(b)) continue;
    DeliverEnter(*a, *b, true);
    DeliverEnter(*b, *a, true);
  }
  exited.swap(exited_);
  entered.swap(entered_);
}

// The colliders that take part, as bodies in id order; drops the records of colliders gone.
// A collider whose layer meets none of the layers present can touch nothing and is left out.
void Physics::Gather() {
  layerCounts_.fill(0);
  uint32_t present = 0, crowded = 0;  // layers with a body, with two or more
  const size_t count = records_.size();
  if (taking_.size() < count) taking_.resize(count);
  Record* records = records_.data();
  Shaped* shaped = shaped_.data();
  uint32_t* taking = taking_.data();
  uint32_t kept = 0, taken = 0;
  for (size_t r = 0; r < count; ++r) {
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
    taking[taken++] = at << 5 | static_cast<uint32_t>(layer);
    ++layerCounts_[layer];
    crowded |= present & (1u << layer);
    present |= 1u << layer;
  }
  records_.resize(kept);
  shaped_.resize(kept);

  uint32_t wanted = 0;
  for (uint32_t layers = present; layers != 0; layers &= layers - 1) {
    const int l = std::countr_zero(layers);
    const uint32_t others = present & ~(1u << l);
    if ((meets_[l] & (others | (crowded & (1u << l)))) != 0) wanted |= 1u << l;
  }
  if (tags_.size() < taken) {
    tags_.resize(taken);
    bounds_.resize(taken);
    solids_.resize(taken);
  }
  Tag* tags = tags_.data();
  Bounds* bounds = bounds_.data();
  Solid* solids = solids_.data();
  uint32_t body = 0;
  for (uint32_t k = 0; k < taken; ++k) {
    const uint32_t entry = taking[k];
    const int layer = static_cast<int>(entry & 31);
    if (!((wanted >> layer) & 1u)) {
      --layerCounts_[layer];
      continue;
    }
    const uint32_t at = entry >> 5;
    const Record& record = records[at];
    tags[body] = {record.id, at};
    AddBody(record, shaped[at], at, body, layer, solids[body], bounds[body]);
    ++body;
  }
  bodyCount_ = body;
  bodyLayers_ = wanted;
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
inline void Physics::AddBody(const Record& record, Shaped& shaped, uint32_t at, uint32_t body,
                             int layer, Solid& solid, Bounds& bounds) {
  const Collider& c = *record.collider;
  const SceneObject& o = c.gameObject();
  const bool root = o.parent() == nullptr;
  solid.object = &o;
  solid.body = body;
  solid.shaped = at;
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
    const Vec3 local = shaped_[box.shaped].rotation.Inverse() * (sphere.center - box.center);
    const Vec3 h = box.half;
    const Vec3 nearest{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                       std::clamp(local.z, -h.z, h.z)};
    const float r = sphere.half.x;
    return (local - nearest).SqrMagnitude() <= r * r;
  }
  // Two turned boxes: separating axis test over the 15 candidate axes.
  const Vec3* A = shaped_[a.shaped].axes;
  const Vec3* B = shaped_[b.shaped].axes;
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

// Numbers the present layers from 0 and notes which of those numbers each one meets.
void Physics::RankLayers(uint32_t present) {
  if (ranked_ && rankedFor_ == present) return;
  ranked_ = true;
  rankedFor_ = present;
  layerCount_ = 0;
  std::array<int, kMaxLayers> layerOfRank{};
  for (int l = 0; l < kMaxLayers; ++l)
    if ((present >> l) & 1u) {
      rank_[l] = layerCount_;
      layerOfRank[layerCount_++] = l;
    }
  for (int a = 0; a < layerCount_; ++a) {
    rankMeets_[a] = 0;
    for (int b = 0; b < layerCount_; ++b)
      if ((meets_[layerOfRank[a]] >> layerOfRank[b]) & 1u) rankMeets_[a] |= 1u << b;
  }
}

void Physics::TestBodies(uint32_t i, uint32_t j) {
  if (!Apart(bounds_[i], bounds_[j]) && Exact(solids_[i], solids_[j]))
    pairs_.push_back(PairKey(i, j));
}

inline void Physics::TestOrdered(const Bounds* bounds, const Solid* solids, uint32_t p,
                                 uint32_t q) {
  if (ApartAtOnce(bounds[p], bounds[q])) return;
  const Solid& a = solids[p];
  const Solid& b = solids[q];
  if (Exact(a, b)) pairs_.push_back(PairKey(a.body, b.body));
}

// How many pairs the layers that meet make among this step's bodies.
uint64_t Physics::LayerPairs() const {
  const uint32_t present = bodyLayers_;
  uint64_t pairs = 0;
  for (uint32_t layers = present; layers != 0; layers &= layers - 1) {
    const int a = std::countr_zero(layers);
    const uint64_t count = layerCounts_[a];
    if ((meets_[a] >> a) & 1u) pairs += count * (count - 1) / 2;
    for (uint32_t others = meets_[a] & present & (~1u << a); others != 0; others &= others - 1)
      pairs += count * layerCounts_[std::countr_zero(others)];
  }
  return pairs;
}

// Few pairs: the bodies grouped by layer, and every pair of bodies of layers that meet tested.
void Physics::LayerPass() {
  const uint32_t n = bodyCount_;
  const uint32_t present = bodyLayers_;
  std::array<uint32_t, kMaxLayers> start{}, end{};
  uint32_t at = 0;
  for (uint32_t layers = present; layers != 0; layers &= layers - 1) {
    const int l = std::countr_zero(layers);
    start[l] = at;
    at += layerCounts_[l];
    end[l] = at;
  }
  std::array<uint32_t, kMaxLayers> fill = start;
  order_.resize(n);
  orderedBounds_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t to = fill[solids_[i].layer]++;
    order_[to] = i;
    orderedBounds_[to] = bounds_[i];
  }
  const Bounds* bounds = orderedBounds_.data();
  const uint32_t* order = order_.data();
  // The ordered body p against the ordered bodies from `from` up to `to`.
  auto against = [&](uint32_t p, uint32_t from, uint32_t to) {
    const Bounds mine = bounds[p];
    for (uint32_t q = from; q < to; ++q)
      if (!Apart(mine, bounds[q]) && Exact(solids_[order[p]], solids_[order[q]]))
        pairs_.push_back(PairKey(order[p], order[q]));
  };
  for (uint32_t layers = present; layers != 0; layers &= layers - 1) {
    const int a = std::countr_zero(layers);
    if ((meets_[a] >> a) & 1u)
      for (uint32_t p = start[a]; p < end[a]; ++p)
        against(p, p + 1, end[a]);
    // The later layers that a meets, each pair of layers once, the one with fewer bodies outside
    // (a battle's defeat line or dragon's zone against all its enemies): the test reads its two
    // bodies either way round alike, and the pairs are sorted afterwards.
    for (uint32_t others = meets_[a] & present & (~1u << a); others != 0; others &= others - 1) {
      const int b = std::countr_zero(others);
      uint32_t outer = start[a], outerEnd = end[a], inner = start[b], innerEnd = end[b];
      if (outerEnd - outer > innerEnd - inner) {
        std::swap(outer, inner);
        std::swap(outerEnd, innerEnd);
      }
      for (uint32_t p = outer; p < outerEnd; ++p)
        against(p, inner, innerEnd);
    }
  }
}

// Each body sits in the one cell of its low corner; a body larger than a cell is tested against
// all. Two bodies that overlap then sit in the same or neighbouring cells, and each pair is found
// once by looking at the own cell and four of the eight around it. The cells are kept a grid per
// layer, row by row, so that a cell and the one to its right, or three side by side in the next
// row, are one run of bodies; only the grids of layers that meet are read. False when the
// occupied grid would be too large for the number of bodies (they are far apart): the hashed
// grid takes it.
bool Physics::DenseGridPass(float cellSize) {
  const uint32_t n = bodyCount_;
  const float inverse = 1.0f / cellSize;
  cells_.resize(n);
  int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
  uint32_t present = 0;  // the layers that take part
  constexpr int kLoose = std::numeric_limits<int>::min();
  for (uint32_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[i];
    if (Odd(b.minX, b.maxX, b.minZ, b.maxZ) || b.maxX - b.minX > cellSize ||
        b.maxZ - b.minZ > cellSize) {
      loose_.push_back(i);
      cells_[i].x = kLoose;
      continue;
    }
    const Cell c{static_cast<int>(std::floor(b.minX * inverse)),
                 static_cast<int>(std::floor(b.minZ * inverse))};
    cells_[i] = c;
    if (maxX < minX) {
      minX = maxX = c.x;
      minZ = maxZ = c.z;
    }
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minZ = std::min(minZ, c.z);
    maxZ = std::max(maxZ, c.z);
    present |= 1u << solids_[i].layer;
  }
  if (maxX < minX) return true;  // all of them oversized
  RankLayers(present);
  const int layers = layerCount_;
  const int64_t width = int64_t{maxX} - minX + 1, depth = int64_t{maxZ} - minZ + 1;
  const int64_t slots = width * depth * layers;
  if (slots > 8 * int64_t{n} + 1024) return false;

  auto slotOf = [&](uint32_t i) {
    const Cell c = cells_[i];
    return static_cast<size_t>((rank_[solids_[i].layer] * depth + (c.z - minZ)) * width +
                               (c.x - minX));
  };
  bucketStart_.assign(static_cast<size_t>(slots) + 1, 0);
  for (uint32_t i = 0; i < n; ++i)
    if (cells_[i].x != kLoose) ++bucketStart_[slotOf(i) + 1];
  for (size_t i = 1; i < bucketStart_.size(); ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  // Scattered straight into cell order (writes to far places cost less than reads from them).
  const uint32_t placed = bucketStart_.back();
  orderedBounds_.resize(placed);
  orderedSolids_.resize(placed);
  orderedCells_.resize(placed);
  fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    if (cells_[i].x == kLoose) continue;
    const uint32_t to = fill_[slotOf(i)]++;
    orderedBounds_[to] = bounds_[i];
    orderedSolids_[to] = solids_[i];
    orderedCells_[to] = cells_[i];
  }

  // For each layer, the ranks of the present layers it meets.
  std::array<std::array<uint8_t, kMaxLayers>, kMaxLayers> partners;
  std::array<int, kMaxLayers> partnerCount{};
  for (int a = 0; a < layers; ++a)
    for (int b = 0; b < layers; ++b)
      if ((rankMeets_[a] >> b) & 1u) partners[a][partnerCount[a]++] = static_cast<uint8_t>(b);

  // The runs one cell's bodies are tested against; a run that begins right after the body
  // tested takes the rest of its own cell (each pair of one layer once).
  struct Run {
    uint32_t begin, end;
  };
  constexpr uint32_t kAfterBody = std::numeric_limits<uint32_t>::max();
  std::array<Run, 2 * kMaxLayers> runs;
  const uint32_t* start = bucketStart_.data();
  const Bounds* bounds = orderedBounds_.data();
  const Solid* solids = orderedSolids_.data();
  // The occupied cells only, one after another in the sorted order.
  for (uint32_t first = 0; first < placed;) {
    const Cell at = orderedCells_[first];
    const int la = rank_[orderedSolids_[first].layer];
    const int64_t cx = at.x - minX, cz = at.z - minZ;
    const size_t own = static_cast<size_t>((la * depth + cz) * width + cx);
    const uint32_t last = start[own + 1];
    // Within a row, a layer's cell and the one right of it (when there is one) are side by side.
    const size_t rowEnd = static_cast<size_t>(cx + 1 < width ? 2 : 1);
    int count = 0;
    for (int k = 0; k < partnerCount[la]; ++k) {
      const int lb = partners[la][k];
      const size_t mine = static_cast<size_t>((lb * depth + cz) * width + cx);
      // This row: the own cell for a later layer (an earlier one found the pair already), the
      // rest of it for the own layer, and the cell to the right.
      const uint32_t from = lb == la ? kAfterBody : lb > la ? start[mine] : start[mine + 1];
      const uint32_t to = start[mine + rowEnd];
      if (from == kAfterBody || from != to) runs[count++] = {from, to};
      if (cz + 1 < depth) {
        const size_t below = mine + static_cast<size_t>(width);
        const uint32_t rowFrom = start[below - (cx > 0 ? 1 : 0)], rowTo = start[below + rowEnd];
        if (rowFrom != rowTo) runs[count++] = {rowFrom, rowTo};
      }
    }
    for (uint32_t p = first; p < last; ++p)
      for (int r = 0; r < count; ++r) {
        const uint32_t to = runs[r].end;
        for (uint32_t q = runs[r].begin == kAfterBody ? p + 1 : runs[r].begin; q < to; ++q)
          TestOrdered(bounds, solids, p, q);
      }
    first = last;
  }
  return true;
}

// Bodies spread far apart: each in every cell its bounds touch, the cells found by a hash.
void Physics::HashGridPass(float inverse) {
  auto cellOf = [inverse](float v) { return static_cast<int>(std::floor(v * inverse)); };
  entries_.clear();
  for (uint32_t i = 0; i < bodyCount_; ++i) {
    const Bounds& b = bounds_[i];
    if (Odd(b.minX, b.maxX, b.minZ, b.maxZ)) {
      loose_.push_back(i);
      continue;
    }
    const int x0 = cellOf(b.minX), z0 = cellOf(b.minZ), x1 = cellOf(b.maxX), z1 = cellOf(b.maxZ);
    if (int64_t{x1 - x0 + 1} * (z1 - z0 + 1) > kMaxCellsPerBody) {
      loose_.push_back(i);
      continue;
    }
    const uint32_t layer = solids_[i].layer;
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z)
        entries_.push_back({CellKey(x, z), i, x0, z0, layer});
  }

  size_t buckets = 16;
  while (buckets < entries_.size())
    buckets *= 2;
  bucketStart_.assign(buckets + 1, 0);
  for (const auto& entry : entries_)
    ++bucketStart_[(Mix(entry.key) & (buckets - 1)) + 1];
  for (size_t i = 1; i <= buckets; ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  sorted_.resize(entries_.size());
  fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const auto& entry : entries_)
    sorted_[fill_[Mix(entry.key) & (buckets - 1)]++] = entry;

  for (size_t bucket = 0; bucket < buckets; ++bucket) {
    CellEntry* begin = sorted_.data() + bucketStart_[bucket];
    CellEntry* end = sorted_.data() + bucketStart_[bucket + 1];
    if (end - begin < 2) continue;
    // Cells, and in each cell the layers, side by side; the body order stays within a layer.
    auto before = [](const CellEntry& a, const CellEntry& b) {
      return a.key != b.key ? a.key < b.key : a.layer < b.layer;
    };
    if (end - begin <= 32) {  // most buckets: an insertion sort, stable and allocation-free
      for (CellEntry* p = begin + 1; p != end; ++p)
        for (CellEntry* q = p; q != begin && before(*q, *(q - 1)); --q)
          std::swap(*q, *(q - 1));
    } else {
      std::stable_sort(begin, end, before);
    }
    for (CellEntry* cell = begin; cell != end;) {
      CellEntry* next = cell + 1;
      while (next != end && next->key == cell->key)
        ++next;
      if (next - cell > 1) TestCell(cell, next);
      cell = next;
    }
  }
}

// The entries of one cell, sorted by layer: each run of one layer against itself and against
// the later runs, where the layers meet.
void Physics::TestCell(const CellEntry* begin, const CellEntry* end) {
  auto testPair = [this](const CellEntry& a, const CellEntry& b) {
    if (a.body == b.body) return;
    // Test a pair only in the one cell where the overlap of their boxes begins: the larger of
    // the two lowest cells on each axis.
    if (CellKey(std::max(a.lowX, b.lowX), std::max(a.lowZ, b.lowZ)) != a.key) return;
    TestBodies(a.body, b.body);
  };
  for (const CellEntry* run = begin; run != end;) {
    const CellEntry* runEnd = run + 1;
    while (runEnd != end && runEnd->layer == run->layer)
      ++runEnd;
    const uint32_t meets = meets_[run->layer];
    if ((meets >> run->layer) & 1u)
      for (const CellEntry* p = run; p != runEnd; ++p)
        for (const CellEntry* q = p + 1; q != runEnd; ++q)
          testPair(*p, *q);
    for (const CellEntry* other = runEnd; other != end;) {
      const CellEntry* otherEnd = other + 1;
      while (otherEnd != end && otherEnd->layer == other->layer)
        ++otherEnd;
      if ((meets >> other->layer) & 1u)
        for (const CellEntry* p = run; p != runEnd; ++p)
          for (const CellEntry* q = other; q != otherEnd; ++q)
            testPair(*p, *q);
      other = otherEnd;
    }
    run = runEnd;
  }
}

// The bodies left out of the broad phase, each against every body (two of them once).
void Physics::TestLoose() {
  if (loose_.empty()) return;
  std::sort(loose_.begin(), loose_.end());
  const uint32_t n = bodyCount_;
  for (uint32_t o : loose_) {
    const uint32_t meets = meets_[solids_[o].layer];
    for (uint32_t j = 0; j < n; ++j) {
      if (j == o || !((meets >> solids_[j].layer) & 1u)) continue;
      if (j < o && std::binary_search(loose_.begin(), loose_.end(), j)) continue;
      TestBodies(o, j);
    }
  }
}

// The pairs found, as sorted keys of their ids: bodies are in id order, so the pairs sorted by
// body index are sorted by id too. A counting sort by the lower body, then each body's few
// partners in order.
void Physics::SortPairs() {
  current_.clear();
  if (pairs_.size() < 256) {
    std::sort(pairs_.begin(), pairs_.end());
  } else {
    const size_t n = bodyCount_;
    bucketStart_.assign(n + 1, 0);
    for (uint64_t key : pairs_)
      ++bucketStart_[(key >> 32) + 1];
    for (size_t i = 1; i <= n; ++i)
      bucketStart_[i] += bucketStart_[i - 1];
    current_.resize(pairs_.size());
    for (uint64_t key : pairs_)
      current_[bucketStart_[key >> 32]++] = key;
    // Sorted by the lower body now, so an insertion sort over the whole moves a pair only among
    // those of its lower body, and mostly not at all.
    for (size_t p = 1; p < current_.size(); ++p) {
      const uint64_t key = current_[p];
      if (!(key < current_[p - 1])) continue;
      size_t q = p;
      do {
        current_[q] = current_[q - 1];
        --q;
      } while (q > 0 && key < current_[q - 1]);
      current_[q] = key;
    }
    pairs_.swap(current_);
  }
  current_.resize(pairs_.size());
  currentRecords_.resize(pairs_.size());
  size_t out = 0;
  for (size_t k = 0; k < pairs_.size(); ++k) {
    if (k > 0 && pairs_[k] == pairs_[k - 1]) continue;
    const uint64_t key = pairs_[k];
    const Tag low = tags_[key >> 32], high = tags_[key & 0xFFFFFFFFu];
    currentRecords_[out] = (static_cast<uint64_t>(low.record) << 32) | high.record;
    current_[out++] = (static_cast<uint64_t>(low.id) << 32) | high.id;
  }
  current_.resize(out);
  currentRecords_.resize(out);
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

Ray Camera::ScreenPointToRay(Vec2 p) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float nx = (2 * p.x / w - 1) * tanHalf * (w / h);
  const float ny = (1 - 2 * p.y / h) * tanHalf;
  const SceneObject& o = gameObject();
  return {o.position(), (o.rotation() * Vec3{nx, ny, 1}).Normalized()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const Vec3 local = gameObject().rotation().Inverse() * (world - gameObject().position());
  if (local.z <= 1e-6f) return {-1, -1, local.z};
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float nx = local.x / local.z / (tanHalf * (w / h));
  const float ny = local.y / local.z / tanHalf;
  return {(nx + 1) * 0.5f * w, (1 - ny) * 0.5f * h, local.z};
}

}  // namespace rt
