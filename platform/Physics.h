#pragma once
// Trigger colliders, contacts and ray casts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace rt {

// One body in one grid cell of the broad phase.
struct CellEntry {
  uint64_t key;        // the grid cell
  uint32_t body;       // index into the bodies of the step
  int32_t lowX, lowZ;  // the body's lowest cell, kept here so pairs are sorted out unread
  uint32_t layer;
};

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
  // What the contact pass needs of a collider, copied once a frame so the pair tests touch
  // only this array.
  struct Body {
    Collider* collider;
    const SceneObject* object;
    uint32_t id;
    bool sphere;
    bool trigger;
    bool listens;  // some behaviour of its object hears contacts
    uint8_t layer;
    Vec3 center;
    Vec3 halfExtents;  // box: half size along its axes; sphere: radius on each
    Quat rotation;
    Vec3 axes[3];  // a box's own axes in the world
    Vec3 aabbMin, aabbMax;
  };
  // The broad phase's view of a body, kept apart so its passes stream through a small array.
  struct Bounds {
    float minX, minZ, maxX, maxZ, minY, maxY;
    int cellX, cellZ;  // grid cell of the low corner
  };
  static Body MakeBody(Collider& c);
  static bool Overlap(const Body& a, const Body& b);
  void SortByRows();
  void TestCell(const CellEntry* begin, const CellEntry* end);
  bool DenseGridPass(float cellSize);
  void HashGridPass(float inverse);
  void Consider(uint32_t i, uint32_t j);
  void ConsiderExact(uint32_t i, uint32_t j);

  std::vector<std::string> layerNames_{""};
  // Bit b of meets_[a]: layers a and b meet. Until layers are named every layer meets every one.
  std::array<uint32_t, kMaxLayers> meets_ = Everything();
  static constexpr std::array<uint32_t, kMaxLayers> Everything() {
    std::array<uint32_t, kMaxLayers> all{};
    all.fill(~0u);
    return all;
  }

  uint32_t nextId_ = 1;
  std::vector<Collider*> colliders_;
  std::vector<uint64_t> contacts_;  // sorted pair keys (low id << 32 | high id)
  std::unordered_map<uint32_t, Collider*> byId_;
  // Reused from frame to frame so a step allocates nothing in the steady state.
  std::vector<Body> bodies_, ordered_;
  std::vector<Bounds> bounds_, orderedBounds_;
  std::vector<uint64_t> current_, entered_, exited_;
  std::vector<uint32_t> order_;  // body indices by cell and layer
  std::vector<CellEntry> cells_, sorted_;
  std::vector<uint64_t> scratch_;
  std::vector<uint32_t> bucketStart_, fill_, oversized_;
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // A ray from the camera through a point of the screen (pixels, origin top left).
  Ray ScreenPointToRay(Vec2 screenPoint) const;
  // Where a world point falls on the screen; z is the distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace rt
