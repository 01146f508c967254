#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"

namespace rt {
namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

struct Cell {
  int x, y, z;
};

uint64_t CellKey(Cell c) {
  // 21 bits a coordinate is plenty for a battlefield.
  auto bits = [](int v) { return static_cast<uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
  return bits(c.x) << 42 | bits(c.y) << 21 | bits(c.z);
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

// Sorts pair keys by 8-bit digits, skipping the digits on which all keys agree (most of them:
// collider ids are small), so a frame's contacts sort in a few linear passes.
void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
  if (keys.size() < 64) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  uint64_t differ = 0;
  for (uint64_t k : keys)
    differ |= k ^ keys[0];
  scratch.resize(keys.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((differ >> shift) & 0xFF) == 0) continue;
    size_t count[257] = {};
    for (uint64_t k : keys)
      ++count[((k >> shift) & 0xFF) + 1];
    for (int d = 1; d <= 256; ++d)
      count[d] += count[d - 1];
    for (uint64_t k : keys)
      scratch[count[(k >> shift) & 0xFF]++] = k;
    keys.swap(scratch);
  }
}

// A body touching more cells than this is tested against everyone instead.
constexpr int kMaxCellsPerBody = 64;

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
  byId_[c.id_] = &c;
}

void Physics::Unregister(Collider& c) {
  if (c.id_ == 0) return;
  // Swap with the last: projectiles come and go every frame. Their contacts simply end at the
  // next step, which finds no collider for them and sends nothing.
  Collider* last = colliders_.back();
  colliders_[c.slot_] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  byId_.erase(c.id_);
  c.id_ = 0;
}

void Physics::Clear() {
  for (auto* c : colliders_)
    c->id_ = 0;
  colliders_.clear();
  byId_.clear();
  contacts_.clear();
}

Physics::Body Physics::MakeBody(Collider& c) {
  const SceneObject& o = c.gameObject();
  Body body{&c,          &o,
            c.id_,       c.shape() == Collider::Shape::Sphere,
            c.isTrigger, o.hearsContacts(),
            0,           {},
            {},          o.rotation(),
            {},          {},
            {}};
  const Vec3 scale = Abs(o.localScale);
  body.center = o.position() + body.rotation * Mul(c.center, o.localScale);
  if (body.sphere) {
    const float r = static_cast<SphereCollider&>(c).radius * std::max({scale.x, scale.y, scale.z});
    body.halfExtents = {r, r, r};
    body.aabbMin = body.center - body.halfExtents;
    body.aabbMax = body.center + body.halfExtents;
  } else {
    body.halfExtents = Mul(static_cast<BoxCollider&>(c).size, scale) * 0.5f;
    body.axes[0] = body.rotation * Vec3::Right();
    body.axes[1] = body.rotation * Vec3::Up();
    body.axes[2] = body.rotation * Vec3::Forward();
    const Vec3 ax = body.axes[0], ay = body.axes[1], az = body.axes[2];
    const Vec3 h = body.halfExtents;
    const Vec3 extent = Abs(ax) * h.x + Abs(ay) * h.y + Abs(az) * h.z;
    body.aabbMin = body.center - extent;
    body.aabbMax = body.center + extent;
  }
  return body;
}

