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
#include "frontend/World.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "screens/SmallControls.h"
#include "upgrades/UpgradeController.h"

namespace fe {
namespace {

using rt::Color;
using rt::Quat;
using rt::Vec3;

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

SceneDrawer::SceneDrawer() : field_(models_) {}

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
  const float horizon = field_.Sky(view, cameraTurn, out);

  const Moment at{engine.time().time, engine.time().frameCount};
  steady_ = lastFrame_ != 0 && at.frame > lastFrame_ && at.frame - lastFrame_ <= 4;
  Lane lane;
  for (const auto& owned : engine.objects()) {
    const rt::SceneObject& o = *owned;
    if (!o.activeInHierarchy() || o.removalMarked()) continue;
    const Kind kind = Classify(o);
    if (kind != Kind::None) DrawThing(world, o, kind, at, lane);
  }
  risings_.clear();
  DrawEffects(world, at.now);
  // Objects that went away leave the tracking.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = it->second.frame == at.frame ? std::next(it) : seen_.erase(it);

  field_.Ground(world, lane, horizon, items_, groundItems_, out);
  std::sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
  for (const WorldItem& item : groundItems_)
    out.Polygon(&vertices_[item.first], item.count, Layer::Ground, item.source);
  for (const WorldItem& item : items_)
    out.Polygon(&vertices_[item.first], item.count, Layer::World, item.source);
  const float textSize = std::max(14.0f, h * 0.036f);
  for (const Rising& r : risings_)
    out.Text({r.at.x - 4 * textSize, r.at.y - textSize, 8 * textSize, 2 * textSize}, r.effect->text,
             textSize, WithAlpha(r.effect->color, r.alpha), rt::Text::Align::Center, Layer::World)
        .shadow = std::max(1.0f, std::round(textSize / 14));
  lastFrame_ = at.frame;
}

void SceneDrawer::DrawThing(World& world, const rt::SceneObject& o, Kind kind, const Moment& at,
                            Lane& lane) {
  const Vec3 position = o.position();
  const Quat rotation = o.rotation();
  const float scale = o.localScale.y;
  switch (kind) {
    case Kind::Enemy:
    case Kind::Soldier:
    case Kind::Worker:
      DrawFigure(world, o, kind, at);
      break;
    case Kind::GoldLoad:
      world.Model(*models_.Find("gold"), position, rotation, 1, {}, &o);
      break;
    case Kind::Static: {
      const Model* m = models_.Find(o.name);
      if (m) world.Model(*m, position, rotation, scale, {}, &o);
      if (o.GetComponent<vd::DefeatTrigger>()) {
        lane.present = true;
        lane.end.z = std::max(lane.end.z, position.z);
        if (const auto* box = o.GetComponent<rt::BoxCollider>())
          lane.width = std::clamp(box->size.x * 0.65f, 8.0f, 60.0f);
      }
      if (o.GetComponent<vd::House>()) lane.end = {lane.end.x, 0, position.z};
      break;
    }
    case Kind::Tower:
      DrawTower(world, o);
      break;
    case Kind::Pad:  // a soldier's slot is a place, not a thing: the game shows no marker
      break;
    case Kind::Cage:
      world.Model(*models_.Find("DragonCage"), position, rotation, scale, {}, &o);
      break;
    case Kind::Lock: {
      // Bobs a little, so the player sees it can be tapped.
      const Vec3 bob{0, std::sin(static_cast<float>(at.now) * 3) * 0.2f, 0};
      world.Model(*models_.Find("lock"), position + bob, rotation, 1, {}, &o);
      break;
    }
    case Kind::Dragon:
      DrawDragon(world, o, at.now);
      break;
    case Kind::Projectile:
      DrawProjectile(world, o, at);
      break;
    case Kind::Effect:
      DrawSpark(world, o, at);
      break;
    case Kind::HealthBar:
      DrawHealthBar(world, o);
      break;
    case Kind::Spawner:
      lane.present = true;
      lane.start = position;
      lane.end.x = position.x;
      break;
    case Kind::Unknown:
    case Kind::None:
      break;
  }
}

// The animals, soldiers and workers: their model in its pose, and the feedback on them.
void SceneDrawer::DrawFigure(World& world, const rt::SceneObject& o, Kind kind, const Moment& at) {
  const double now = at.now;
  Seen& seen = Track(o, now, at.frame);
  const Model* m = nullptr;
  Pose pose;
  if (kind == Kind::Worker) {
    m = models_.Find("Worker");
    pose.swing = std::sin(seen.stride * 3.5f) * 30;
  } else {
    const auto* animator = o.GetComponent<rt::Animator>();
    const std::string& state = animator ? animator->currentState() : std::string();
    const float t = animator ? animator->stateTime() : 0;
    if (kind == Kind::Enemy) {
      m = models_.Find(o.name);
      if (!m) m = models_.Find("Wolf");
      if (state == "dead") {
        pose.tilt = Quat::AngleAxis(std::min(1.0f, t / 0.4f) * 90, Vec3::Forward());
        pose.sink = std::max(0.0f, t - 0.8f) * 1.5f;
      } else if (state == "attack") {
        pose.tilt = Quat::AngleAxis(std::sin(static_cast<float>(now) * 9) * 8, Vec3::Right());
      } else {
        pose.swing = std::sin(seen.stride * 2.2f) * 35;
      }
    } else {
      const auto* soldier = o.GetComponent<vd::Soldier>();
      m = models_.Find(soldier ? std::string_view(soldier->name) : o.name);
      if (!m) m = models_.Find("Archer");
      if (state == "dead") {
        pose.tilt = Quat::AngleAxis(-std::min(1.0f, t / 0.4f) * 85, Vec3::Right());
        pose.sink = std::max(0.0f, t - 0.8f);
      } else if (state == "shoot") {
        pose.tilt = Quat::AngleAxis(-std::sin(std::min(1.0f, t * 3) * rt::kPi) * 10, Vec3::Right());
      } else {
        pose.swing = std::sin(seen.stride * 3.0f) * 30;
      }
    }
  }
  world.Model(*m, o.position(), o.rotation(), o.localScale.y, pose, &o, 0,
              Feedback(o, kind, seen, now));
}

void SceneDrawer::DrawTower(World& world, const rt::SceneObject& o) {
  const Vec3 position = o.position();
  world.Model(*models_.Find("Tower"), position, o.rotation(), o.localScale.y, {}, &o);
  // The reload ring over the tower: full when it may shoot again.
  const auto* tower = o.GetComponent<vd::Tower>();
  rt::Vec2 c;
  float ppu, depth;
  if (!tower || !world.Anchor(position + Vec3{0, 15, 0}, c, ppu, depth)) return;
  const float period = static_cast<float>(std::max(1, tower->upgradedAttackSpeed));
  const float ready = rt::Clamp01(1 - tower->delay / period);
  world.ScreenArc(c, 1.3f * ppu, 0.85f * ppu, 1, Color{0.1f, 0.1f, 0.12f, 0.7f}, depth, &o);
  world.ScreenArc(c, 1.2f * ppu, 0.95f * ppu, ready,
                  ready >= 1 ? Color{0.45f, 0.95f, 0.35f, 1} : Color{1, 0.8f, 0.2f, 1},
                  depth - 0.01f, &o);
}

void SceneDrawer::DrawDragon(World& world, const rt::SceneObject& o, double now) {
  const rt::SceneObject* body = o.parent() ? o.parent() : &o;
  const auto* move = body->GetComponent<vd::Dragon_Move>();
  const bool flying = move && !move->idle();
  Pose pose;
  pose.flap = flying ? std::sin(static_cast<float>(now) * 8) * 35
                     : 20 + std::sin(static_cast<float>(now) * 1.5f) * 5;
  world.Model(*models_.Find("Dragon"), body->position(), body->rotation(), 1, pose, &o);
}

void SceneDrawer::DrawProjectile(World& world, const rt::SceneObject& o, const Moment& at) {
  const Vec3 position = o.position();
  const Model* m = models_.Find(o.name);
  if (!m) m = models_.Find(o.GetComponent<vd::EnemyBullet>() ? "EnemyShot" : "Bolt");
  world.Model(*m, position, o.rotation(), 1, {}, &o);
  // A fading trail through the places it was last seen, whatever it is.
  Seen& seen = Track(o, at.now, at.frame);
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
    if (!world.Anchor(seen.trail[i], a, ppa, da) || !world.Anchor(seen.trail[i + 1], b, ppb, db))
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
}

// A hit, a muzzle's flash: a star that grows over its short life.
void SceneDrawer::DrawSpark(World& world, const rt::SceneObject& o, const Moment& at) {
  const Seen& seen = Track(o, at.now, at.frame);
  rt::Vec2 c;
  float ppu, depth;
  if (!world.Anchor(o.position(), c, ppu, depth)) return;
  const float age = static_cast<float>(at.now - seen.firstTime);
  const bool big = o.name.find("Dragon") != std::string::npos;
  const float grow = rt::Clamp01(age / 0.15f);
  const float radius = (big ? 2.6f : 0.9f) * (0.5f + 0.7f * grow) * ppu;
  const Color c1 = EffectColor(o.name);
  world.Star(c, radius, big ? 10 : 7, Color{1, 1, 0.95f, 0.95f}, WithAlpha(c1, 0.75f), depth - 0.5f,
             &o);
}

void SceneDrawer::DrawHealthBar(World& world, const rt::SceneObject& o) {
  const rt::SceneObject* fill = o.FindChild("Fill");
  const auto* image = fill ? fill->GetComponent<rt::Image>() : nullptr;
  if (!image || !fill->activeInHierarchy() || !image->enabled()) return;
  rt::Vec2 c;
  float ppu, depth;
  if (!world.Anchor(o.position(), c, ppu, depth)) return;
  const rt::SceneObject* unit = o.parent();
  const bool enemy = unit && unit->GetComponent<vd::Enemy>();
  const Model* m = unit ? models_.Find(unit->name) : nullptr;
  const float wide = 1.6f * (m && enemy ? m->scale : 1) * ppu;
  const float tall = std::max(3.0f, 0.22f * ppu);
  const rt::Rect back{c.x - wide / 2 - 1, c.y - tall / 2 - 1, wide + 2, tall + 2};
  const float amount = rt::Clamp01(image->fillAmount);
  world.ScreenRect(back, Color{0.05f, 0.05f, 0.05f, 0.85f}, depth - 0.3f, &o);
  const Color bar = enemy
                        ? Mix(Color{0.95f, 0.55f, 0.1f, 1}, Color{0.9f, 0.12f, 0.1f, 1}, 1 - amount)
                        : Mix(Color{0.95f, 0.8f, 0.1f, 1}, Color{0.25f, 0.85f, 0.3f, 1}, amount);
  world.ScreenRect({back.x + 1, back.y + 1, wide * amount, tall}, Tint(bar, image->color),
                   depth - 0.3f, fill);
}

// The feedback that is running: bursts and rings among the shapes, payouts over them.
void SceneDrawer::DrawEffects(World& world, double now) {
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
          risings_.push_back({c, std::min(1.0f, 3 * (1.2f - age)), &e});
        break;
    }
  }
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

