#include "frontend/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "frontend/Portraits.h"
#include "frontend/Shortcuts.h"
#include "frontend/TextFit.h"
#include "frontend/UiLooks.h"
#include "frontend/World.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/Scenery.h"

namespace fe {
namespace {

using rt::Color;
using rt::Quat;
using rt::Vec3;

bool Overlaps(rt::Rect a, rt::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

rt::Color HealthColor(float amount) {
  amount = rt::Clamp01(amount);
  return amount >= 0.5f ? Mix(kHealthHalf, kHealthFull, (amount - 0.5f) * 2)
                        : Mix(kHealthLow, kHealthHalf, amount * 2);
}

SceneDrawer::SceneDrawer() = default;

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
  // Comes first because both passes take their measures from the list's width and height.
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
  // The field of the place the battle stands in; without one, the field as it always looked.
  if (!scenery_) scenery_ = engine.FindObjectOfType<rt::Scenery>();
  field_.Use(scenery_ ? FieldStyle::Of(*scenery_) : FieldStyle{});
  field_.Light(view);
  World world(view, items_, vertices_);
  const float horizon = field_.Sky(view, cameraTurn, out);

  const Moment at{engine.time().time, engine.time().frameCount};
  Lane lane;
  bars_.clear();
  for (const auto& owned : engine.objects()) {
    const rt::SceneObject& o = *owned;
    if (!o.activeInHierarchy() || o.removalMarked()) continue;
    rt::Look* look = rt::Look::Of(&o);
    if (!look || (look->shape == rt::Look::Shape::None && look->lane == rt::Look::Lane::None))
      continue;
    look->Refresh();
    DrawThing(world, o, *look, at, lane);
  }
  DrawEffects(world, at.now);
  cues_.OnField(engine, world);
  // Objects that went away leave the tracking.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = it->second.frame == at.frame ? std::next(it) : seen_.erase(it);

  field_.Ground(world, lane, horizon, items_, groundItems_, out);
  backToFront_.Sort(items_);
  for (const WorldItem& item : groundItems_)
    out.Polygon(&vertices_[item.first], item.count, Layer::Ground, item.source);
  for (const WorldItem& item : items_)
    out.Polygon(&vertices_[item.first], item.count, Layer::World, item.source);
  DrawHealthBars(world, at, out);
  DrawBossPlates(engine, out);
  lastFrame_ = at.frame;
  cueView_ = view;
}

void SceneDrawer::DrawThing(World& world, const rt::SceneObject& o, const rt::Look& look,
                            const Moment& at, Lane& lane) {
  using Shape = rt::Look::Shape;
  switch (look.shape) {
    case Shape::Animal:
    case Shape::Fighter:
    case Shape::Worker:
      DrawFigure(world, o, look, at);
      break;
    case Shape::Prop:
      DrawProp(world, o, look, at.now);
      break;
    case Shape::Winged:
      DrawWinged(world, o, look, at.now);
      break;
    case Shape::Projectile:
      DrawProjectile(world, o, look, at);
      break;
    case Shape::Spark:
      DrawSpark(world, o, look, at);
      break;
    case Shape::HealthBar:
      bars_.push_back(&o);  // once every model is down and its place on screen known
      break;
    case Shape::None:
      break;
  }
  const Vec3 position = o.position();
  switch (look.lane) {
    case rt::Look::Lane::Start:
      lane.present = true;
      lane.start = position;
      lane.end.x = position.x;
      break;
    case rt::Look::Lane::Line:
      lane.present = true;
      lane.end.z = std::max(lane.end.z, position.z);
      if (const auto* box = o.GetComponent<rt::BoxCollider>())
        lane.width = std::clamp(box->size.x, 8.0f, 60.0f);  // the fence spans the road
      break;
    case rt::Look::Lane::End:
      lane.end = {lane.end.x, 0, position.z};
      break;
    case rt::Look::Lane::None:
      break;
  }
}

// The animals, soldiers and workers: their model in its pose, and the feedback on them.
void SceneDrawer::DrawFigure(World& world, const rt::SceneObject& o, const rt::Look& look,
                             const Moment& at) {
  using Shape = rt::Look::Shape;
  using P = rt::Look::Pose;
  const double now = at.now;
  Seen& seen = Track(o, now, at.frame);
  const Model* m = models_.Find(look.model);
  if (!m) m = models_.Find(look.shape == Shape::Animal ? "Wolf" : "Archer");
  const float t = look.poseTime;
  Pose pose;
  if (look.shape == Shape::Worker) {
    pose.swing = std::sin(seen.stride * 3.5f) * 30;
  } else if (look.shape == Shape::Animal) {
    if (look.pose == P::Dead) {
      pose.tilt = Quat::AngleAxis(std::min(1.0f, t / 0.4f) * 90, Vec3::Forward());
      pose.sink = std::max(0.0f, t - 0.8f) * 1.5f;
    } else if (look.pose == P::Attack) {
      pose.tilt = Quat::AngleAxis(std::sin(static_cast<float>(now) * 9) * 8, Vec3::Right());
    } else {
      pose.swing = std::sin(seen.stride * 2.2f) * 35;
    }
  } else if (look.pose == P::Dead) {
    pose.tilt = Quat::AngleAxis(-std::min(1.0f, t / 0.4f) * 85, Vec3::Right());
    pose.sink = std::max(0.0f, t - 0.8f);
  } else if (look.pose == P::Shoot) {
    pose.tilt = Quat::AngleAxis(-std::sin(std::min(1.0f, t * 3) * rt::kPi) * 10, Vec3::Right());
  } else {
    pose.swing = std::sin(seen.stride * 3.0f) * 30;
  }
  const size_t firstVertex = vertices_.size();
  world.Model(*m, o.position(), o.rotation(), look.ownScale ? o.localScale.y : 1, pose, &o, 0,
              Feedback(o, look, seen, now));
  if (vertices_.size() > firstVertex) {
    seen.top = seen.left = 1e9f;
    seen.right = -1e9f;
    for (size_t i = firstVertex; i < vertices_.size(); ++i) {
      seen.top = std::min(seen.top, vertices_[i].y);
      seen.left = std::min(seen.left, vertices_[i].x);
      seen.right = std::max(seen.right, vertices_[i].x);
    }
    seen.drawnFrame = at.frame;
  }
}

// A model standing where it is put: a building, a load, the cage, the lock; the tower's reload
// ring over it.
void SceneDrawer::DrawProp(World& world, const rt::SceneObject& o, const rt::Look& look,
                           double now) {
  const Vec3 position = o.position();
  const Model* m = models_.Find(look.model);
  // Bobs a little, so the player sees it can be tapped.
  const Vec3 bob{0, look.bobs ? std::sin(static_cast<float>(now) * 3) * 0.2f : 0, 0};
  if (m)
    world.Model(*m, look.bobs ? position + bob : position, o.rotation(),
                look.ownScale ? o.localScale.y : 1, {}, &o);
  rt::Vec2 c;
  float ppu, depth;
  if (look.ready < 0 || !world.Anchor(position + Vec3{0, 15, 0}, c, ppu, depth)) return;
  // Full when it may shoot again.
  const float ready = look.ready;
  world.ScreenArc(c, 1.3f * ppu, 0.85f * ppu, 1, Color{0.1f, 0.1f, 0.12f, 0.7f}, depth, &o);
  world.ScreenArc(c, 1.2f * ppu, 0.95f * ppu, ready,
                  ready >= 1 ? Color{0.45f, 0.95f, 0.35f, 1} : Color{1, 0.8f, 0.2f, 1},
                  depth - 0.01f, &o);
}

void SceneDrawer::DrawWinged(World& world, const rt::SceneObject& o, const rt::Look& look,
                             double now) {
  const rt::SceneObject* body = o.parent() ? o.parent() : &o;
  const Model* m = models_.Find(look.model);
  if (!m) m = models_.Find("Dragon");
  Pose pose;
  pose.flap = look.pose == rt::Look::Pose::Fly ? std::sin(static_cast<float>(now) * 8) * 35
                                               : 20 + std::sin(static_cast<float>(now) * 1.5f) * 5;
  world.Model(*m, body->position(), body->rotation(), 1, pose, &o);
}

void SceneDrawer::DrawProjectile(World& world, const rt::SceneObject& o, const rt::Look& look,
                                 const Moment& at) {
  const Vec3 position = o.position();
  const Model* m = models_.Find(look.model);
  if (!m) m = models_.Find(look.hostile ? "EnemyShot" : "Bolt");
  world.Model(*m, position, o.rotation(), look.ownScale ? o.localScale.y : 1, {}, &o);
  // A fading trail through the places it was last seen, whatever it is.
  Seen& seen = Track(o, at.now, at.frame);
  if (seen.trailLength == 0 || (seen.trail[0] - position).Magnitude() > 0.05f) {
    for (size_t i = seen.trail.size() - 1; i > 0; --i)
      seen.trail[i] = seen.trail[i - 1];
    seen.trail[0] = position;
    seen.trailLength =
        static_cast<uint8_t>(std::min<size_t>(seen.trail.size(), seen.trailLength + 1u));
  }
  const Color glow = look.glow;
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
void SceneDrawer::DrawSpark(World& world, const rt::SceneObject& o, const rt::Look& look,
                            const Moment& at) {
  const Seen& seen = Track(o, at.now, at.frame);
  rt::Vec2 c;
  float ppu, depth;
  if (!world.Anchor(o.position(), c, ppu, depth)) return;
  const float age = static_cast<float>(at.now - seen.firstTime);
  const bool big = look.big;
  const float grow = rt::Clamp01(age / 0.15f);
  const float radius = (big ? 2.6f : 0.9f) * (0.5f + 0.7f * grow) * ppu;
  const Color c1 = look.glow;
  world.Star(c, radius, big ? 10 : 7, Color{1, 1, 0.95f, 0.95f}, WithAlpha(c1, 0.75f), depth - 0.5f,
             &o);
}

void SceneDrawer::DrawHealthBars(World& world, const Moment& at, DrawList& out) {
  const float h = static_cast<float>(out.height);
  const float px = h / 720;  // the bars' sizes are set for a 1280x720 screen
  const float outline = std::max(1.0f, std::round(px));
  barItems_.clear();
  bosses_.clear();
  auto rect = [&](rt::Rect r, Color c, float depth, const rt::SceneObject* source) {
    const Vertex v[4] = {{r.x, r.y, c},
                         {r.x + r.width, r.y, c},
                         {r.x + r.width, r.y + r.height, c},
                         {r.x, r.y + r.height, c}};
    const auto first = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + 4);
    barItems_.push_back({depth, static_cast<uint32_t>(barItems_.size()), first, 4, source});
  };
  for (const rt::SceneObject* o : bars_) {
    // The bar's fill is the image under it.
    const auto* image = o->GetComponentInChildren<rt::Image>();
    if (!image || !image->enabled()) continue;
    rt::Vec2 c;
    float ppu, depth;
    if (!world.Anchor(o->position(), c, ppu, depth)) continue;
    const rt::SceneObject* unit = o->parent();
    const rt::Look* look = rt::Look::Of(unit);
    const Model* m = look ? models_.Find(look->model) : nullptr;
    const bool enemy = look && look->hostile;
    float wide = 1.6f * (m && enemy ? m->scale : 1) * ppu;
    float bottom = c.y;
    // Clear above the body as drawn this very build, whatever the bar's own height says.
    if (const auto it = seen_.find(unit); unit && it != seen_.end() &&
                                          it->second.object.get() == unit &&
                                          it->second.drawnFrame == at.frame) {
      bottom = std::min(bottom, it->second.top - 3 * px);
      wide = std::min(wide, std::max(it->second.right - it->second.left, 24 * px));
    }
    wide = std::max(wide, 24 * px);
    const float tall = std::max(6 * px, std::min(10 * px, 0.25f * ppu));
    const rt::Rect back{c.x - wide / 2 - outline, bottom - tall - 2 * outline, wide + 2 * outline,
                        tall + 2 * outline};
    const float amount = rt::Clamp01(image->fillAmount);
    rect(back, kBarOutline, depth, o);
    rect({back.x + outline, back.y + outline, wide * amount, tall},
         Tint(HealthColor(amount), image->color), depth - 0.01f, &image->gameObject());
    if (look && !look->title.empty() && look->pose != rt::Look::Pose::Dead && amount > 0)
      bosses_.push_back({o, look->title, amount});
  }
  // Far bars first, so a near one lies over a far one.
  std::sort(barItems_.begin(), barItems_.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
  for (const WorldItem& item : barItems_)
    out.Polygon(&vertices_[item.first], item.count, Layer::World, item.source);
}

// Bosses along the top of the screen, under the wave counter and its preview as the HUD lays
// them out (larger on a small screen): a dark plate with the name and the bar, a few at most.
void SceneDrawer::DrawBossPlates(rt::Engine& engine, DrawList& out) {
  if (bosses_.empty()) return;
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  const float outline = std::max(1.0f, std::round(h / 720));
  const rt::SceneObject* hud = engine.Find("PlayUI");
  const float scale =
      hud ? rt::UiScale(*hud)
          : std::min(w / rt::Canvas::kReferenceWidth, h / rt::Canvas::kReferenceHeight);
  float top = 180 * scale;
  if (hud) {
    top = 0;
    for (const char* name : {"WaveLabel", "WavePreview/Backing"}) {
      const rt::SceneObject* o = engine.Find(name);  // shown ones only
      const auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
      if (!rect) continue;
      const rt::Rect r = rect->ScreenRect();
      top = std::max(top, r.y + r.height + 8 * scale);
    }
  }
  const float plateW = std::min(w * 0.5f, 560 * scale), plateH = 76 * scale;
  constexpr size_t kShownBosses = 3;
  for (size_t i = 0; i < bosses_.size() && i < kShownBosses; ++i) {
    const BossBar& b = bosses_[i];
    const rt::Rect plate{(w - plateW) / 2, top + static_cast<float>(i) * (plateH + 8 * scale),
                         plateW, plateH};
    out.RoundedRect(plate, 10 * scale, kBossPlate, kBossPlate, Layer::World, b.bar);
    const float pad = 12 * scale;
    out.Text({plate.x + pad, plate.y + 4 * scale, plate.width - 2 * pad, 38 * scale}, b.title,
             30 * scale, Color{1, 1, 1, 1}, rt::Text::Align::Center, Layer::World, b.bar);
    const rt::Rect bar{plate.x + pad, plate.y + 48 * scale, plate.width - 2 * pad, 18 * scale};
    out.Rect(bar, kBarOutline, Layer::World, b.bar);
    out.Rect({bar.x + outline, bar.y + outline, (bar.width - 2 * outline) * b.amount,
              bar.height - 2 * outline},
             HealthColor(b.amount), Layer::World, b.bar);
  }
}

// The deaths' bursts that are running, among the shapes.
void SceneDrawer::DrawEffects(World& world, double now) {
  std::erase_if(effects_, [now](const Effect& e) { return now - e.start > 0.5 || now < e.start; });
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
    }
  }
}

float SceneDrawer::Feedback(const rt::SceneObject& o, const rt::Look& look, Seen& seen,
                            double now) {
  // An enemy's death bursts (what it pays, a purchase's ring and a delivery's coins are the
  // battle's own cues: CueDrawer).
  if (look.hostile && !seen.dead && look.pose == rt::Look::Pose::Dead) {
    seen.dead = true;
    if (!seen.fresh)
      effects_.push_back({Effect::Type::Burst, o.position(), now, Color{1, 0.5f, 0.2f, 1}});
  }
  if (look.shape == rt::Look::Shape::Worker) return 0;
  // A hit flashes the unit for a moment.
  const double until = look.hitAt + 0.15;
  return until > now ? 0.75f * static_cast<float>((until - now) / 0.15) : 0;
}

// What the interface pass reads once and every element's drawing needs.
struct SceneDrawer::UiFrame {
  float scale;  // screen pixels per canvas unit
  double now;   // real time: the glows breathe while the game clock stands
  const rt::SceneObject* pressed;
  const rt::SceneObject* hovered;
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

// Under a look that asks to be drawn over the cues.
bool OverCues(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = &o; p; p = p->parent())
    if (const rt::Look* look = rt::Look::Of(p); look && look->overCues) return true;
  return false;
}

bool Listed(const std::vector<const rt::SceneObject*>& v, const rt::SceneObject* o) {
  return std::find(v.begin(), v.end(), o) != v.end();
}

}  // namespace

