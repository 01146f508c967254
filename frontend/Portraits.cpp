#include "frontend/Portraits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/World.h"

namespace fe {
namespace {

using rt::Vec3;

struct Bounds {
  Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  void Add(Vec3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
};

// The model's box in its own units times its scale, every part's corners counted.
Bounds BoundsOf(const Model& m) {
  Bounds b;
  for (const Part& part : m.parts)
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner{(i & 1 ? 0.5f : -0.5f) * part.size.x, (i & 2 ? 0.5f : -0.5f) * part.size.y,
                        (i & 4 ? 0.5f : -0.5f) * part.size.z};
      b.Add((part.centre + part.rotation * corner) * m.scale);
    }
  return b;
}

}  // namespace

void DrawPortrait(DrawList& out, const Models& models, const rt::Look& look, rt::Rect r, double now,
                  const rt::SceneObject* source) {
  const Model* m = models.Find(look.model);
  if (!m || m->parts.empty() || r.width < 2 || r.height < 2) return;
  const Bounds b = BoundsOf(*m);
  const Vec3 centre = (b.low + b.high) * 0.5f;
  // Turning, it sweeps a circle as wide as its box's diagonal across; seen almost level, it
  // fills its box when that circle or its height does.
  const Vec3 extent = (b.high - b.low) * 0.5f;
  const float radius =
      std::max({0.01f, std::sqrt(extent.x * extent.x + extent.z * extent.z), extent.y});
  const float degrees = look.turn + static_cast<float>(std::fmod(now * look.turnSpeed, 360.0));
  const rt::Quat turn = rt::Quat::AngleAxis(degrees, Vec3::Up());

  // The camera a little above the model, looking down at its middle from its front.
  const float distance = radius * 4;
  const Vec3 eye = centre + Vec3{0, distance * 0.34f, -distance * 0.94f};
  View view;
  view.position = eye;
  view.inverse = rt::Quat::LookRotation((centre - eye).Normalized()).Inverse();
  view.focal = std::min(r.width, r.height) * 0.5f * distance / radius * 0.92f;
  view.cx = r.x + r.width / 2;
  view.cy = r.y + r.height / 2;
  view.nearPlane = 0.01f;

  std::vector<WorldItem> items;
  std::vector<Vertex> vertices;
  World world(view, items, vertices);
  // Turned about the model's middle, so it turns on the spot.
  const Vec3 at = centre - turn * centre;
  world.Model(*m, at, turn, 1, {}, source);
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& c) {
    return a.depth != c.depth ? a.depth > c.depth : a.order < c.order;
  });
  if (look.silhouette)
    for (Vertex& v : vertices)
      v.color = kSilhouette;
  for (const WorldItem& item : items)
    out.Polygon(&vertices[item.first], item.count, Layer::Ui, item.source);
}

}  // namespace fe