// What the interface pass reads once and every element's drawing needs.
struct SceneDrawer::UiFrame {
  float scale;  // screen pixels per canvas unit
  double now;   // real time: the glows breathe while the game clock stands
  const rt::SceneObject* pressed;
  const rt::SceneObject* hovered;
  bool dragonFree;
  const DrawOptions& options;
};

namespace {

bool Within(const rt::SceneObject* o, const rt::SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// The control with a key badge that a caption belongs to, if any.
const rt::SceneObject* KeyedControl(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetComponent<rt::Button>())
      return HintFor(p->name).empty() || !p->GetComponent<rt::RectTransform>() ? nullptr : p;
  return nullptr;
}

// A disabled control's caption fades with it.
bool Disabled(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = &o; p; p = p->parent())
    if (const auto* b = p->GetComponent<rt::Button>(); b && !b->interactable) return true;
  return false;
}

bool Listed(const std::vector<const rt::SceneObject*>& v, const rt::SceneObject* o) {
  return std::find(v.begin(), v.end(), o) != v.end();
}

bool InOffer(const rt::SceneObject& o) {
  return o.parent() && o.parent()->name == "DragonOffer";
}

}  // namespace

void SceneDrawer::UiPass(rt::Engine& engine, DrawList& out, const DrawOptions& options) {
  const rt::EventSystem& events = engine.events();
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
  const UiFrame ui{std::min(static_cast<float>(out.width) / rt::Canvas::kReferenceWidth,
                            static_cast<float>(out.height) / rt::Canvas::kReferenceHeight),
                   engine.time().realtimeSinceStartup,
                   events.pressedObject(),
                   events.hoveredObject(),
                   dragonFree,
                   options};

  for (rt::Graphic* g : graphics) {
    const rt::SceneObject& o = g->gameObject();
    const auto* rect = o.GetComponent<rt::RectTransform>();
    if (!rect) continue;
    const rt::Rect r = rect->ScreenRect();
    if (auto* text = dynamic_cast<rt::Text*>(g)) {
      DrawUiText(out, *text, r, ui);
    } else if (auto* image = dynamic_cast<rt::Image*>(g)) {
      if (const auto* button = o.GetComponent<rt::Button>())
        DrawControl(out, *image, *button, r, ui);
      else
        DrawUiImage(out, *image, r, ui.scale);
    } else if (auto* raw = dynamic_cast<rt::RawImage*>(g)) {
      if (raw->texture && raw->texture->width > 0)
        out.Picture(r, raw->texture, raw->color, Layer::Ui, &o);
      else if (raw->color.a > 0)
        out.Rect(r, raw->color, Layer::Ui, &o);
    }
    if (const auto* toggle = o.GetComponent<rt::Toggle>()) {
      const float side = std::min(r.height, 56 * ui.scale) * 0.8f;
      DrawCheckbox(out, {r.x + side * 0.3f, r.y + (r.height - side) / 2, side, side}, toggle->isOn,
                   toggle->interactable, ui.scale, &o);
    }
  }
  DrawGuiLabels(engine, out);
  if (options.muted) DrawMutedBadge(out, ui.scale);
}

