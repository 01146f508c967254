// The physics step's broad phase: which pairs of this step's bodies to test exactly. Few
// pairs of layers that meet: every such pair; otherwise a grid of cells, dense where the bodies
// are close together and hashed where they are spread out.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/PhysicsBodies.h"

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

}  // namespace

// This step's overlapping pairs of bodies, as sorted keys of their ids in current_.
void Physics::FindPairs() {
  pairs_.clear();
  loose_.clear();
  const size_t n = bodyCount_;
  if (n >= 2) {
    if (LayerPairs() <= kPairsPerBody * n) {
      LayerPass();
    } else {
      // The grid's cells hold the largest body but for the few far larger than the average (the
      // house, the defeat line), which are tested against everyone instead.
      // The gathering added the extents up already, unless it left bodies out; and when none is
      // far larger than the average (a crowd of one kind), the largest of all is the one.
      float sum = extentSum_;
      if (!extentsKnown_) {
        sum = 0;
        for (size_t i = 0; i < n; ++i)
          sum += std::max(bounds_[i].maxX - bounds_[i].minX, bounds_[i].maxZ - bounds_[i].minZ);
      }
      const float average = sum / static_cast<float>(n);
      float largest = 0.25f;
      if (extentsKnown_ && largestExtent_ <= 4 * average) {
        largest = std::max(largest, largestExtent_);
      } else {
        for (size_t i = 0; i < n; ++i) {
          const Bounds& b = bounds_[i];
          const float extent = std::max(b.maxX - b.minX, b.maxZ - b.minZ);
          if (extent <= 4 * average) largest = std::max(largest, extent);
        }
      }
      if (!DenseGridPass(largest)) {
        loose_.clear();
        HashGridPass(1.0f / std::max(0.25f, 2 * average));
      }
    }
    TestLoose();
  }
  SortPairs();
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

inline void Physics::TestOrdered(const GridBody& a, const GridBody& b) {
  if (ApartAtOnce(a.bounds, b.bounds)) return;
  if (Exact(a.solid, b.solid)) pairs_.push_back(PairKey(a.solid.body, b.solid.body));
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
    const uint32_t layer = solids_[i].layer;
    const Cell c{static_cast<int>(std::floor(b.minX * inverse)),
                 static_cast<int>(std::floor(b.minZ * inverse)), layer};
    cells_[i] = c;
    if (maxX < minX) {
      minX = maxX = c.x;
      minZ = maxZ = c.z;
    }
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minZ = std::min(minZ, c.z);
    maxZ = std::max(maxZ, c.z);
    present |= 1u << layer;
  }
  if (maxX < minX) return true;  // all of them oversized
  RankLayers(present);
  const int layers = layerCount_;
  const int64_t width = int64_t{maxX} - minX + 1, depth = int64_t{maxZ} - minZ + 1;
  const int64_t slots = width * depth * layers;
  if (slots > 8 * int64_t{n} + 1024) return false;

  // Each body's slot, noted for the scatter below (none for the loose ones).
  constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();
  slots_.resize(n);
  uint32_t* slotOf = slots_.data();
  bucketStart_.assign(static_cast<size_t>(slots) + 1, 0);
  for (uint32_t i = 0; i < n; ++i) {
    const Cell c = cells_[i];
    if (c.x == kLoose) {
      slotOf[i] = kNoSlot;
      continue;
    }
    const auto slot =
        static_cast<uint32_t>((rank_[c.layer] * depth + (c.z - minZ)) * width + (c.x - minX));
    slotOf[i] = slot;
    ++bucketStart_[slot + 1];
  }
  for (size_t i = 1; i < bucketStart_.size(); ++i)
    bucketStart_[i] += bucketStart_[i - 1];
  // Scattered straight into cell order (writes to far places cost less than reads from them),
  // one line a body.
  const uint32_t placed = bucketStart_.back();
  gridBodies_.resize(placed);
  fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  GridBody* grid = gridBodies_.data();
  for (uint32_t i = 0; i < n; ++i) {
    if (slotOf[i] == kNoSlot) continue;
    GridBody& to = grid[fill_[slotOf[i]]++];
    to.bounds = bounds_[i];
    to.solid = solids_[i];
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
  // The occupied cells only, one after another in the sorted order; a cell's place is worked out
  // again from its first body's bounds, as above.
  for (uint32_t first = 0; first < placed;) {
    const Cell at{static_cast<int>(std::floor(grid[first].bounds.minX * inverse)),
                  static_cast<int>(std::floor(grid[first].bounds.minZ * inverse)), 0};
    const int la = rank_[grid[first].solid.layer];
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
          TestOrdered(grid[p], grid[q]);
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

// The bodies left out of the broad phase, each against every body of the layers it meets (two
// of them once). The bodies are grouped by layer first: a crowd can leave hundreds out (its
// largest animals), and each of those then reads only the few bodies that can touch it (the
// shots, the lines) rather than the whole crowd. The grid passes leave order_ free.
void Physics::TestLoose() {
  if (loose_.empty()) return;
  std::sort(loose_.begin(), loose_.end());
  const uint32_t n = bodyCount_;
  std::array<uint32_t, kMaxLayers + 1> start{};
  for (uint32_t j = 0; j < n; ++j)
    ++start[solids_[j].layer + 1];
  for (int l = 0; l < kMaxLayers; ++l)
    start[l + 1] += start[l];
  order_.resize(n);
  std::array<uint32_t, kMaxLayers> fill{};
  std::copy(start.begin(), start.end() - 1, fill.begin());
  for (uint32_t j = 0; j < n; ++j)
    order_[fill[solids_[j].layer]++] = j;
  for (uint32_t o : loose_) {
    for (uint32_t layers = meets_[solids_[o].layer] & bodyLayers_; layers != 0;
         layers &= layers - 1) {
      const int l = std::countr_zero(layers);
      for (uint32_t k = start[l]; k < start[l + 1]; ++k) {
        const uint32_t j = order_[k];
        if (j == o) continue;
        if (j < o && std::binary_search(loose_.begin(), loose_.end(), j)) continue;
        TestBodies(o, j);
      }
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

}  // namespace rt