void SceneDrawer::UiPass(rt::Engine& engine, DrawList& out, const DrawOptions& options) {
  const rt::EventSystem& events = engine.events();
  const std::vector<rt::Graphic*> graphics = events.VisibleGraphics();
  // The controls the purse cannot pay for, and their prices, before any is drawn: a price may
  // be drawn before its control.
  shortControls_.clear();
  shortPrices_.clear();
  for (rt::Graphic* g : graphics) {
    rt::Look* look = rt::Look::Of(&g->gameObject());
    if (!look) continue;
    look->Refresh();
    if (!look->affordable && g->gameObject().GetComponent<rt::Button>()) {
      shortControls_.push_back(&g->gameObject());
      shortPrices_.push_back(look->priceLabel.get());
    }
  }
  // A control with a key badge under something a press would reach first (a panel over the
  // HUD) is out of the player's reach, and its badge dims with it.
  coveredControls_.clear();
  if (options.keyHints)
    for (size_t i = 0; i < graphics.size(); ++i) {
      const rt::SceneObject& o = graphics[i]->gameObject();
      const auto* rect = o.GetComponent<rt::RectTransform>();
      if (!rect || !o.GetComponent<rt::Button>() || HintFor(o.name).empty()) continue;
      const rt::Vec2 middle = rect->ScreenRect().center();
      for (size_t j = i + 1; j < graphics.size(); ++j) {
        const rt::SceneObject& over = graphics[j]->gameObject();
        const auto* overRect = over.GetComponent<rt::RectTransform>();
        if (graphics[j]->raycastTarget && overRect && !Within(&over, &o) &&
            overRect->ScreenRect().Contains(middle)) {
          coveredControls_.push_back(&o);
          break;
        }
      }
    }
  cues_.Prepare(engine);
  const UiFrame ui{std::min(static_cast<float>(out.width) / rt::Canvas::kReferenceWidth,
                            static_cast<float>(out.height) / rt::Canvas::kReferenceHeight),
                   engine.time().realtimeSinceStartup, events.pressedObject(),
                   events.hoveredObject(), options};

  // The texts' ink, with a margin of half a line, for the backdrop's stars to keep clear of:
  // fitted only in a frame that has a backdrop (the menus), not in every battle frame.
  {
    std::vector<rt::Rect> texts;
    const bool starry = std::any_of(graphics.begin(), graphics.end(), [](const rt::Graphic* g) {
      const auto* image = dynamic_cast<const rt::Image*>(g);
      return image && image->sprite == "backdrop";
    });
    if (starry)
      for (rt::Graphic* g : graphics) {
        const auto* text = dynamic_cast<const rt::Text*>(g);
        const auto* rect = g->gameObject().GetComponent<rt::RectTransform>();
        if (!text || !rect || text->text.empty()) continue;
        const rt::Rect r = rect->ScreenRect();
        const float size = text->fontSize * rt::UiScale(g->gameObject());
        const rt::Rect ink =
            InkRect(text->text, r, FitFontSize(text->text, r, size), text->alignment);
        const float m = ink.height * 0.5f;
        texts.push_back({ink.x - m, ink.y - m, ink.width + 2 * m, ink.height + 2 * m});
      }
    KeepBackdropClearOf(std::move(texts));
  }
  backdrops_.clear();
  overCues_.clear();
  for (rt::Graphic* g : graphics) {
    if (cues_.GivesWay(g->gameObject())) continue;  // a window is open over it
    if (OverCues(g->gameObject()))
      overCues_.push_back(g);
    else
      DrawUiGraphic(out, *g, ui);
  }
  DrawGuiLabels(engine, out);
  if (options.muted) {
    // At the HUD's own scale in a battle, where it stands over the buy controls.
    const rt::SceneObject* hud = engine.Find("PlayUI");
    DrawMutedBadge(out, hud ? rt::UiScale(*hud) : ui.scale);
  }
  cues_.Overlay(engine, out, cueView_);
  // What must never be written on by a flying number (a boss's banner) comes last.
  for (rt::Graphic* g : overCues_)
    DrawUiGraphic(out, *g, ui);
}