void SceneDrawer::DrawUiText(DrawList& out, const rt::Text& text, rt::Rect r, const UiFrame& ui) {
  const rt::SceneObject& o = text.gameObject();
  if (text.text.empty() || text.color.a <= 0) return;
  Color c = text.color;
  std::string_view shown = text.text;
  if (Listed(shortPrices_, &o)) c = kShortPrice;
  if (ui.dragonFree && o.name == "Price" && InOffer(o)) {
    shown = "The dragon is free!";
    c = kReady;
  } else if (ui.dragonFree && o.parent() && o.parent()->name == "ShwDrgnUnlkPnl") {
    shown = "Freed";
  }
  // The upgrade screen's level reads as one, the last one as the maximum, which has no price; a
  // price carries the energy icon.
  std::string level;
  if (o.name == "InfoLevel" && !shown.empty()) {
    level = shown == "4/4" ? "Level 4/4: the maximum" : "Level " + std::string(shown);
    shown = level;
  }
  const bool price = o.name == "InfoCost";
  if (price) {
    const rt::SceneObject* buy = o.parent() ? o.parent()->FindChild("Upgrade") : nullptr;
    const auto* b = buy ? buy->GetComponent<rt::Button>() : nullptr;
    if (b && !b->interactable) return;
  }
  // The dragon's fire caption stays white while it cools down: the ring tells the wait.
  if (Disabled(o) && !(o.parent() && o.parent()->name == "Shoot")) c.a *= 0.55f;
  const float scale = ui.scale;
  const float size = text.fontSize * scale;
  rt::Rect box = r;
  // A caption that would run under its control's key badge moves left of it (and shrinks only
  // if it must).
  if (ui.options.keyHints)
    if (const rt::SceneObject* control = KeyedControl(o)) {
      const rt::Rect own = control->GetComponent<rt::RectTransform>()->ScreenRect();
      const rt::Rect badge = KeyBadgeRect(own, HintFor(control->name), scale);
      const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text.alignment);
      if (Overlaps(ink, badge)) box.width = std::max(1.0f, badge.x - 2 * scale - box.x);
    }
  out.Text(box, std::string(shown), size, c, text.alignment, Layer::Ui, &o).shadow =
      std::max(1.0f, std::round(2.5f * scale));
  if (price) {
    const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text.alignment);
    const float side = std::min(box.height, ink.height * 1.5f);
    DrawSprite(out, "energy",
               {ink.x - side - 8 * scale, box.y + (box.height - side) / 2, side, side},
               Color{1, 1, 1, 1}, 0, 1, scale, &o);
  }
}

