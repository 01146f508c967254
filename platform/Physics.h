#pragma once
// Trigger colliders, contacts and ray casts.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"

namespace rt {

class Collider : public Behaviour {
 public:
  Vec3 center{};  // offset from the object, in its own axes
  bool isTrigger = true;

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
    Vec3 center;
    Vec3 halfExtents;  // box: half size along its axes; sphere: radius on each
    Quat rotation;
    Vec3 axes[3];  // a box's own axes in the world
    Vec3 aabbMin, aabbMax;
    int cellX = 0, cellZ = 0;  // grid cell of aabbMin
  };
  static Body MakeBody(Collider& c);
  static bool Overlap(const Body& a, const Body& b);
  void SortByRows();

  uint32_t nextId_ = 1;
  std::vector<Collider*> colliders_;
  std::vector<uint64_t> contacts_;  // sorted pair keys (low id << 32 | high id)
  std::unordered_map<uint32_t, Collider*> byId_;
  // Reused from frame to frame so a step allocates nothing in the steady state.
  std::vector<Body> bodies_, ordered_;
  std::vector<uint64_t> current_;
  struct CellEntry {
    uint64_t key;        // the grid cell
    uint32_t body;       // index into bodies_
    int32_t lowX, lowZ;  // the body's lowest cell, kept here so pairs are sorted out unread
  };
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