bool Physics::Overlap(const Body& a, const Body& b) {
  if (a.aabbMax.x < b.aabbMin.x || b.aabbMax.x < a.aabbMin.x || a.aabbMax.y < b.aabbMin.y ||
      b.aabbMax.y < a.aabbMin.y || a.aabbMax.z < b.aabbMin.z || b.aabbMax.z < a.aabbMin.z)
    return false;
  const bool aSphere = a.sphere;
  const bool bSphere = b.sphere;
  if (aSphere && bSphere) {
    const float r = a.halfExtents.x + b.halfExtents.x;
    return (a.center - b.center).SqrMagnitude() <= r * r;
  }
  if (aSphere || bSphere) {
    const Body& sphere = aSphere ? a : b;
    const Body& box = aSphere ? b : a;
    const Vec3 local = box.rotation.Inverse() * (sphere.center - box.center);
    const Vec3 h = box.halfExtents;
    const Vec3 nearest{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                       std::clamp(local.z, -h.z, h.z)};
    const float r = sphere.halfExtents.x;
    return (local - nearest).SqrMagnitude() <= r * r;
  }
  // Two turned boxes: separating axis test over the 15 candidate axes.
  const Vec3* A = a.axes;
  const Vec3* B = b.axes;
  const Vec3 t = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    if (axis.SqrMagnitude() < 1e-8f) return false;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += At(a.halfExtents, i) * std::abs(Dot(A[i], axis));
      rb += At(b.halfExtents, i) * std::abs(Dot(B[i], axis));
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

std::string Physics::SetLayers(const std::vector<std::string>& names,
                               const std::vector<std::pair<std::string, std::string>>& meet) {
  layerNames_.assign(1, "");
  for (const std::string& name : names)
    if (static_cast<int>(layerNames_.size()) < kMaxLayers) layerNames_.push_back(name);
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
  bodies_.clear();
  for (Collider* c : colliders_) {
    if (!c->isActiveAndEnabled() || c->removalMarked()) continue;
    // A layer that meets no layer (the lock, there for the pointer's ray) takes no part.
    const int layer = c->layer >= 0 && c->layer < kMaxLayers ? c->layer : 0;
    if (meets_[layer] == 0) continue;
    bodies_.push_back(MakeBody(*c));
    bodies_.back().layer = static_cast<uint8_t>(layer);
  }

  // Broad phase: a grid over the ground (x and z; the field is flat, so height is left to the
  // exact test), so the cost grows with the number of bodies and not with their square.
  current_.clear();
  bounds_.resize(bodies_.size());
  float sum = 0;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    const Body& b = bodies_[i];
    bounds_[i] = {b.aabbMin.x, b.aabbMin.z, b.aabbMax.x, b.aabbMax.z,
                  b.aabbMin.y, b.aabbMax.y, 0,           0};
    sum += std::max(b.aabbMax.x - b.aabbMin.x, b.aabbMax.z - b.aabbMin.z);
  }
  // The dense grid's cells hold the largest body but for the few far larger than the average
  // (the house, the defeat line), which are tested against everyone instead.
  const float average = bodies_.empty() ? 1.0f : sum / bodies_.size();
  float largest = 0.25f;
  for (const Bounds& b : bounds_) {
    const float extent = std::max(b.maxX - b.minX, b.maxZ - b.minZ);
    if (extent <= 4 * average) largest = std::max(largest, extent);
  }
  auto placeIn = [this](float cellSize) {
    const float inverse = 1.0f / cellSize;
    for (Bounds& b : bounds_) {
      b.cellX = static_cast<int>(std::floor(b.minX * inverse));
      b.cellZ = static_cast<int>(std::floor(b.minZ * inverse));
    }
  };
  placeIn(largest);
  oversized_.clear();
  if (!DenseGridPass(largest)) {
    oversized_.clear();
    const float cellSize = std::max(0.25f, 2 * average);
    placeIn(cellSize);
    HashGridPass(1.0f / cellSize);
  }
  for (uint32_t o : oversized_)
    for (uint32_t j = 0; j < bodies_.size(); ++j)
      if (j != o && !(std::binary_search(oversized_.begin(), oversized_.end(), j) && j < o) &&
          LayersMeet(bodies_[o].layer, bodies_[j].layer))
        Consider(o, j);

  RadixSort(current_, scratch_);
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());

  // Enter for new pairs, exit for pairs that ended while both took part; a pair whose collider
  // was switched off or removed just ends.
  entered_.clear();
  exited_.clear();
  std::set_difference(current_.begin(), current_.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(entered_));
  std::set_difference(contacts_.begin(), contacts_.end(), current_.begin(), current_.end(),
                      std::back_inserter(exited_));
  contacts_.swap(current_);

  auto collider = [this](uint32_t id) -> Collider* {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  };
  // The lists are the step's own while their callbacks run (one might step the world again).
  std::vector<uint64_t> exited, entered;
  exited.swap(exited_);
  entered.swap(entered_);
  for (uint64_t key : exited) {
    Collider* a = collider(static_cast<uint32_t>(key >> 32));
    Collider* b = collider(static_cast<uint32_t>(key));
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    DeliverEnter(*a, *b, false);
    DeliverEnter(*b, *a, false);
  }
  // A contact's callbacks may switch colliders off or remove objects; from then on those take
  // part in no more contacts of this step either.
  auto takesPart = [](const Collider* c) {
    return c && c->isActiveAndEnabled() && !c->removalMarked() && !c->gameObject().removalMarked();
  };
  for (uint64_t key : entered) {
    Collider* a = collider(static_cast<uint32_t>(key >> 32));
    Collider* b = collider(static_cast<uint32_t>(key));
    if (!takesPart(a) || !takesPart(b)) continue;
    DeliverEnter(*a, *b, true);
    DeliverEnter(*b, *a, true);
  }
  exited.swap(exited_);
  entered.swap(entered_);
}

