#include "frontend/FieldDrawer.h"

#include <algorithm>
#include <cmath>

namespace fe {

using rt::Color;
using rt::Quat;
using rt::Vec3;

namespace {

Part Box(Vec3 centre, Vec3 size, Color c, float taper = 1, Vec3 turn = {}) {
  Part p;
  p.centre = centre;
  p.size = size;
  p.color = c;
  p.taperX = p.taperZ = taper;
  p.turn = turn;
  p.rotation = Quat::Euler(turn);
  return p;
}

Model Pine(float height, Color needles, Color trunk, Color snow) {
  Model m;
  m.parts = {
      Box({0, height * 0.15f, 0}, {0.5f, height * 0.3f, 0.5f}, trunk),
      Box({0, height * 0.45f, 0}, {height * 0.55f, height * 0.4f, height * 0.55f}, needles, 0.35f),
      Box({0, height * 0.78f, 0}, {height * 0.42f, height * 0.45f, height * 0.42f},
          Shade(needles, 1.15f), 0)};
  if (snow.a > 0) {  // snow on the crown and on the lower boughs
    m.parts.push_back(
        Box({0, height * 0.93f, 0}, {height * 0.17f, height * 0.16f, height * 0.17f}, snow, 0));
    m.parts.push_back(
        Box({0, height * 0.66f, 0}, {height * 0.3f, height * 0.05f, height * 0.3f}, snow, 0.8f));
  }
  return m;
}

// A broad-leaved tree: a trunk under two crowns, the upper one turned.
Model Leafy(float height, Color leaves, Color trunk) {
  Model m;
  m.parts = {
      Box({0, height * 0.22f, 0}, {0.55f, height * 0.44f, 0.55f}, trunk),
      Box({0, height * 0.55f, 0}, {height * 0.5f, height * 0.34f, height * 0.5f}, leaves, 0.8f),
      Box({0, height * 0.8f, 0}, {height * 0.36f, height * 0.24f, height * 0.36f},
          Shade(leaves, 1.12f), 0.6f, {0, 45, 0})};
  return m;
}

Model Rock(Color stone, Color snow) {
  Model m;
  m.parts = {Box({0, 0.5f, 0}, {2.2f, 1.0f, 1.8f}, stone, 1, {0, 25, 0})};
  m.parts[0].taperX = 0.6f;
  m.parts[0].taperZ = 0.7f;
  if (snow.a > 0) m.parts.push_back(Box({0, 1.02f, 0}, {1.3f, 0.1f, 1.2f}, snow, 0.8f, {0, 25, 0}));
  return m;
}

}  // namespace

FieldStyle FieldStyle::Of(const rt::Scenery& s) {
  FieldStyle f;
  f.place = s.place;
  f.skyTop = s.skyTop;
  f.skyLow = s.skyLow;
  f.grass = s.ground;
  f.lane = s.lane;
  f.shade = s.shade;
  f.sun = s.sun;
  f.leafy = s.trees == rt::Scenery::Trees::Leafy;
  f.leaves = s.leaves;
  f.leavesOther = s.leavesOther;
  f.trunk = s.trunk;
  f.rocks = s.rocks;
  f.snow = s.snow;
  return f;
}

FieldDrawer::FieldDrawer(const FieldStyle& style) : style_(style) {
  Plant();
}

void FieldDrawer::Use(const FieldStyle& style) {
  const bool replant = style.place != style_.place;
  style_ = style;
  if (replant) Plant();
}

void FieldDrawer::Light(View& view) const {
  view.shade = style_.shade;
  view.direct = 1 - style_.shade;
  if (style_.shade == 0.58f) view.direct = 0.42f;  // the light the field has always had, exactly
  view.sun = style_.sun;
}

void FieldDrawer::Plant() {
  const FieldStyle& s = style_;
  for (int k : {kSmall, kTall, kSmallOther, kTallOther}) {
    const float height = k == kSmall || k == kSmallOther ? 6 : 9;
    const Color leaves = k == kSmallOther || k == kTallOther ? s.leavesOther : s.leaves;
    models_[k] = s.leafy ? Leafy(height, leaves, s.trunk) : Pine(height, leaves, s.trunk, s.snow);
  }
  models_[kRock] = Rock(s.rocks, s.snow);
  // Woods and rocks either side of the lane.
  scenery_.clear();
  uint32_t seed = s.scenerySeed;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  // Every other tree in the other colour of leaves, without a draw of its own: the woods stand
  // where they stand in every place.
  size_t planted = 0;
  auto tree = [&planted](bool tall) {
    const bool other = ++planted % 2 == 0;
    return tall ? (other ? kTallOther : kTall) : (other ? kSmallOther : kSmall);
  };
  // Woods either side of the lane out to the edges of the world, thinning out away from it;
  // the buildings at the lane's end stand in a clearing.
  const WorldExtent world = Extent();
  for (float z = world.z0 + 4; z < world.z1; z += 9) {
    const bool yard = z > 110 && z < 168;
    for (int side : {-1, 1}) {
      const float far = side < 0 ? 85 - world.x0 : world.x1 - 85;
      for (float from = yard ? 45 : 24; from < far; from += 30) {
        const float x = 85 + static_cast<float>(side) * std::min(far - 2, from + next() * 28);
        const Kind k = next() < 0.15f ? kRock : tree(!(next() < 0.5f));
        scenery_.push_back({k, {x, 0, z + next() * 5}, next() * 360});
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
  // The field to the horizon is one rectangle under everything on it.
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
    world.Model(models_[s.kind], s.at, Quat::AngleAxis(s.yaw, Vec3::Up()), 1, {}, nullptr);
  standing.insert(standing.end(), onField.begin(), onField.end());
}

}  // namespace fe
