#include "frontend/FieldDrawer.h"

#include <algorithm>
#include <cmath>

namespace fe {

using rt::Color;
using rt::Quat;
using rt::Vec3;

FieldDrawer::FieldDrawer(const Models& models, const FieldStyle& style) : style_(style) {
  // Woods and rocks either side of the lane.
  uint32_t seed = style_.scenerySeed;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const Model* small = models.Find("Pine.Small");
  const Model* tall = models.Find("Pine.Tall");
  const Model* rock = models.Find("Rock");
  // Woods either side of the lane out to the edges of the world, thinning out away from it;
  // the buildings at the lane's end stand in a clearing.
  const WorldExtent world = Extent();
  for (float z = world.z0 + 4; z < world.z1; z += 9) {
    const bool yard = z > 110 && z < 168;
    for (int side : {-1, 1}) {
      const float far = side < 0 ? 85 - world.x0 : world.x1 - 85;
      for (float from = yard ? 45 : 24; from < far; from += 30) {
        const float x = 85 + static_cast<float>(side) * std::min(far - 2, from + next() * 28);
        const Model* m = next() < 0.15f ? rock : (next() < 0.5f ? small : tall);
        scenery_.push_back({m, {x, 0, z + next() * 5}, next() * 360});
      }
    }
  }
}

float FieldDrawer::Sky(const View& view, Quat cameraTurn, DrawList& out) const {
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  const Vec3 flat = Vec3{(cameraTurn * Vec3::Forward()).x, 0, (cameraTurn * Vec3::Forward()).z};
  float horizon = h * 0.3f;
  const Vec3 far = view.ToView(view.position + flat.Normalized() * 10000);
  if (far.z > 0) horizon = std::round(std::clamp(view.Project(far, {}).y, 0.0f, h));
  // Darker overhead, light at the horizon, in bands of plain rectangles: any backend fills
  // those fastest.
  constexpr int kBands = 24;
  for (int i = 0; i < kBands; ++i) {
    // Whole pixels, so no seam of the clear colour shows between two bands.
    const float y0 = std::round(horizon * static_cast<float>(i) / kBands);
    const float y1 = std::round(horizon * static_cast<float>(i + 1) / kBands);
    out.Rect({0, y0, w, y1 - y0},
             Mix(style_.skyTop, style_.skyLow, (static_cast<float>(i) + 0.5f) / kBands),
             Layer::Sky);
  }
  return horizon;
}

void FieldDrawer::Ground(World& world, const Lane& lane, float horizon,
                         std::vector<WorldItem>& standing, std::vector<WorldItem>& ground,
                         DrawList& out) const {
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  ground.clear();
  if (!lane.present) {
    out.Rect({0, horizon, w, h - horizon}, style_.plain, Layer::Sky);
    return;
  }
  // The ground and the lane lie under everything else, in this order; `world` adds to
  // `standing`, so what stands waits aside meanwhile.
  std::vector<WorldItem> onField;
  onField.swap(standing);
  auto quad = [&](float x0, float z0, float x1, float z1, Color c) {
    const Vec3 p[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    world.Flat(p, 4, c, nullptr);
  };
  const Vec3 start = lane.start, end = lane.end;
  const float x = start.x, half = lane.width / 2;
  // The field to the horizon is one rectangle under everything on it; where it fills the whole
  // screen, the screen's own clearing paints it (a full-screen fill less a frame).
  if (horizon <= 0)
    out.clear = style_.grass;
  else
    out.Rect({0, horizon, w, h - horizon}, style_.grass, Layer::Ground);
  // Patches of darker and lighter grass break up the field.
  uint32_t seed = style_.patchSeed;
  for (int i = 0; i < 24; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float px = x - 90 + static_cast<float>(seed % 180);
    const float pz = start.z - 60 + static_cast<float>((seed >> 9) % 260);
    const float size = 6 + static_cast<float>((seed >> 17) % 12);
    quad(px, pz, px + size, pz + size * 0.7f, Shade(style_.grass, i % 2 ? 0.9f : 1.08f));
  }
  // The road comes out of the woods at the world's far edge.
  const float from = Extent().z0;
  // Its darker verges either side, then the road between them.
  const Color verge = Shade(style_.lane, 0.78f);
  quad(x - half - 1.2f, from, x - half, end.z + 4, verge);
  quad(x + half, from, x + half + 1.2f, end.z + 4, verge);
  quad(x - half, from, x + half, end.z + 4, style_.lane);
  for (float z = from + 2; z < end.z; z += 9)  // ruts down the lane
    quad(x - 0.5f - half * 0.4f, z, x + 0.5f - half * 0.4f, z + 5, Shade(style_.lane, 0.9f));
  for (float z = from + 6; z < end.z; z += 9)
    quad(x - 0.5f + half * 0.4f, z, x + 0.5f + half * 0.4f, z + 5, Shade(style_.lane, 0.9f));
  ground.swap(standing);
  standing.clear();
  for (const Scenery& s : scenery_)
    world.Model(*s.model, s.at, Quat::AngleAxis(s.yaw, Vec3::Up()), 1, {}, nullptr);
  standing.insert(standing.end(), onField.begin(), onField.end());
}

}  // namespace fe