// Each body sits in the one cell of its low corner, the cells' bodies sorted by layer; a body
// larger than a cell is tested against all. Two bodies that overlap then sit in the same or
// neighbouring cells, and each pair is found once by looking at the own cell and four of the
// eight around it. Only the runs of layers that meet are read. False when the occupied grid
// would be too large for the number of bodies (they are far apart): the hashed grid takes it.
bool Physics::DenseGridPass(float cellSize) {
  const uint32_t n = static_cast<uint32_t>(bodies_.size());
  if (n < 2) return true;
  int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
  uint32_t present = 0;  // the layers that take part
  for (uint32_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[i];
    if (b.maxX - b.minX > cellSize || b.maxZ - b.minZ > cellSize) {
      oversized_.push_back(i);
      continue;
    }
    if (maxX < minX) {
      minX = maxX = b.cellX;
      minZ = maxZ = b.cellZ;
    }
    minX = std::min(minX, b.cellX);
    maxX = std::max(maxX, b.cellX);
    minZ = std::min(minZ, b.cellZ);
    maxZ = std::max(maxZ, b.cellZ);
    present |= 1u << bodies_[i].layer;
  }
  if (maxX < minX) return true;  // all of them oversized
  std::array<int, kMaxLayers> rank{};
  std::array<uint32_t, kMaxLayers> layerOfRank{};
  int layers = 0;
  for (int l = 0; l < kMaxLayers; ++l)
    if ((present >> l) & 1u) {
      rank[l] = layers;
      layerOfRank[layers++] = static_cast<uint32_t>(l);
    }
  const int64_t width = int64_t{maxX} - minX + 1, depth = int64_t{maxZ} - minZ + 1;
  const int64_t slots = width * depth * layers;
  if (slots > 8 * int64_t{n} + 1024) return false;

  auto slotOf = [&](const Bounds& b, int layerRank) {
    return static_cast<size_t>(((b.cellZ - minZ) * width + (b.cellX - minX)) * layers + layerRank);
  };
  // Oversized bodies are marked so the sort passes them by.
  for (uint32_t o : oversized_)
    bounds_[o].cellX = std::numeric_limits<int>::min();
  auto placed = [this](uint32_t i) { return bounds_[i].cellX != std::numeric_limits<int>::min(); };
  bucketStart_.assign(static_cast<size_t>(slots) + 1, 0);
  for (uint32_t i = 0; i < n; ++i)
    if (placed(i)) ++bucketStart_[slotOf(bounds_[i], rank[bodies_[i].layer]) + 1];
  for (size_t i = 1; i < bucketStart_.size(); ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  order_.resize(bucketStart_.back());
  orderedBounds_.resize(bucketStart_.back());
  fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    if (!placed(i)) continue;
    const uint32_t to = fill_[slotOf(bounds_[i], rank[bodies_[i].layer])]++;
    order_[to] = i;
    orderedBounds_[to] = bounds_[i];
  }

  // For each layer, the ranks of the present layers it meets.
  std::array<std::array<uint8_t, kMaxLayers>, kMaxLayers> partners{};
  std::array<int, kMaxLayers> partnerCount{};
  for (int a = 0; a < layers; ++a)
    for (int b = 0; b < layers; ++b)
      if ((meets_[layerOfRank[a]] >> layerOfRank[b]) & 1u)
        partners[a][partnerCount[a]++] = static_cast<uint8_t>(b);

  auto scan = [this](uint32_t p, uint32_t from, uint32_t to) {
    const Bounds& a = orderedBounds_[p];
    for (uint32_t q = from; q < to; ++q) {
      const Bounds& b = orderedBounds_[q];
      if (a.maxX < b.minX || b.maxX < a.minX || a.maxZ < b.minZ || b.maxZ < a.minZ ||
          a.maxY < b.minY || b.maxY < a.minY)
        continue;
      ConsiderExact(order_[p], order_[q]);
    }
  };
  constexpr int kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // The occupied cells only, one after another in the sorted order.
  for (uint32_t first = 0; first < order_.size();) {
    const int64_t cx = orderedBounds_[first].cellX - minX, cz = orderedBounds_[first].cellZ - minZ;
    const size_t cell = static_cast<size_t>(cz * width + cx) * layers;
    first = bucketStart_[cell + layers];
    for (int la = 0; la < layers; ++la) {
      const uint32_t begin = bucketStart_[cell + la], end = bucketStart_[cell + la + 1];
      if (begin == end) continue;
      for (int k = 0; k < partnerCount[la]; ++k) {
        const int lb = partners[la][k];
        if (lb < la) continue;
        // Within the cell: each pair of one layer once, and each pair of two layers once.
        const uint32_t otherEnd = bucketStart_[cell + lb + 1];
        for (uint32_t p = begin; p < end; ++p)
          scan(p, lb == la ? p + 1 : bucketStart_[cell + lb], otherEnd);
      }
      for (const auto& step : kForward) {
        const int64_t nx = cx + step[0], nz = cz + step[1];
        if (nx < 0 || nx >= width || nz >= depth) continue;
        const size_t neighbour = static_cast<size_t>(nz * width + nx) * layers;
        if (bucketStart_[neighbour] == bucketStart_[neighbour + layers]) continue;
        for (int k = 0; k < partnerCount[la]; ++k) {
          const uint32_t otherBegin = bucketStart_[neighbour + partners[la][k]];
          const uint32_t otherEnd = bucketStart_[neighbour + partners[la][k] + 1];
          for (uint32_t p = begin; p < end && otherBegin != otherEnd; ++p)
            scan(p, otherBegin, otherEnd);
        }
      }
    }
  }
  return true;
}

