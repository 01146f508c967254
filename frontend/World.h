#pragma once
// The battlefield seen through the main camera: world points projected to the screen, solids
// turned into lit, clipped polygons, and screen-aligned pieces at world points, all collected
// as items to be sorted back to front.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "frontend/DrawList.h"
#include "frontend/Models.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace fe {

// One shape of the battlefield before sorting.
struct WorldItem {
  float depth;     // distance along the camera's view; larger is drawn first
  uint32_t order;  // keeps the pieces of one billboard in their order
  uint32_t first, count;
  const rt::SceneObject* source;
};

// Puts items back to front: the larger depth first, equal depths in their `order`, as
// std::sort with that comparison does. By their keys' bytes, a few passes over a long list
// instead of some thirteen comparisons an item; where two items tie on both, which std::sort
// may leave either way round, the list goes to std::sort itself, so the order is always the one
// it gives.
class BackToFront {
 public:
  void Sort(std::vector<WorldItem>& items) {
    const auto before = [](const WorldItem& a, const WorldItem& b) {
      return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    };
    const size_t n = items.size();
    if (n < 256 || !Keys(items)) {
      std::sort(items.begin(), items.end(), before);
      return;
    }
    for (int shift = 0; shift < 64; shift += 8) {
      size_t count[256] = {};
      for (const Keyed& k : keyed_)
        ++count[(k.key >> shift) & 255];
      if (count[(keyed_[0].key >> shift) & 255] == n) continue;  // the same byte throughout
      size_t at = 0;
      for (size_t& c : count)
        at += std::exchange(c, at);
      spare_.resize(n);
      for (const Keyed& k : keyed_)
        spare_[count[(k.key >> shift) & 255]++] = k;
      keyed_.swap(spare_);
    }
    for (size_t i = 1; i < n; ++i)
      if (keyed_[i].key == keyed_[i - 1].key) {
        std::sort(items.begin(), items.end(), before);
        return;
      }
    sorted_.resize(n);
    for (size_t i = 0; i < n; ++i)
      sorted_[i] = items[keyed_[i].index];
    items.swap(sorted_);
  }

 private:
  struct Keyed {
    uint64_t key;
    uint32_t index;
  };
  // Keys that rise as items go from back to front: the depth's bits turned so that they rise
  // as it falls (0 and -0 alike), then the order. False for a depth that is not a number.
  bool Keys(const std::vector<WorldItem>& items) {
    keyed_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const float depth = items[i].depth == 0 ? 0.0f : items[i].depth;
      if (depth != depth) return false;
      uint32_t bits;
      std::memcpy(&bits, &depth, sizeof bits);
      const uint32_t rising = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
      keyed_[i] = {static_cast<uint64_t>(~rising) << 32 | items[i].order, static_cast<uint32_t>(i)};
    }
    return true;
  }

  std::vector<Keyed> keyed_, spare_;
  std::vector<WorldItem> sorted_;
};

inline const rt::Vec3 kSun = rt::Vec3{-0.35f, 0.85f, 0.45f}.Normalized();

// The camera as the projection needs it; the same maths as rt::Camera::WorldToScreenPoint.
struct View {
  rt::Vec3 position;
  rt::Quat inverse;
  float focal = 1;  // pixels per unit at distance 1
  float cx = 0, cy = 0;
  float nearPlane = 0.3f;
  // The light where the field stands: a face turned from the sun keeps `shade` of its colour,
  // one facing it gets `shade` + `direct`, all in the sun's colour.
  float shade = 0.58f, direct = 0.42f;
  rt::Color sun{1, 1, 1, 1};

  rt::Vec3 ToView(rt::Vec3 world) const { return inverse * (world - position); }
  Vertex Project(rt::Vec3 v, rt::Color c) const {
    return {cx + v.x / v.z * focal, cy - v.y / v.z * focal, c};
  }
};

// What an object is doing, for its model's pose.
struct Pose {
  float swing = 0;  // leg swing, degrees
  float flap = 0;   // wing flap, degrees
  rt::Quat tilt{};  // fallen over, leaning
  float sink = 0;   // below the ground, units
};

class World {
 public:
  World(const View& view, std::vector<WorldItem>& items, std::vector<Vertex>& vertices)
      : view_(view), items_(items), vertices_(vertices) {}

