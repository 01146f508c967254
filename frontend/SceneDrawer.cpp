#include "frontend/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SpawnPointManager.h"
#include "battle/Tower.h"
#include "battle/Worker.h"
#include "frontend/Shortcuts.h"
#include "frontend/TextFit.h"
#include "frontend/UiLooks.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "screens/SmallControls.h"
#include "upgrades/UpgradeController.h"

namespace fe {
namespace {

using rt::Color;
using rt::Quat;
using rt::Vec3;
using Item = SceneDrawer::Item;

const Vec3 kSun = Vec3{-0.35f, 0.85f, 0.45f}.Normalized();

// The camera as the projection needs it; the same maths as rt::Camera::WorldToScreenPoint.
struct View {
  Vec3 position;
  Quat inverse;
  float focal = 1;  // pixels per unit at distance 1
  float cx = 0, cy = 0;
  float nearPlane = 0.3f;

  Vec3 ToView(Vec3 world) const { return inverse * (world - position); }
  Vertex Project(Vec3 v, Color c) const {
    return {cx + v.x / v.z * focal, cy - v.y / v.z * focal, c};
  }
};

// What an object is doing, for its model's pose.
struct Pose {
  float swing = 0;  // leg swing, degrees
  float flap = 0;   // wing flap, degrees
  Quat tilt{};      // fallen over, leaning
  float sink = 0;   // below the ground, units
};

class World {
 public:
  World(const View& view, std::vector<Item>& items, std::vector<Vertex>& vertices)
      : view_(view), items_(items), vertices_(vertices) {}

  // A face of a solid: culled when it looks away, lit by the sun, clipped at the near plane.
  void Face(const Vec3* p, size_t n, Color c, const rt::SceneObject* source, bool cull = true,
            float bias = 0) {
    Vec3 normal{};
    for (size_t i = 0; i < n; ++i) {
      const Vec3 a = p[i], b = p[(i + 1) % n];
      normal.x += (a.y - b.y) * (a.z + b.z);
      normal.y += (a.z - b.z) * (a.x + b.x);
      normal.z += (a.x - b.x) * (a.y + b.y);
    }
    const float length = normal.Magnitude();
    if (length < 1e-6f) return;  // a pyramid's point
    normal = normal / length;
    if (cull && rt::Dot(normal, p[0] - view_.position) >= 0) return;
    const float light = 0.58f + 0.42f * std::max(0.0f, rt::Dot(normal, kSun));
    Flat(p, n, Shade(c, light), source, bias);
  }

  // A polygon as it is, no culling or light: the ground's pieces.
  void Flat(const Vec3* p, size_t n, Color c, const rt::SceneObject* source, float bias = 0) {
    Vec3 in[8], out[12];
    n = std::min<size_t>(n, 8);
    for (size_t i = 0; i < n; ++i)
      in[i] = view_.ToView(p[i]);
    // Keep the part in front of the near plane.
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
      const Vec3 a = in[i], b = in[(i + 1) % n];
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
      const Vec3 a = out[i], b = out[(i + 1) % m];
      area += a.x / a.z * b.y / b.z - b.x / b.z * a.y / a.z;
    }
    if (std::abs(area) * view_.focal * view_.focal < 1.0f) return;
    float depth = 0;
    const auto first = static_cast<uint32_t>(vertices_.size());
    for (size_t i = 0; i < m; ++i) {
      depth += out[i].z;
      vertices_.push_back(view_.Project(out[i], c));
    }
    items_.push_back({depth / static_cast<float>(m) - bias, static_cast<uint32_t>(items_.size()),
                      first, static_cast<uint32_t>(m), source});
  }

  void Model(const fe::Model& model, Vec3 position, Quat rotation, float scale, const Pose& pose,
             const rt::SceneObject* source, float bias = 0, float flash = 0) {
    const float s = model.scale * scale;
    const Quat legA = Quat::AngleAxis(pose.swing, Vec3::Right());
    const Quat legB = Quat::AngleAxis(-pose.swing, Vec3::Right());
    const Quat wingL = Quat::AngleAxis(pose.flap, Vec3::Forward());
    const Quat wingR = Quat::AngleAxis(-pose.flap, Vec3::Forward());
    const Quat turn = rotation * pose.tilt;
    position.y -= pose.sink;
    for (const Part& part : model.parts) {
      const float hx = part.size.x / 2, hy = part.size.y / 2, hz = part.size.z / 2;
      Vec3 corner[8];
      for (int i = 0; i < 8; ++i) {
        const bool top = i & 2;
        corner[i] = {(i & 1 ? hx : -hx) * (top ? part.taperX : 1), top ? hy : -hy,
                     (i & 4 ? hz : -hz) * (top ? part.taperZ : 1)};
      }
      if (part.swing != 0) {
        const bool wing = std::abs(part.swing) == 2;
        const Quat q = wing ? (part.swing > 0 ? wingR : wingL) : (part.swing > 0 ? legA : legB);
        const Vec3 pivot = wing ? Vec3{part.swing > 0 ? -hx : hx, 0, 0} : Vec3{0, hy, 0};
        for (Vec3& c : corner)
          c = pivot + q * (c - pivot);
      }
      for (Vec3& c : corner)
        c = position + turn * ((part.centre + part.rotation * c) * s);
      static constexpr int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                           {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
      for (const auto& f : kFaces) {
        const Vec3 quad[4] = {corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]};
        Face(quad, 4, flash > 0 ? Mix(part.color, Color{1, 1, 1, 1}, flash) : part.color, source,
             true, bias);
      }
    }
  }