// Bodies spread far apart: each in every cell its bounds touch, the cells found by a hash.
void Physics::HashGridPass(float inverse) {
  auto cellOf = [inverse](float v) { return static_cast<int>(std::floor(v * inverse)); };
  SortByRows();
  cells_.clear();
  for (uint32_t i = 0; i < bounds_.size(); ++i) {
    const Bounds& b = bounds_[i];
    const int x1 = cellOf(b.maxX), z1 = cellOf(b.maxZ);
    if (int64_t{x1 - b.cellX + 1} * (z1 - b.cellZ + 1) > kMaxCellsPerBody) {
      oversized_.push_back(i);
      continue;
    }
    const uint32_t layer = bodies_[i].layer;
    for (int x = b.cellX; x <= x1; ++x)
      for (int z = b.cellZ; z <= z1; ++z)
        cells_.push_back({CellKey({x, 0, z}), i, b.cellX, b.cellZ, layer});
  }

  size_t buckets = 16;
  while (buckets < cells_.size())
    buckets *= 2;
  bucketStart_.assign(buckets + 1, 0);
  for (const auto& entry : cells_)
    ++bucketStart_[(Mix(entry.key) & (buckets - 1)) + 1];
  for (size_t i = 1; i <= buckets; ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  sorted_.resize(cells_.size());
  fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const auto& entry : cells_)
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

void Physics::Consider(uint32_t i, uint32_t j) {
  const Bounds& p = bounds_[i];
  const Bounds& q = bounds_[j];
  if (p.maxX < q.minX || q.maxX < p.minX || p.maxZ < q.minZ || q.maxZ < p.minZ || p.maxY < q.minY ||
      q.maxY < p.minY)
    return;
  ConsiderExact(i, j);
}

void Physics::ConsiderExact(uint32_t i, uint32_t j) {
  const Body& a = bodies_[i];
  const Body& b = bodies_[j];
  // A pair nobody listens to is never a contact worth keeping.
  if (a.object == b.object || (!a.trigger && !b.trigger) || (!a.listens && !b.listens)) return;
  if (Overlap(a, b)) current_.push_back(PairKey(a.id, b.id));
}

// The entries of one cell, sorted by layer: each run of one layer against itself and against
// the later runs, where the layers meet.
void Physics::TestCell(const CellEntry* begin, const CellEntry* end) {
  auto testPair = [this](const CellEntry& a, const CellEntry& b) {
    if (a.body == b.body) return;
    // Test a pair only in the one cell where the overlap of their boxes begins: the larger of
    // the two lowest cells on each axis.
    if (CellKey({std::max(a.lowX, b.lowX), 0, std::max(a.lowZ, b.lowZ)}) == a.key)
      Consider(a.body, b.body);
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

void Physics::SortByRows() {
  // Bodies that share cells end up next to each other in memory, so the pair tests read
  // neighbours instead of jumping across the whole array. A counting sort by grid row and
  // column when the occupied grid is small; the order of the colliders otherwise.
  if (bounds_.size() < 256) return;
  int minX = bounds_[0].cellX, maxX = minX, minZ = bounds_[0].cellZ, maxZ = minZ;
  for (const Bounds& b : bounds_) {
    minX = std::min(minX, b.cellX);
    maxX = std::max(maxX, b.cellX);
    minZ = std::min(minZ, b.cellZ);
    maxZ = std::max(maxZ, b.cellZ);
  }
  const int64_t width = int64_t{maxX} - minX + 1;
  const int64_t cellCount = width * (int64_t{maxZ} - minZ + 1);
  if (cellCount > 4 * static_cast<int64_t>(bounds_.size()) + 1024) return;
  auto slot = [&](const Bounds& b) {
    return static_cast<size_t>((b.cellZ - minZ) * width + (b.cellX - minX));
  };
  bucketStart_.assign(static_cast<size_t>(cellCount) + 1, 0);
  for (const Bounds& b : bounds_)
    ++bucketStart_[slot(b) + 1];
  for (size_t i = 1; i < bucketStart_.size(); ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  ordered_.resize(bodies_.size());
  orderedBounds_.resize(bounds_.size());
  for (size_t i = 0; i < bounds_.size(); ++i) {
    const uint32_t to = bucketStart_[slot(bounds_[i])]++;
    ordered_[to] = bodies_[i];
    orderedBounds_[to] = bounds_[i];
  }
  bodies_.swap(ordered_);
  bounds_.swap(orderedBounds_);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) const {
  std::optional<RaycastHit> best;
  for (Collider* c : colliders_) {
    if (!c->isActiveAndEnabled() || c->removalMarked()) continue;
    const Body body = MakeBody(*c);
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