void SceneDrawer::DrawControl(DrawList& out, const rt::Image& image, const rt::Button& button,
                              rt::Rect r, const UiFrame& ui) {
  const rt::SceneObject& o = image.gameObject();
  const float scale = ui.scale;
  ButtonLook look = ButtonLook::Normal;
  if (!button.interactable)
    look = ButtonLook::Disabled;
  else if (button.pressed() || ui.pressed == &o)
    look = ButtonLook::Pressed;
  else if (Within(ui.hovered, &o))
    look = ButtonLook::Hover;
  Color tint = image.color;
  if (look != ButtonLook::Disabled && Listed(shortControls_, &o)) tint = Tint(tint, kShortTint);
  // The upgrade screen's tabs: the chosen defender and stat stand out, lit and ringed; the
  // others step back.
  if (const std::optional<bool> chosen = ChosenTab(o)) {
    if (*chosen) {
      const float ring = 5 * scale;
      out.RoundedRect({r.x - ring, r.y - ring, r.width + 2 * ring, r.height + 2 * ring + 5 * scale},
                      std::min(r.height * 0.3f, 22 * scale) + ring, kChosen, kChosen, Layer::Ui,
                      &o);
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
      const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(ui.now) * 4);
      const float outer = std::min(r.width, r.height) / 2 + 10 * scale;
      out.Arc(r.center(), outer, outer - (5 + 4 * pulse) * scale, 1,
              WithAlpha(kReady, 0.55f + 0.4f * pulse), Layer::Ui, &o);
    }
  } else if (ui.dragonFree && o.name == "ShwDrgnUnlkPnl") {
    look = ButtonLook::Disabled;
  }
  if (image.color.a > 0) {
    if (IsButtonFace(image.sprite))
      DrawButtonFace(out, image.sprite, r, look, tint, scale, &o);
    else
      DrawButton(out, r, look, tint, scale, &o);
  }
  if (ui.options.keyHints)
    if (const std::string_view hint = HintFor(o.name); !hint.empty())
      DrawKeyBadge(out, r, hint, scale, &o);
}

