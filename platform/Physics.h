#pragma once
// Trigger colliders, contacts and ray casts. The step gathers the bodies and reports the
// contacts here (Physics.cpp); its broad phase, which finds the pairs, is BroadPhase.cpp.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Object.h"

#include "platform/PhysicsMemory.h"

namespace rt {

class Collider : public Behaviour {
 public:
  Vec3 center{};  // offset from the object, in its own axes
  bool isTrigger = true;
  int layer = 0;  // a collision layer of the world's (0: the default, which meets every layer)

  void Awake() override;
  void OnDestroy() override;

  enum class Shape { Sphere, Box };
  virtual Shape shape() const = 0;

 private:
  friend class Physics;
  uint32_t id_ = 0;    // registration order; gives contacts a stable order
  uint32_t slot_ = 0;  // its place in the world's list
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  Shape shape() const override { return Shape::Sphere; }
};

// A box turned with its object.
class BoxCollider final : public Collider {
 public:
  Vec3 size = Vec3::One();
  Shape shape() const override { return Shape::Box; }
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{};
  float distance = 0;
};

class Physics {
 public:
  static constexpr int kMaxLayers = 32;

  // Names the collision layers 1, 2, ... in order (0 stays the default, which meets every
  // layer) and says which pairs of them meet; two colliders on layers that do not meet are
  // never tested against each other. Returns the first name it does not know, empty when all
  // are known.
  std::string SetLayers(const std::vector<std::string>& names,
                        const std::vector<std::pair<std::string, std::string>>& meet);
  // -1 when no layer has that name.
  int LayerIndex(std::string_view name) const;
  bool LayersMeet(int a, int b) const;

  void Register(Collider& c);
  void Unregister(Collider& c);