  // Screen-aligned pieces at a world point, sized in world units: health bars, rings, flashes.
  bool Anchor(Vec3 world, rt::Vec2& centre, float& pixelsPerUnit, float& depth) const {
    const Vec3 v = view_.ToView(world);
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
  void ScreenRect(rt::Rect r, Color c, float depth, const rt::SceneObject* source) {
    const Vertex v[4] = {{r.x, r.y, c},
                         {r.x + r.width, r.y, c},
                         {r.x + r.width, r.y + r.height, c},
                         {r.x, r.y + r.height, c}};
    ScreenPolygon(v, 4, depth, source);
  }
  void ScreenArc(rt::Vec2 c, float outer, float inner, float amount, Color color, float depth,
                 const rt::SceneObject* source) {
    DrawList scratch;
    scratch.Arc(c, outer, inner, amount, color, Layer::World);
    for (const Command& cmd : scratch.commands)
      ScreenPolygon(&scratch.vertices[cmd.first], cmd.count, depth, source);
  }
  void Star(rt::Vec2 c, float radius, int points, Color inner, Color outer, float depth,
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
  std::vector<Item>& items_;
  std::vector<Vertex>& vertices_;
};

bool Overlaps(rt::Rect a, rt::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

Color EffectColor(std::string_view name) {
  if (name.find("Dragon") != std::string_view::npos) return {1, 0.45f, 0.1f, 1};
  if (name.find("Tower") != std::string_view::npos) return {1, 0.6f, 0.15f, 1};
  if (name.find("Slash") != std::string_view::npos || name.find("Sword") != std::string_view::npos)
    return {0.6f, 0.95f, 1, 1};
  if (name.find("Bullet") != std::string_view::npos ||
      name.find("Muzzle") != std::string_view::npos)
    return {1, 0.92f, 0.4f, 1};
  return {1, 1, 0.85f, 1};
}

// The controls that spend, where their price shows and in what: a control whose price is more
// than the purse holds is dimmed, its price in red, and stays pressable (the press opens the
// Shop). `strict`: the purse must hold more than the price, not just as much.
struct PriceCue {
  std::string_view control;
  std::string_view label;  // a child of the control, or else beside it under the same parent
  bool energy;
  bool strict;
};
constexpr PriceCue kPriceCues[] = {
    {"SpawnLabor", "Price", false, false},
    {"SpawnArcher", "Price", false, false},
    {"SpawnRifleman", "Price", false, false},
    {"SpawnSwordman", "Price", false, false},
    {"SpawnSpearman", "Price", false, false},
    {"UpgrdWalkSpeed", "Walk speedCost", true, false},
    {"UpgrdDigCoins", "Coins per tripCost", true, false},
    {"Upgrade", "InfoCost", true, false},
    {"UnlockDragon", "Message", false, true},
    {"ShwDrgnUnlkPnl", "Price", false, true},
};

// The first whole number in a label ("Energy: 150", "Free the dragon for 1000 coins?").
std::optional<long> PriceIn(std::string_view text) {
  const size_t at = text.find_first_of("0123456789");
  if (at == std::string_view::npos) return std::nullopt;
  long value = 0;
  for (size_t i = at; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1'000'000'000L);
  return value;
}

// "+25".
std::string Plus(int amount) {
  std::string text(1, '+');
  text += std::to_string(amount);
  return text;
}

// The glow behind each kind of projectile.
Color TrailColor(std::string_view name) {
  if (name.find("Dragon") != std::string_view::npos) return {1, 0.5f, 0.1f, 1};
  if (name.find("Tower") != std::string_view::npos) return {1, 0.7f, 0.25f, 1};
  if (name.find("Sword") != std::string_view::npos) return {0.6f, 0.95f, 1, 1};
  if (name.find("Spear") != std::string_view::npos) return {0.95f, 0.95f, 0.85f, 1};
  if (name.find("Arrow") != std::string_view::npos) return {1, 1, 0.9f, 1};
  if (name.find("Rifle") != std::string_view::npos) return {1, 0.92f, 0.4f, 1};
  return {1, 0.4f, 0.3f, 1};  // what the animals throw back
}

// A tab of the upgrade screen ("SetDefenceType.2", "SetUpgradeType.4"): whether it is the
// chosen one; nothing for any other control.
std::optional<bool> ChosenTab(const rt::SceneObject& o) {
  const std::string_view name = o.name;
  const bool defender = name.starts_with("SetDefenceType.");
  if (!defender && !name.starts_with("SetUpgradeType.")) return std::nullopt;
  const vd::UpgradeController* c = nullptr;
  for (const rt::SceneObject* p = o.parent(); p && !c; p = p->parent())
    c = p->GetComponent<vd::UpgradeController>();
  if (!c) return std::nullopt;
  const int value = name.back() - '0';
  return defender ? static_cast<int>(c->defenceType) == value
                  : static_cast<int>(c->upgradeType) == value;
}

}  // namespace

bool ShortOf(const rt::SceneObject& control) {
  for (const PriceCue& cue : kPriceCues) {
    if (control.name != cue.control) continue;
    const rt::SceneObject* label = control.FindChild(cue.label);
    if (!label && control.parent()) label = control.parent()->FindChild(cue.label);
    const auto* text = label ? label->GetComponent<rt::Text>() : nullptr;
    const auto price = text && label->activeInHierarchy() ? PriceIn(text->text) : std::nullopt;
    if (!price) return false;
    const long purse = cue.energy ? vd::GameStats::Get().energy : vd::GameStats::Get().coins;
    return cue.strict ? purse <= *price : purse < *price;
  }
  return false;
}

const rt::SceneObject* PriceLabelOf(const rt::SceneObject& control) {
  for (const PriceCue& cue : kPriceCues)
    if (control.name == cue.control) {
      const rt::SceneObject* label = control.FindChild(cue.label);
      return label || !control.parent() ? label : control.parent()->FindChild(cue.label);
    }
  return nullptr;
}

SceneDrawer::SceneDrawer() {
  // Woods and rocks either side of the lane, the same every run.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const Model* small = models_.Find("Pine.Small");
  const Model* tall = models_.Find("Pine.Tall");
  const Model* rock = models_.Find("Rock");
  for (float z = -70; z < 112; z += 9) {
    for (int side : {-1, 1}) {
      const float x = 85 + static_cast<float>(side) * (24 + next() * 30);
      const Model* m = next() < 0.15f ? rock : (next() < 0.5f ? small : tall);
      scenery_.push_back({m, {x, 0, z + next() * 5}, next() * 360});
    }
  }
  for (float x = 35; x < 140; x += 11)  // the wood behind the enemies' start
    scenery_.push_back({next() < 0.5f ? small : tall, {x + next() * 4, 0, -40 - next() * 30}, 0});
}

SceneDrawer::Kind SceneDrawer::Classify(const rt::SceneObject& o) {
  if (o.GetComponent<rt::RectTransform>()) return Kind::None;  // the UI pass draws those
  const auto it = kinds_.find(o.name);
  if (it != kinds_.end()) {
    // Slots are named after their soldier kind: those two share a name and not a kind.
    if (it->second == Kind::Soldier || it->second == Kind::Pad)
      return o.GetComponent<vd::Soldier>()      ? Kind::Soldier
             : o.GetComponent<vd::SpawnPoint>() ? Kind::Pad
                                                : Kind::None;
    return it->second;
  }
  Kind k = Kind::None;
  const std::string_view name = o.name;
  if (o.GetComponent<vd::Enemy>())
    k = Kind::Enemy;
  else if (o.GetComponent<vd::Soldier>() || o.GetComponent<vd::SpawnPoint>())
    k = o.GetComponent<vd::Soldier>() ? Kind::Soldier : Kind::Pad;
  else if (o.GetComponent<vd::Worker>())
    k = Kind::Worker;
  else if (name == "gold" && o.parent() && o.parent()->GetComponent<vd::Worker>())
    k = Kind::GoldLoad;
  else if (o.GetComponent<vd::Tower>())
    k = Kind::Tower;
  else if (o.GetComponent<vd::House>() || o.GetComponent<vd::Gold>() ||
           o.GetComponent<vd::DefeatTrigger>())
    k = Kind::Static;
  else if (name == "DragonCage")
    k = Kind::Cage;
  else if (name == "lock")
    k = Kind::Lock;
  else if (name == "DragonMesh")
    k = Kind::Dragon;
  else if (o.GetComponent<vd::Bullet>() || o.GetComponent<vd::EnemyBullet>() ||
           o.GetComponent<vd::Bullet_1>())
    k = Kind::Projectile;
  else if (name == "HealthBar")
    k = Kind::HealthBar;
  else if (o.GetComponent<vd::EnemySpawner>())
    k = Kind::Spawner;
  else if (o.behaviours().empty() &&
           (EndsWith(name, "Hit") || EndsWith(name, "Flash") || EndsWith(name, "Muzzle")))
    k = Kind::Effect;
  // What a name is drawn as is remembered; nameless helpers are looked at again each frame.
  if (k != Kind::None) kinds_[o.name] = k;
  return k;
}

SceneDrawer::Seen& SceneDrawer::Track(const rt::SceneObject& o, double now, uint64_t frame) {
  auto [it, added] = seen_.try_emplace(&o);
  Seen& s = it->second;
  const Vec3 p = o.position();
  s.fresh = false;
  if (added || s.object.get() != &o) {
    s = Seen{};
    s.object = &o;
    s.firstTime = now;
    s.lastPosition = p;
    s.fresh = true;
  }
  const Vec3 d = p - s.lastPosition;
  s.stride += std::sqrt(d.x * d.x + d.z * d.z);
  s.lastPosition = p;
  s.frame = frame;
  return s;
}

void SceneDrawer::Build(rt::Engine& engine, DrawList& out, const DrawOptions& options) {
  out.Clear(engine.screenWidth(), engine.screenHeight());
  out.clear = {0.1f, 0.12f, 0.16f, 1};
  WorldPass(engine, out);
  UiPass(engine, out, options);
}

void SceneDrawer::WorldPass(rt::Engine& engine, DrawList& out) {
  items_.clear();
  vertices_.clear();
  const rt::Camera* camera = engine.mainCamera();
  if (!camera) return;
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  View view;
  view.position = camera->gameObject().position();
  const Quat cameraTurn = camera->gameObject().rotation();
  view.inverse = cameraTurn.Inverse();
  view.focal = h / (2 * std::tan(camera->fieldOfView * rt::kDeg2Rad / 2));
  view.cx = w / 2;
  view.cy = h / 2;
  view.nearPlane = std::max(0.05f, camera->nearClipPlane);
  World world(view, items_, vertices_);

  // The sky, darker overhead, light at the horizon.
  float skyEnd = 0;
  {
    const Vec3 flat = Vec3{(cameraTurn * Vec3::Forward()).x, 0, (cameraTurn * Vec3::Forward()).z};
    float horizon = h * 0.3f;
    const Vec3 far = view.ToView(view.position + flat.Normalized() * 10000);
    if (far.z > 0) horizon = std::round(std::clamp(view.Project(far, {}).y, 0.0f, h));
    // In bands of plain rectangles: any backend fills those fastest.
    const Color top{0.3f, 0.55f, 0.88f, 1}, low{0.78f, 0.9f, 0.98f, 1};
    constexpr int kBands = 24;
    for (int i = 0; i < kBands; ++i) {
      // Whole pixels, so no seam of the clear colour shows between two bands.
      const float y0 = std::round(horizon * static_cast<float>(i) / kBands);
      const float y1 = std::round(horizon * static_cast<float>(i + 1) / kBands);
      out.Rect({0, y0, w, y1 - y0}, Mix(top, low, (static_cast<float>(i) + 0.5f) / kBands),
               Layer::Sky);
    }
    skyEnd = horizon;
  }

  const double now = engine.time().time;
  const uint64_t frame = engine.time().frameCount;
  steady_ = lastFrame_ != 0 && frame > lastFrame_ && frame - lastFrame_ <= 4;
  const auto before = items_.size();
  bool field = false;
  Vec3 laneStart{85, 0, 0}, laneEnd{85, 0, 150};
  float laneWidth = 26;

  for (const auto& owned : engine.objects()) {
    const rt::SceneObject& o = *owned;
    if (!o.activeInHierarchy() || o.removalMarked()) continue;
    const Kind kind = Classify(o);
    if (kind == Kind::None) continue;
    const Vec3 position = o.position();
    const Quat rotation = o.rotation();
    const float scale = o.localScale.y;
    switch (kind) {
      case Kind::Enemy: {
        const Model* m = models_.Find(o.name);
        if (!m) m = models_.Find("Wolf");
        Seen& seen = Track(o, now, frame);
        Pose pose;
        const auto* animator = o.GetComponent<rt::Animator>();
        const std::string& state = animator ? animator->currentState() : std::string();
        if (state == "dead") {
          const float t = animator->stateTime();
          pose.tilt = Quat::AngleAxis(std::min(1.0f, t / 0.4f) * 90, Vec3::Forward());
          pose.sink = std::max(0.0f, t - 0.8f) * 1.5f;
        } else if (state == "attack") {
          pose.tilt = Quat::AngleAxis(std::sin(static_cast<float>(now) * 9) * 8, Vec3::Right());
        } else {
          pose.swing = std::sin(seen.stride * 2.2f) * 35;
        }
        world.Model(*m, position, rotation, scale, pose, &o, 0, Feedback(o, kind, seen, now));
        break;
      }
      case Kind::Soldier: {
        const auto* soldier = o.GetComponent<vd::Soldier>();
        const Model* m = models_.Find(soldier ? std::string_view(soldier->name) : o.name);
        if (!m) m = models_.Find("Archer");
        Seen& seen = Track(o, now, frame);
        Pose pose;
        const auto* animator = o.GetComponent<rt::Animator>();
        const std::string& state = animator ? animator->currentState() : std::string();
        if (state == "dead") {
          const float t = animator->stateTime();
          pose.tilt = Quat::AngleAxis(-std::min(1.0f, t / 0.4f) * 85, Vec3::Right());
          pose.sink = std::max(0.0f, t - 0.8f);
        } else if (state == "shoot") {
          pose.tilt = Quat::AngleAxis(
              -std::sin(std::min(1.0f, animator->stateTime() * 3) * rt::kPi) * 10, Vec3::Right());
        } else {
          pose.swing = std::sin(seen.stride * 3.0f) * 30;
        }
        world.Model(*m, position, rotation, scale, pose, &o, 0, Feedback(o, kind, seen, now));
        break;
      }
      case Kind::Worker: {
        Seen& seen = Track(o, now, frame);
        Pose pose;
        pose.swing = std::sin(seen.stride * 3.5f) * 30;
        world.Model(*models_.Find("Worker"), position, rotation, scale, pose, &o, 0,
                    Feedback(o, kind, seen, now));
        break;
      }
      case Kind::GoldLoad:
        world.Model(*models_.Find("gold"), position, rotation, 1, {}, &o);
        break;
      case Kind::Static: {
        const Model* m = models_.Find(o.name);
        if (m) world.Model(*m, position, rotation, scale, {}, &o);
        if (o.GetComponent<vd::DefeatTrigger>()) {
          field = true;
          laneEnd.z = std::max(laneEnd.z, position.z);
          if (const auto* box = o.GetComponent<rt::BoxCollider>())
            laneWidth = std::clamp(box->size.x * 0.65f, 8.0f, 60.0f);
        }
        if (o.GetComponent<vd::House>()) laneEnd = {laneEnd.x, 0, position.z};
        break;
      }
      case Kind::Tower: {
        world.Model(*models_.Find("Tower"), position, rotation, scale, {}, &o);
        // The reload ring over the tower: full when it may shoot again.
        const auto* tower = o.GetComponent<vd::Tower>();
        rt::Vec2 c;
        float ppu, depth;
        if (tower && world.Anchor(position + Vec3{0, 15, 0}, c, ppu, depth)) {
          const float period = static_cast<float>(std::max(1, tower->upgradedAttackSpeed));
          const float ready = rt::Clamp01(1 - tower->delay / period);
          world.ScreenArc(c, 1.3f * ppu, 0.85f * ppu, 1, Color{0.1f, 0.1f, 0.12f, 0.7f}, depth, &o);
          world.ScreenArc(c, 1.2f * ppu, 0.95f * ppu, ready,
                          ready >= 1 ? Color{0.45f, 0.95f, 0.35f, 1} : Color{1, 0.8f, 0.2f, 1},
                          depth - 0.01f, &o);
        }
        break;
      }
      case Kind::Pad:  // a soldier's slot is a place, not a thing: the game shows no marker
        break;
      case Kind::Cage:
        world.Model(*models_.Find("DragonCage"), position, rotation, scale, {}, &o);
        break;
      case Kind::Lock: {
        // Bobs a little, so the player sees it can be tapped.
        const Vec3 bob{0, std::sin(static_cast<float>(now) * 3) * 0.2f, 0};
        world.Model(*models_.Find("lock"), position + bob, rotation, 1, {}, &o);
        break;
      }
      case Kind::Dragon: {
        const rt::SceneObject* body = o.parent() ? o.parent() : &o;
        const auto* move = body->GetComponent<vd::Dragon_Move>();
        const bool flying = move && !move->idle();
        Pose pose;
        pose.flap = flying ? std::sin(static_cast<float>(now) * 8) * 35
                           : 20 + std::sin(static_cast<float>(now) * 1.5f) * 5;
        world.Model(*models_.Find("Dragon"), body->position(), body->rotation(), 1, pose, &o);
        break;
      }
      case Kind::Projectile: {
        const Model* m = models_.Find(o.name);
        if (!m) m = models_.Find(o.GetComponent<vd::EnemyBullet>() ? "EnemyShot" : "Bolt");
        world.Model(*m, position, rotation, 1, {}, &o);
        // A fading trail through the places it was last seen, whatever it is.
        Seen& seen = Track(o, now, frame);
        if (seen.trailLength == 0 || (seen.trail[0] - position).Magnitude() > 0.05f) {
          for (size_t i = seen.trail.size() - 1; i > 0; --i)
            seen.trail[i] = seen.trail[i - 1];
          seen.trail[0] = position;
          seen.trailLength =
              static_cast<uint8_t>(std::min<size_t>(seen.trail.size(), seen.trailLength + 1u));
        }
        const Color glow = TrailColor(o.name);
        for (size_t i = 0; i + 1 < seen.trailLength; ++i) {
          rt::Vec2 a, b;
          float ppa, ppb, da, db;
          if (!world.Anchor(seen.trail[i], a, ppa, da) ||
              !world.Anchor(seen.trail[i + 1], b, ppb, db))
            break;
          const float fade = 1 - static_cast<float>(i) / static_cast<float>(seen.trail.size());
          const float wa = std::max(1.5f, 0.35f * ppa * fade), wb = std::max(1.0f, wa * 0.7f);
          const rt::Vec2 d{b.x - a.x, b.y - a.y};
          const float len = std::sqrt(d.x * d.x + d.y * d.y);
          if (len < 0.5f) continue;
          const rt::Vec2 n{-d.y / len, d.x / len};
          const Color ca = WithAlpha(glow, 0.75f * fade), cb = WithAlpha(glow, 0.5f * fade);
          const Vertex quad[4] = {{a.x + n.x * wa, a.y + n.y * wa, ca},
                                  {b.x + n.x * wb, b.y + n.y * wb, cb},
                                  {b.x - n.x * wb, b.y - n.y * wb, cb},
                                  {a.x - n.x * wa, a.y - n.y * wa, ca}};
          world.ScreenPolygon(quad, 4, (da + db) / 2 + 0.2f, &o);
        }
        break;
      }
      case Kind::Effect: {
        const Seen& seen = Track(o, now, frame);
        rt::Vec2 c;
        float ppu, depth;
        if (!world.Anchor(position, c, ppu, depth)) break;
        const float age = static_cast<float>(now - seen.firstTime);
        const bool big = o.name.find("Dragon") != std::string::npos;
        const float grow = rt::Clamp01(age / 0.15f);
        const float radius = (big ? 2.6f : 0.9f) * (0.5f + 0.7f * grow) * ppu;
        const Color c1 = EffectColor(o.name);
        world.Star(c, radius, big ? 10 : 7, Color{1, 1, 0.95f, 0.95f}, WithAlpha(c1, 0.75f),
                   depth - 0.5f, &o);
        break;
      }
      case Kind::HealthBar: {
        const rt::SceneObject* fill = o.FindChild("Fill");
        const auto* image = fill ? fill->GetComponent<rt::Image>() : nullptr;
        if (!image || !fill->activeInHierarchy() || !image->enabled()) break;
        rt::Vec2 c;
        float ppu, depth;
        if (!world.Anchor(position, c, ppu, depth)) break;
        const rt::SceneObject* unit = o.parent();
        const bool enemy = unit && unit->GetComponent<vd::Enemy>();
        const Model* m = unit ? models_.Find(unit->name) : nullptr;
        const float wide = 1.6f * (m && enemy ? m->scale : 1) * ppu;
        const float tall = std::max(3.0f, 0.22f * ppu);
        const rt::Rect back{c.x - wide / 2 - 1, c.y - tall / 2 - 1, wide + 2, tall + 2};
        const float amount = rt::Clamp01(image->fillAmount);
        world.ScreenRect(back, Color{0.05f, 0.05f, 0.05f, 0.85f}, depth - 0.3f, &o);
        const Color bar =
            enemy ? Mix(Color{0.95f, 0.55f, 0.1f, 1}, Color{0.9f, 0.12f, 0.1f, 1}, 1 - amount)
                  : Mix(Color{0.95f, 0.8f, 0.1f, 1}, Color{0.25f, 0.85f, 0.3f, 1}, amount);
        world.ScreenRect({back.x + 1, back.y + 1, wide * amount, tall}, Tint(bar, image->color),
                         depth - 0.3f, fill);
        break;
      }
      case Kind::Spawner:
        field = true;
        laneStart = position;
        laneEnd.x = position.x;
        break;
      case Kind::Unknown:
      case Kind::None:
        break;
    }
  }
  // The feedback that is running: bursts and rings among the shapes, payouts over them.
  struct Rising {
    rt::Vec2 at;
    float alpha;
    const Effect* effect;
  };
  std::vector<Rising> risings;
  std::erase_if(effects_, [now](const Effect& e) { return now - e.start > 1.2 || now < e.start; });
  for (const Effect& e : effects_) {
    const float age = static_cast<float>(now - e.start);
    rt::Vec2 c;
    float ppu, depth;
    switch (e.type) {
      case Effect::Type::Burst: {
        if (age > 0.5f || !world.Anchor(e.at + Vec3{0, 1.2f, 0}, c, ppu, depth)) break;
        const float t = age / 0.5f;
        world.Star(c, (1.2f + 3.0f * t) * ppu, 9, WithAlpha(Color{1, 1, 0.9f, 1}, 0.9f * (1 - t)),
                   WithAlpha(e.color, 0.7f * (1 - t)), depth - 0.6f, nullptr);
        break;
      }
      case Effect::Type::Ring: {
        if (age > 0.8f) break;
        const float t = age / 0.8f;
        const float outer = 1.5f + 3.5f * t, inner = outer - 0.6f;
        constexpr int kSegments = 20;
        for (int i = 0; i < kSegments; ++i) {
          const float a0 = 2 * rt::kPi * static_cast<float>(i) / kSegments;
          const float a1 = 2 * rt::kPi * static_cast<float>(i + 1) / kSegments;
          const Vec3 p[4] = {e.at + Vec3{std::cos(a0) * inner, 0.08f, std::sin(a0) * inner},
                             e.at + Vec3{std::cos(a0) * outer, 0.08f, std::sin(a0) * outer},
                             e.at + Vec3{std::cos(a1) * outer, 0.08f, std::sin(a1) * outer},
                             e.at + Vec3{std::cos(a1) * inner, 0.08f, std::sin(a1) * inner}};
          world.Flat(p, 4, WithAlpha(e.color, 0.9f * (1 - t)), nullptr, 2);
        }
        break;
      }
      case Effect::Type::Payout:
        if (world.Anchor(e.at + Vec3{0, 3 + 3 * age, 0}, c, ppu, depth))
          risings.push_back({c, std::min(1.0f, 3 * (1.2f - age)), &e});
        break;
    }
  }

  // Objects that went away leave the tracking.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = it->second.frame == frame ? std::next(it) : seen_.erase(it);

  std::vector<Item> groundItems;
  if (!field) out.Rect({0, skyEnd, w, h - skyEnd}, Color{0.55f, 0.7f, 0.55f, 1}, Layer::Sky);
  if (field) {
    // The ground and the lane lie under everything else, in this order.
    std::vector<Item> standing(items_.begin() + static_cast<std::ptrdiff_t>(before), items_.end());
    items_.resize(before);
    auto quad = [&](float x0, float z0, float x1, float z1, Color c, const rt::SceneObject* src) {
      const Vec3 p[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
      world.Flat(p, 4, c, src);
    };
    const float x = laneStart.x, half = laneWidth / 2;
    // The field to the horizon is one rectangle under everything on it.
    out.Rect({0, skyEnd, w, h - skyEnd}, kGrass, Layer::Ground);
    // Patches of darker and lighter grass break up the field.
    uint32_t seed = 777;
    for (int i = 0; i < 24; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const float px = x - 90 + static_cast<float>(seed % 180);
      const float pz = laneStart.z - 60 + static_cast<float>((seed >> 9) % 260);
      const float size = 6 + static_cast<float>((seed >> 17) % 12);
      quad(px, pz, px + size, pz + size * 0.7f, Shade(kGrass, i % 2 ? 0.9f : 1.08f), nullptr);
    }
    quad(x - half - 1.2f, laneStart.z - 80, x + half + 1.2f, laneEnd.z + 4, Shade(kLane, 0.78f),
         nullptr);
    quad(x - half, laneStart.z - 80, x + half, laneEnd.z + 4, kLane, nullptr);
    for (float z = laneStart.z - 70; z < laneEnd.z; z += 9)  // ruts down the lane
      quad(x - 0.5f - half * 0.4f, z, x + 0.5f - half * 0.4f, z + 5, Shade(kLane, 0.9f), nullptr);
    for (float z = laneStart.z - 66; z < laneEnd.z; z += 9)
      quad(x - 0.5f + half * 0.4f, z, x + 0.5f + half * 0.4f, z + 5, Shade(kLane, 0.9f), nullptr);
    groundItems.assign(items_.begin() + static_cast<std::ptrdiff_t>(before), items_.end());
    items_.resize(before);
    for (const Scenery& s : scenery_)
      world.Model(*s.model, s.at, Quat::AngleAxis(s.yaw, Vec3::Up()), 1, {}, nullptr);
    items_.insert(items_.end(), standing.begin(), standing.end());
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
  for (const Item& item : groundItems)
    out.Polygon(&vertices_[item.first], item.count, Layer::Ground, item.source);
  for (const Item& item : items_)
    out.Polygon(&vertices_[item.first], item.count, Layer::World, item.source);
  const float textSize = std::max(14.0f, h * 0.036f);
  for (const Rising& r : risings)
    out.Text({r.at.x - 4 * textSize, r.at.y - textSize, 8 * textSize, 2 * textSize}, r.effect->text,
             textSize, WithAlpha(r.effect->color, r.alpha), rt::Text::Align::Center, Layer::World)
        .shadow = std::max(1.0f, std::round(textSize / 14));
  lastFrame_ = frame;
}

float SceneDrawer::Feedback(const rt::SceneObject& o, Kind kind, Seen& seen, double now) {
  // What came this very moment (a soldier or a worker bought) gets its ring, but only when the
  // last build was moments ago: otherwise everything is new to a first look.
  if (seen.fresh && steady_ && (kind == Kind::Soldier || kind == Kind::Worker))
    effects_.push_back({Effect::Type::Ring, o.position(), now, {}, kRingColor});
  if (kind == Kind::Enemy) {
    if (const auto* enemy = o.GetComponent<vd::Enemy>()) seen.energy = enemy->energy;
    const auto* animator = o.GetComponent<rt::Animator>();
    if (!seen.dead && animator && animator->currentState() == "dead") {
      seen.dead = true;
      if (!seen.fresh) {
        effects_.push_back({Effect::Type::Burst, o.position(), now, {}, Color{1, 0.5f, 0.2f, 1}});
        // The killing hit takes one more from the payout before it is paid.
        if (seen.energy - 1 > 0)
          effects_.push_back(
              {Effect::Type::Payout, o.position(), now, Plus(seen.energy - 1), kEnergyColor});
      }
    }
  }
  if (kind == Kind::Worker) {
    const auto* worker = o.GetComponent<vd::Worker>();
    const rt::SceneObject* load = worker ? worker->gold.get() : nullptr;
    const bool carrying = load && load->activeSelf();
    if (seen.carrying && !carrying && !seen.fresh && worker)
      effects_.push_back(
          {Effect::Type::Payout, o.position(), now, Plus(worker->digCoins), kCoinColor});
    seen.carrying = carrying;
    return 0;
  }
  // A hit shows as a drop of the health bar.
  const rt::SceneObject* bar = o.FindChild("HealthBar");
  const rt::SceneObject* fill = bar ? bar->FindChild("Fill") : nullptr;
  const auto* image = fill ? fill->GetComponent<rt::Image>() : nullptr;
  if (image) {
    if (seen.health >= 0 && image->fillAmount < seen.health - 1e-4f) seen.flashUntil = now + 0.15;
    seen.health = image->fillAmount;
  }
  return seen.flashUntil > now ? 0.75f * static_cast<float>((seen.flashUntil - now) / 0.15) : 0;
}

void SceneDrawer::UiPass(rt::Engine& engine, DrawList& out, const DrawOptions& options) {
  const float scale = std::min(static_cast<float>(out.width) / rt::Canvas::kReferenceWidth,
                               static_cast<float>(out.height) / rt::Canvas::kReferenceHeight);
  const rt::EventSystem& events = engine.events();
  const double now = engine.time().realtimeSinceStartup;
  const rt::SceneObject* pressed = events.pressedObject();
  const rt::SceneObject* hovered = events.hoveredObject();
  auto within = [](const rt::SceneObject* o, const rt::SceneObject* ancestor) {
    for (; o; o = o->parent())
      if (o == ancestor) return true;
    return false;
  };
  // The control with a key badge that a caption belongs to, if any.
  auto KeyedControl = [](const rt::SceneObject& o) -> const rt::SceneObject* {
    for (const rt::SceneObject* p = o.parent(); p; p = p->parent())
      if (p->GetComponent<rt::Button>())
        return HintFor(p->name).empty() || !p->GetComponent<rt::RectTransform>() ? nullptr : p;
    return nullptr;
  };
  // A disabled control's caption fades with it.
  auto disabled = [](const rt::SceneObject& o) {
    for (const rt::SceneObject* p = &o; p; p = p->parent())
      if (const auto* b = p->GetComponent<rt::Button>(); b && !b->interactable) return true;
    return false;
  };

  const std::vector<rt::Graphic*> graphics = events.VisibleGraphics();
  // The controls the purse cannot pay for, and their prices, before any is drawn: a price may
  // be drawn before its control.
  shortControls_.clear();
  shortPrices_.clear();
  for (rt::Graphic* g : graphics)
    if (g->gameObject().GetComponent<rt::Button>() && ShortOf(g->gameObject())) {
      shortControls_.push_back(&g->gameObject());
      shortPrices_.push_back(PriceLabelOf(g->gameObject()));
    }
  // Once the dragon is free its fire control shows, while its offer stays until the next battle:
  // the offer then says so instead of asking the price again.
  bool dragonFree = false;
  for (rt::Graphic* g : graphics)
    dragonFree = dragonFree || g->gameObject().name == "Shoot";
  auto inOffer = [](const rt::SceneObject& o) {
    return o.parent() && o.parent()->name == "DragonOffer";
  };
  auto listed = [](const std::vector<const rt::SceneObject*>& v, const rt::SceneObject* o) {
    return std::find(v.begin(), v.end(), o) != v.end();
  };

  for (rt::Graphic* g : graphics) {
    const rt::SceneObject& o = g->gameObject();
    const auto* rect = o.GetComponent<rt::RectTransform>();
    if (!rect) continue;
    const rt::Rect r = rect->ScreenRect();
    if (auto* text = dynamic_cast<rt::Text*>(g)) {
      if (text->text.empty() || text->color.a <= 0) continue;
      Color c = text->color;
      std::string_view shown = text->text;
      if (listed(shortPrices_, &o)) c = kShortPrice;
      if (dragonFree && o.name == "Price" && inOffer(o)) {
        shown = "The dragon is free!";
        c = kReady;
      } else if (dragonFree && o.parent() && o.parent()->name == "ShwDrgnUnlkPnl") {
        shown = "Freed";
      }
      // The upgrade screen's level reads as one, the last one as the maximum, which has no
      // price; a price carries the energy icon.
      std::string level;
      if (o.name == "InfoLevel" && !shown.empty()) {
        level = shown == "4/4" ? "Level 4/4: the maximum" : "Level " + std::string(shown);
        shown = level;
      }
      const bool price = o.name == "InfoCost";
      if (price) {
        const rt::SceneObject* buy = o.parent() ? o.parent()->FindChild("Upgrade") : nullptr;
        const auto* b = buy ? buy->GetComponent<rt::Button>() : nullptr;
        if (b && !b->interactable) continue;
      }
      // The dragon's fire caption stays white while it cools down: the ring tells the wait.
      if (disabled(o) && !(o.parent() && o.parent()->name == "Shoot")) c.a *= 0.55f;
      const float size = text->fontSize * scale;
      rt::Rect box = r;
      // A caption that would run under its control's key badge moves left of it (and shrinks
      // only if it must).
      if (options.keyHints)
        if (const rt::SceneObject* control = KeyedControl(o)) {
          const rt::Rect own = control->GetComponent<rt::RectTransform>()->ScreenRect();
          const rt::Rect badge = KeyBadgeRect(own, HintFor(control->name), scale);
          const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text->alignment);
          if (Overlaps(ink, badge)) box.width = std::max(1.0f, badge.x - 2 * scale - box.x);
        }
      out.Text(box, std::string(shown), size, c, text->alignment, Layer::Ui, &o).shadow =
          std::max(1.0f, std::round(2.5f * scale));
      if (price) {
        const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text->alignment);
        const float side = std::min(box.height, ink.height * 1.5f);
        DrawSprite(out, "energy",
                   {ink.x - side - 8 * scale, box.y + (box.height - side) / 2, side, side},
                   Color{1, 1, 1, 1}, 0, 1, scale, &o);
      }
    } else if (auto* image = dynamic_cast<rt::Image*>(g)) {
      if (const auto* button = o.GetComponent<rt::Button>()) {
        ButtonLook look = ButtonLook::Normal;
        if (!button->interactable)
          look = ButtonLook::Disabled;
        else if (button->pressed() || pressed == &o)
          look = ButtonLook::Pressed;
        else if (within(hovered, &o))
          look = ButtonLook::Hover;
        Color tint = image->color;
        if (look != ButtonLook::Disabled && listed(shortControls_, &o))
          tint = Tint(tint, kShortTint);
        // The upgrade screen's tabs: the chosen defender and stat stand out, lit and ringed;
        // the others step back.
        if (const std::optional<bool> chosen = ChosenTab(o)) {
          if (*chosen) {
            const float ring = 5 * scale;
            out.RoundedRect(
                {r.x - ring, r.y - ring, r.width + 2 * ring, r.height + 2 * ring + 5 * scale},
                std::min(r.height * 0.3f, 22 * scale) + ring, kChosen, kChosen, Layer::Ui, &o);
          } else {
            tint = Tint(tint, Color{0.72f, 0.68f, 0.66f, 1});
          }
        }
        if (o.name == "Shoot") {
          if (look == ButtonLook::Disabled) {
            // Cooling down: a dark face under its ring, not a greyed-out control.
            look = ButtonLook::Normal;
            tint = Tint(tint, Color{0.42f, 0.4f, 0.45f, 1});
          } else {
            // Ready: a glow that breathes round it.
            const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(now) * 4);
            const float outer = std::min(r.width, r.height) / 2 + 10 * scale;
            out.Arc(r.center(), outer, outer - (5 + 4 * pulse) * scale, 1,
                    WithAlpha(kReady, 0.55f + 0.4f * pulse), Layer::Ui, &o);
          }
        } else if (dragonFree && o.name == "ShwDrgnUnlkPnl") {
          look = ButtonLook::Disabled;
        }
        if (image->color.a > 0) {
          if (IsButtonFace(image->sprite))
            DrawButtonFace(out, image->sprite, r, look, tint, scale, &o);
          else
            DrawButton(out, r, look, tint, scale, &o);
        }
        if (options.keyHints)
          if (const std::string_view hint = HintFor(o.name); !hint.empty())
            DrawKeyBadge(out, r, hint, scale, &o);
      } else if (image->sprite == "cooldown" && o.parent() &&
                 o.parent()->GetComponent<rt::Button>()) {
        // The dragon's wait as a ring round its control; whole and green once it may fly.
        const bool ready = o.parent()->GetComponent<rt::Button>()->interactable;
        const float outer = std::min(r.width, r.height) / 2;
        out.Arc(r.center(), outer, outer * 0.86f, 1, Color{0.05f, 0.05f, 0.08f, 0.6f}, Layer::Ui,
                &o);
        out.Arc(r.center(), outer * 0.98f, outer * 0.88f,
                ready ? 1 : std::clamp(image->fillAmount, 0.0f, 1.0f),
                ready ? kReady : Color{1, 0.62f, 0.15f, 1}, Layer::Ui, &o);
      } else if (image->color.a > 0) {
        DrawSprite(out, image->sprite, r, image->color, static_cast<int>(image->fillMethod),
                   image->fillAmount, scale, &o);
      }
    } else if (auto* raw = dynamic_cast<rt::RawImage*>(g)) {
      if (raw->texture && raw->texture->width > 0)
        out.Picture(r, raw->texture, raw->color, Layer::Ui, &o);
      else if (raw->color.a > 0)
        out.Rect(r, raw->color, Layer::Ui, &o);
    }
    if (const auto* toggle = o.GetComponent<rt::Toggle>()) {
      const float side = std::min(r.height, 56 * scale) * 0.8f;
      DrawCheckbox(out, {r.x + side * 0.3f, r.y + (r.height - side) / 2, side, side}, toggle->isOn,
                   toggle->interactable, scale, &o);
    }
  }

  // The developer aids' labels, in the style the frame-rate display asks for.
  float guiSize = 32;
  Color guiColor{1, 1, 1, 1};
  if (const auto* fps = engine.FindObjectOfType<vd::fpsCounter>()) {
    guiSize = fps->style.fontSize;
    guiColor = fps->style.textColor;
  }
  for (const rt::Gui::Label& label : engine.gui().labels())
    out.Text(label.rect, label.text, guiSize, guiColor, rt::Text::Align::Left, Layer::Gui);

  if (options.muted) {
    // On the right, under the workers' control and above the speed controls: clear of every
    // caption of the HUD.
    const rt::Rect badge{static_cast<float>(out.width) - 270 * scale,
                         static_cast<float>(out.height) / 2 + 85 * scale, 230 * scale, 44 * scale};
    out.RoundedRect(badge, 10 * scale, Color{0, 0, 0, 0.55f}, Color{0, 0, 0, 0.55f}, Layer::Gui);
    out.Text(badge, "Sound off (M)", 26 * scale, Color{1, 1, 1, 0.9f}, rt::Text::Align::Center,
             Layer::Gui);
  }
}

}  // namespace fe