void SceneDrawer::DrawUiGraphic(DrawList& out, rt::Graphic& graphic, const UiFrame& screen) {
  rt::Graphic* g = &graphic;
  const rt::SceneObject& o = g->gameObject();
  // Each element at its own canvas's scale: a canvas may stand larger on a small screen.
  UiFrame ui = screen;
  ui.scale = rt::UiScale(o);
  const auto* rect = o.GetComponent<rt::RectTransform>();
  if (!rect) return;
  const rt::Rect r = rect->ScreenRect();
  if (auto* text = dynamic_cast<rt::Text*>(g)) {
    DrawUiText(out, *text, r, ui);
  } else if (auto* image = dynamic_cast<rt::Image*>(g)) {
    if (o.GetComponent<rt::PlaceBackdrop>()) {
      // A place's landscape hides what lies under it, and its sky is too bright for a bare
      // text: the texts over it stand on their own backing.
      std::erase_if(backdrops_, [&](rt::Rect b) { return Overlaps(b, r); });
    } else if (image->color.a >= 0.9f && (o.GetComponent<rt::Button>() || !image->sprite.empty())) {
      backdrops_.push_back(r);
    }
    const rt::Look* look = rt::Look::Of(&o);
    if (const auto* button = o.GetComponent<rt::Button>())
      DrawControl(out, *image, *button, r, ui);
    else
      DrawUiImage(out, *image, r, ui.scale);
    if (look && look->portrait && !look->hidden) DrawPortrait(out, models_, *look, r, ui.now, &o);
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

void SceneDrawer::DrawUiText(DrawList& out, const rt::Text& text, rt::Rect r, const UiFrame& ui) {
  const rt::SceneObject& o = text.gameObject();
  if (text.text.empty() || text.color.a <= 0) return;
  const rt::Look* look = rt::Look::Of(&o);
  if (look && look->hidden) return;
  Color c = text.color;
  std::string_view shown = text.text;
  if (const std::string* count = cues_.ShownText(&o)) shown = *count;  // less what is on its way
  if (Listed(shortPrices_, &o)) c = kShortPrice;
  if (look && !look->caption.empty()) shown = look->caption;
  if (look && look->readyTone) c = kReady;
  if (Disabled(o) && (!look || look->fades)) c.a *= 0.66f;  // faded, yet still read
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
  // A text with no panel or control under it stands on a dark backing of its own.
  {
    const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text.alignment);
    const bool onBackdrop = std::any_of(backdrops_.begin(), backdrops_.end(), [&](rt::Rect b) {
      return ink.x >= b.x && ink.y >= b.y && ink.x + ink.width <= b.x + b.width &&
             ink.y + ink.height <= b.y + b.height;
    });
    if (!onBackdrop && ink.width > 0) {
      const float padX = 0.35f * ink.height, padY = 0.18f * ink.height;
      out.RoundedRect({ink.x - padX, ink.y - padY, ink.width + 2 * padX, ink.height + 2 * padY},
                      0.3f * ink.height, kTextBacking, kTextBacking, Layer::Ui, &o);
    }
  }
  out.Text(box, std::string(shown), size, c, text.alignment, Layer::Ui, &o).shadow =
      std::max(1.0f, std::round(2.5f * scale));
  if (look && !look->badge.empty()) {
    const rt::Rect ink = InkRect(shown, box, FitFontSize(shown, box, size), text.alignment);
    const float side = std::min(box.height, ink.height * 1.5f);
    DrawSprite(out, look->badge,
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
  const rt::Look* own = rt::Look::Of(&o);
  // Its key presses nothing while it is disabled or covered: the badge dims with the control.
  const bool reachable =
      button.interactable && !(own && own->done) && !Listed(coveredControls_, &o);
  // Tabs: the chosen one stands out, lit and ringed; the others step back.
  if (own && own->choice != rt::Look::Choice::None) {
    if (own->choice == rt::Look::Choice::Chosen) {
      const float ring = 5 * scale;
      out.RoundedRect({r.x - ring, r.y - ring, r.width + 2 * ring, r.height + 2 * ring + 5 * scale},
                      std::min(r.height * 0.3f, 22 * scale) + ring, kChosen, kChosen, Layer::Ui,
                      &o);
    } else {
      tint = Tint(tint, Color{0.72f, 0.68f, 0.66f, 1});
    }
  }
  if (own && own->glowsWhenReady) {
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
  } else if (own && own->done) {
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
      DrawKeyBadge(out, r, hint, scale, &o, !reachable);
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

// The developer aids' labels, each in the style it asks for.
void SceneDrawer::DrawGuiLabels(rt::Engine& engine, DrawList& out) {
  for (const rt::Gui::Label& label : engine.gui().labels())
    out.Text(label.rect, label.text, label.fontSize, label.color, rt::Text::Align::Left,
             Layer::Gui);
}

// Bottom left, just over the row of buy controls (140 tall, 30 from the bottom): clear of every
// caption of the HUD and of the lane's end on the right.
void SceneDrawer::DrawMutedBadge(DrawList& out, float scale) {
  const rt::Rect badge{30 * scale, static_cast<float>(out.height) - 230 * scale, 230 * scale,
                       44 * scale};
  out.RoundedRect(badge, 10 * scale, Color{0, 0, 0, 0.55f}, Color{0, 0, 0, 0.55f}, Layer::Gui);
  out.Text(badge, "Sound off (M)", 26 * scale, Color{1, 1, 1, 0.9f}, rt::Text::Align::Center,
           Layer::Gui);
}

}  // namespace fe