  // A face of a solid: culled when it looks away, lit by the sun, clipped at the near plane.
  void Face(const rt::Vec3* p, size_t n, rt::Color c, const rt::SceneObject* source,
            bool cull = true, float bias = 0) {
    rt::Vec3 normal{};
    for (size_t i = 0; i < n; ++i) {
      const rt::Vec3 a = p[i], b = p[(i + 1) % n];
      normal.x += (a.y - b.y) * (a.z + b.z);
      normal.y += (a.z - b.z) * (a.x + b.x);
      normal.z += (a.x - b.x) * (a.y + b.y);
    }
    const float length = normal.Magnitude();
    if (length < 1e-6f) return;  // a pyramid's point
    normal = normal / length;
    if (cull && rt::Dot(normal, p[0] - view_.position) >= 0) return;
    const float light = view_.shade + view_.direct * std::max(0.0f, rt::Dot(normal, kSun));
    rt::Color lit = Shade(c, light);
    lit = {lit.r * view_.sun.r, lit.g * view_.sun.g, lit.b * view_.sun.b, lit.a};
    Flat(p, n, lit, source, bias);
  }

  // A polygon as it is, no culling or light: the ground's pieces.
  void Flat(const rt::Vec3* p, size_t n, rt::Color c, const rt::SceneObject* source,
            float bias = 0) {
    rt::Vec3 in[8], out[12];
    n = std::min<size_t>(n, 8);
    for (size_t i = 0; i < n; ++i)
      in[i] = view_.ToView(p[i]);
    // Keep the part in front of the near plane.
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
      const rt::Vec3 a = in[i], b = in[(i + 1) % n];
      const bool aIn = a.z >= view_.nearPlane, bIn = b.z >= view_.nearPlane;
      if (aIn) out[m++] = a;
      if (aIn != bIn) {
        const float t = (view_.nearPlane - a.z) / (b.z - a.z);
        out[m++] = rt::LerpUnclamped(a, b, t);
      }
    }
    if (m < 3) return;
    // Details smaller than a pixel (a far tree's eye, a distant tail) cost more than they show.
    float area = 0;
    for (size_t i = 0; i < m; ++i) {
      const rt::Vec3 a = out[i], b = out[(i + 1) % m];
      area += a.x / a.z * b.y / b.z - b.x / b.z * a.y / a.z;
    }
    if (std::abs(area) * view_.focal * view_.focal < 1.0f) return;
    float depth = 0;
    const auto first = static_cast<uint32_t>(vertices_.size());
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (size_t i = 0; i < m; ++i) {
      depth += out[i].z;
      const Vertex q = view_.Project(out[i], c);
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      vertices_.push_back(q);
    }
    // Wholly off the screen: up close most of a crowded lane is.
    if (x1 < 0 || y1 < 0 || x0 > 2 * view_.cx || y0 > 2 * view_.cy) {
      vertices_.resize(first);
      return;
    }
    items_.push_back({depth / static_cast<float>(m) - bias, static_cast<uint32_t>(items_.size()),
                      first, static_cast<uint32_t>(m), source});
  }

  void Model(const fe::Model& model, rt::Vec3 position, rt::Quat rotation, float scale,
             const Pose& pose, const rt::SceneObject* source, float bias = 0, float flash = 0) {
    const float s = model.scale * scale;
    const rt::Quat legA = rt::Quat::AngleAxis(pose.swing, rt::Vec3::Right());
    const rt::Quat legB = rt::Quat::AngleAxis(-pose.swing, rt::Vec3::Right());
    const rt::Quat wingL = rt::Quat::AngleAxis(pose.flap, rt::Vec3::Forward());
    const rt::Quat wingR = rt::Quat::AngleAxis(-pose.flap, rt::Vec3::Forward());
    const rt::Quat turn = rotation * pose.tilt;
    position.y -= pose.sink;
    if (cullModels && Outside(position, Reach(model) * std::abs(s))) return;
    for (const Part& part : model.parts) {
      const float hx = part.size.x / 2, hy = part.size.y / 2, hz = part.size.z / 2;
      rt::Vec3 corner[8];
      for (int i = 0; i < 8; ++i) {
        const bool top = i & 2;
        corner[i] = {(i & 1 ? hx : -hx) * (top ? part.taperX : 1), top ? hy : -hy,
                     (i & 4 ? hz : -hz) * (top ? part.taperZ : 1)};
      }
      if (part.swing != 0) {
        const bool wing = std::abs(part.swing) == 2;
        const rt::Quat q = wing ? (part.swing > 0 ? wingR : wingL) : (part.swing > 0 ? legA : legB);
        const rt::Vec3 pivot =
            wing ? rt::Vec3{part.swing > 0 ? -hx : hx, 0, 0} : rt::Vec3{0, hy, 0};
        for (rt::Vec3& c : corner)
          c = pivot + q * (c - pivot);
      }
      for (rt::Vec3& c : corner)
        c = position + turn * ((part.centre + part.rotation * c) * s);
      static constexpr int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                           {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
      for (const auto& f : kFaces) {
        const rt::Vec3 quad[4] = {corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]};
        Face(quad, 4, flash > 0 ? Mix(part.color, rt::Color{1, 1, 1, 1}, flash) : part.color,
             source, true, bias);
      }
    }
  }

  // Whether a ball lies wholly behind the near plane or beyond one edge of the screen, so that
  // nothing in it can be drawn: every polygon Flat would make of it is dropped there.
  bool Outside(rt::Vec3 centre, float radius) const {
    const rt::Vec3 v = view_.ToView(centre);
    // To spare: a model's rotations are not quite of length one, nor the sums exact.
    const float r = radius * 1.01f + 0.05f;
    if (v.z + r < view_.nearPlane) return true;
    // The planes through the eye and each edge: a point beyond one projects past that edge.
    const float f = view_.focal, cx = view_.cx, cy = view_.cy;
    const float across = std::sqrt(f * f + cx * cx), down = std::sqrt(f * f + cy * cy);
    return f * v.x + cx * v.z < -r * across ||  // left of x 0
           f * v.x - cx * v.z > r * across ||   // right of x 2 cx
           cy * v.z - f * v.y < -r * down ||    // above y 0
           -f * v.y - cy * v.z > r * down;      // below y 2 cy
  }
  // How far from its position any corner of a model can reach in any pose, before its scale.
  static float Reach(const fe::Model& model) {
    float reach = 0;
    for (const Part& part : model.parts) {
      const float taper = std::max({1.0f, std::abs(part.taperX), std::abs(part.taperZ)});
      const float hx = std::abs(part.size.x) / 2, hy = std::abs(part.size.y) / 2,
                  hz = std::abs(part.size.z) / 2;
      float r = std::sqrt(hx * hx * taper * taper + hy * hy + hz * hz * taper * taper);
      if (part.swing != 0) r += 2 * std::max(hx, hy);  // swung about a pivot on its edge
      reach = std::max(reach, part.centre.Magnitude() + r);
    }
    return reach;
  }

  // Whole models off the screen are passed over before their faces are made; false makes
  // every face and leaves the dropping to Flat (the same polygons, for tests).
  bool cullModels = true;

  // Screen-aligned pieces at a world point, sized in world units: health bars, rings, flashes.
  bool Anchor(rt::Vec3 world, rt::Vec2& centre, float& pixelsPerUnit, float& depth) const {
    const rt::Vec3 v = view_.ToView(world);
    if (v.z < view_.nearPlane) return false;
    const Vertex p = view_.Project(v, {});
    centre = {p.x, p.y};
    pixelsPerUnit = view_.focal / v.z;
    depth = v.z;
    return true;
  }
  void ScreenPolygon(const Vertex* v, size_t n, float depth, const rt::SceneObject* source) {
    const auto first = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + n);
    items_.push_back(
        {depth, static_cast<uint32_t>(items_.size()), first, static_cast<uint32_t>(n), source});
  }
  void ScreenRect(rt::Rect r, rt::Color c, float depth, const rt::SceneObject* source) {
    const Vertex v[4] = {{r.x, r.y, c},
                         {r.x + r.width, r.y, c},
                         {r.x + r.width, r.y + r.height, c},
                         {r.x, r.y + r.height, c}};
    ScreenPolygon(v, 4, depth, source);
  }
  void ScreenArc(rt::Vec2 c, float outer, float inner, float amount, rt::Color color, float depth,
                 const rt::SceneObject* source) {
    DrawList scratch;
    scratch.Arc(c, outer, inner, amount, color, Layer::World);
    for (const Command& cmd : scratch.commands)
      ScreenPolygon(&scratch.vertices[cmd.first], cmd.count, depth, source);
  }
  void Star(rt::Vec2 c, float radius, int points, rt::Color inner, rt::Color outer, float depth,
            const rt::SceneObject* source) {
    for (int i = 0; i < points; ++i) {
      const float a = 2 * rt::kPi * static_cast<float>(i) / static_cast<float>(points);
      const float half = rt::kPi / static_cast<float>(points) * 0.55f;
      const Vertex spike[3] = {{c.x, c.y, inner},
                               {c.x + std::cos(a - half) * radius * 0.45f,
                                c.y + std::sin(a - half) * radius * 0.45f, outer},
                               {c.x + std::cos(a) * radius, c.y + std::sin(a) * radius, outer}};
      const Vertex spike2[3] = {spike[0],
                                spike[2],
                                {c.x + std::cos(a + half) * radius * 0.45f,
                                 c.y + std::sin(a + half) * radius * 0.45f, outer}};
      ScreenPolygon(spike, 3, depth, source);
      ScreenPolygon(spike2, 3, depth, source);
    }
  }

 private:
  const View& view_;
  std::vector<WorldItem>& items_;
  std::vector<Vertex>& vertices_;
};

}  // namespace fe