void SceneDrawer::DrawUiImage(DrawList& out, const rt::Image& image, rt::Rect r, float scale) {
  const rt::SceneObject& o = image.gameObject();
  if (image.sprite == "cooldown" && o.parent() && o.parent()->GetComponent<rt::Button>()) {
    // The dragon's wait as a ring round its control; whole and green once it may fly.
    const bool ready = o.parent()->GetComponent<rt::Button>()->interactable;
    const float outer = std::min(r.width, r.height) / 2;
    out.Arc(r.center(), outer, outer * 0.86f, 1, Color{0.05f, 0.05f, 0.08f, 0.6f}, Layer::Ui, &o);
    out.Arc(r.center(), outer * 0.98f, outer * 0.88f,
            ready ? 1 : std::clamp(image.fillAmount, 0.0f, 1.0f),
            ready ? kReady : Color{1, 0.62f, 0.15f, 1}, Layer::Ui, &o);
  } else if (image.color.a > 0) {
    DrawSprite(out, image.sprite, r, image.color, static_cast<int>(image.fillMethod),
               image.fillAmount, scale, &o);
  }
}

// The developer aids' labels, in the style the frame-rate display asks for.
void SceneDrawer::DrawGuiLabels(rt::Engine& engine, DrawList& out) {
  float guiSize = 32;
  Color guiColor{1, 1, 1, 1};
  if (const auto* fps = engine.FindObjectOfType<vd::fpsCounter>()) {
    guiSize = fps->style.fontSize;
    guiColor = fps->style.textColor;
  }
  for (const rt::Gui::Label& label : engine.gui().labels())
    out.Text(label.rect, label.text, guiSize, guiColor, rt::Text::Align::Left, Layer::Gui);
}

// On the right, under the workers' control and above the speed controls: clear of every caption
// of the HUD.
void SceneDrawer::DrawMutedBadge(DrawList& out, float scale) {
  const rt::Rect badge{static_cast<float>(out.width) - 270 * scale,
                       static_cast<float>(out.height) / 2 + 85 * scale, 230 * scale, 44 * scale};
  out.RoundedRect(badge, 10 * scale, Color{0, 0, 0, 0.55f}, Color{0, 0, 0, 0.55f}, Layer::Gui);
  out.Text(badge, "Sound off (M)", 26 * scale, Color{1, 1, 1, 0.9f}, rt::Text::Align::Center,
           Layer::Gui);
}

}  // namespace fe