  // Contacts from the positions now: enter for each new overlapping pair, exit for each pair
  // that stopped overlapping. A collider switched off or removed sends nothing more.
  void Step();
  // The nearest collider the ray hits within maxDistance.
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = 1e9f) const;
  void Clear();

  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return contacts_.size(); }

 private:
  // A registered collider. Kept in registration order, which is the order of ids, so the step's
  // bodies come out sorted by id and a pair of body indices sorts as its pair of ids.
  struct Record {
    Collider* collider;  // none once unregistered, until the next step drops the record
    uint32_t id;
    bool sphere;
  };
  // What a box's turned parts came to, kept beside its record while what they were made from
  // stays the same bit for bit: most colliders keep their rotation from step to step.
  struct Shaped {
    Quat rotation;
    Vec3 center, scale, size;  // the collider's offset, its object's scale, the box's size
    Vec3 offset;               // the offset turned into the world
    Vec3 axes[3];              // the box's own axes in the world
    Vec3 half, extent;         // its half size along its axes, and that of its bounds
    bool known;
  };
  // A body's bounds in the world, the only thing the broad phase reads.
  struct Bounds {
    float minX, maxX, minZ, maxZ, minY, maxY;
  };
  // What the exact test reads of a body. A box's turned parts are in shaped_, at its record.
  struct Solid {
    Vec3 center;
    Vec3 half;  // box: half size along its own axes; sphere: the radius in x
    const SceneObject* object;
    uint32_t body;  // index into the step's bodies
    uint8_t flags;
    uint8_t layer;
  };
  // A body as the grid's pair loop reads it: in one cache line, so that placing the bodies in
  // cell order writes one line a body, and a candidate's bounds bring its exact test along.
  struct alignas(64) GridBody {
    Bounds bounds;
    Solid solid;
  };
  // A body's collider: its id, and where its record was when the body was gathered.
  struct Tag {
    uint32_t id, record;
  };
  // A contact that began or ended, and where its colliders' records were.
  struct Change {
    uint64_t key, records;
    Tag first() const {
      return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(records >> 32)};
    }
    Tag second() const { return {static_cast<uint32_t>(key), static_cast<uint32_t>(records)}; }
  };
  // A body's low corner on the grid, and its layer.
  struct Cell {
    int x, z;
    uint32_t layer;
  };
  // One body in one cell of the hashed grid.
  struct CellEntry {
    uint64_t key;
    uint32_t body;
    int32_t lowX, lowZ;  // the body's lowest cell, kept here so pairs are sorted out unread
    uint32_t layer;
  };

  void Gather();
  void FindPairs();
  static void AddBody(const Record& record, Shaped& shaped, uint32_t body, int layer, Solid& solid,
                      Bounds& bounds);
  static const Shaped& Turn(const BoxCollider& c, const SceneObject& o, bool root, Shaped& s);
  static void Reshape(const BoxCollider& c, const Vec3& scale, const Quat& rotation, Shaped& s);
  bool Exact(const Solid& a, const Solid& b) const;
  bool ExactTurned(const Solid& a, const Solid& b) const;
  void RankLayers(uint32_t present);
  void TestOrdered(const GridBody& a, const GridBody& b);
  void TestBodies(uint32_t i, uint32_t j);
  uint64_t LayerPairs() const;
  void LayerPass();
  bool DenseGridPass(float cellSize);
  void HashGridPass(float inverse);
  void TestCell(const CellEntry* begin, const CellEntry* end);
  void TestLoose();
  void SortPairs();
  void Ahead(const std::vector<Change>& changes, size_t k) const;
  Collider* Find(uint32_t id) const;
  // The same, looking first where the record was (records move only when some are dropped).
  Collider* Find(Tag tag) const;

  std::vector<std::string> layerNames_{""};
  // Bit b of meets_[a]: layers a and b meet. Until layers are named every layer meets every one.
  std::array<uint32_t, kMaxLayers> meets_ = Everything();
  static constexpr std::array<uint32_t, kMaxLayers> Everything() {
    std::array<uint32_t, kMaxLayers> all{};
    all.fill(~0u);
    return all;
  }

  uint32_t nextId_ = 1;
  std::vector<Collider*> colliders_;  // by slot, for the ray casts
  LargeVector<Record> records_;
  std::vector<Shaped> shaped_;            // beside records_
  LargeVector<uint64_t> contacts_;        // sorted pair keys (low id << 32 | high id)
  LargeVector<uint64_t> contactRecords_;  // beside contacts_: the pair's record indices

  // The step's bodies, by id, and the same reordered for the broad phase (by layer and then by
  // position), so that the pair tests read neighbours. Reused from frame to frame so a step
  // allocates nothing in the steady state.
  // How many of the bodies there are on each layer.
  std::array<uint32_t, kMaxLayers> layerCounts_{};
  uint32_t bodyLayers_ = 0;  // the layers this step's bodies are on
  // The sum of the bodies' extents (the larger of width and depth) in body order, and the
  // largest, when the gathering kept every body it made.
  bool extentsKnown_ = false;
  float extentSum_ = 0, largestExtent_ = 0;
  // The first bodyCount_ entries are this step's; the arrays only grow.
  uint32_t bodyCount_ = 0;
  LargeVector<Tag> tags_;
  LargeVector<Bounds> bounds_, orderedBounds_;
  LargeVector<Solid> solids_;
  LargeVector<GridBody> gridBodies_;
  std::vector<uint32_t> loose_;  // bodies tested against everyone: oversized or odd bounds
  // The present layers, numbered from 0 in layer order, and which of those ranks each meets;
  // worked out again only when the present layers or the matrix change.
  uint32_t rankedFor_ = 0;
  bool ranked_ = false;
  int layerCount_ = 0;
  std::array<int, kMaxLayers> rank_{};
  std::array<uint32_t, kMaxLayers> rankMeets_{};
  LargeVector<uint64_t> pairs_;  // body index pairs (low << 32 | high)
  LargeVector<uint64_t> current_, currentRecords_;
  std::vector<Change> entered_, exited_;
  LargeVector<uint32_t> order_, bucketStart_, fill_, slots_;
  LargeVector<Cell> cells_;
  std::vector<CellEntry> entries_, sorted_;
};

}  // namespace rt
