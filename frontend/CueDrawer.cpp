#include "frontend/CueDrawer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "platform/Look.h"
#include "platform/UI.h"

namespace fe {
namespace {

using rt::Color;
using rt::Cue;
using rt::Vec2;
using rt::Vec3;

// A text in passing: on a dark backing, so it reads over grass, sky and panels alike.
void PassingText(DrawList& out, Vec2 centre, const std::string& text, float size, Color color,
                 float alpha) {
  const rt::Rect box{centre.x - 3 * size, centre.y - size * 0.75f, 6 * size, size * 1.5f};
  const rt::Rect ink = InkRect(text, box, size, rt::Text::Align::Center);
  const float pad = size * 0.22f;
  const rt::Rect back{ink.x - pad, ink.y - pad * 0.6f, ink.width + 2 * pad,
                      ink.height + 1.2f * pad};
  const Color dark = WithAlpha(Color{0.05f, 0.05f, 0.08f, 1}, 0.72f * alpha);
  out.RoundedRect(back, back.height / 2, dark, dark, Layer::Ui);
  out.Text(box, text, size, WithAlpha(color, alpha), rt::Text::Align::Center, Layer::Ui).shadow =
      std::max(1.0f, std::round(size / 16));
}

// "+25" (built in two steps: g++ 12 warns falsely of the one-line form).
std::string Plus(int amount) {
  std::string text(1, '+');
  text += std::to_string(amount);
  return text;
}

bool Within(const rt::SceneObject* o, const rt::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Moves whatever of `root` (and of its children) is drawn already by `dx` pixels.
void Shift(DrawList& out, const rt::SceneObject* root, float dx) {
  for (Command& c : out.commands) {
    if (!Within(c.source, root)) continue;
    if (c.kind == CommandKind::Polygon) {
      for (uint32_t i = c.first; i < c.first + c.count && i < out.vertices.size(); ++i)
        out.vertices[i].x += dx;
    } else {
      c.rect.x += dx;
    }
  }
}

float Smooth(float t) {
  t = rt::Clamp01(t);
  return t * t * (3 - 2 * t);
}

const rt::RectTransform* RectOf(const rt::SceneObject* o) {
  return o && o->activeInHierarchy() ? o->GetComponent<rt::RectTransform>() : nullptr;
}

// Where a payout's number lands: on its counter's icon, its right end short of the count's digits
// (a number landing on them would hide the count it changes); with no icon, just before them.
Vec2 Landing(const Cue& cue, const rt::RectTransform& counter, const std::string& text, float size,
             float scale) {
  const rt::Rect r = counter.ScreenRect();
  float digits = r.x;
  if (const auto* label = counter.gameObject().GetComponent<rt::Text>();
      label && !label->text.empty()) {
    const float labelSize = label->fontSize * scale;
    digits = InkRect(label->text, r, FitFontSize(label->text, r, labelSize), label->alignment).x;
  }
  Vec2 at{r.x - r.height * 0.5f, r.y + r.height / 2};
  if (const rt::RectTransform* icon = RectOf(cue.landing.get())) at = icon->ScreenRect().center();
  // The number as it lands: its ink and its backing's pad (PassingText).
  const rt::Rect box{at.x - 3 * size, at.y - size * 0.75f, 6 * size, size * 1.5f};
  const float half = InkRect(text, box, size, rt::Text::Align::Center).width / 2 + size * 0.22f;
  at.x = std::min(at.x, digits - 3 * scale - half);
  return at;
}

}  // namespace

bool InFlight(const Cue& cue, const rt::CueBoard& board, double now) {
  if (cue.kind != Cue::Kind::Energy && cue.kind != Cue::Kind::Coins) return false;
  if (cue.id <= board.settled()) return false;
  const double age = now - cue.gameTime;
  return age >= 0 && age < board.style.flySeconds;
}

Vec2 EdgePoint(Vec2 towards, float width, float height, float inset) {
  const Vec2 c{width / 2, height / 2};
  const Vec2 d{towards.x - c.x, towards.y - c.y};
  const float halfW = std::max(1.0f, width / 2 - inset), halfH = std::max(1.0f, height / 2 - inset);
  float t = 1e9f;
  if (std::abs(d.x) > 1e-6f) t = std::min(t, halfW / std::abs(d.x));
  if (std::abs(d.y) > 1e-6f) t = std::min(t, halfH / std::abs(d.y));
  if (t >= 1e9f) return {c.x, c.y + halfH};
  return {c.x + d.x * t, c.y + d.y * t};
}

void CueDrawer::Gather(const rt::CueBoard& board) {
  if (board_.get() != &board) {
    board_ = &board;
    seen_ = 0;
    warned_.clear();
  }
  for (const Cue& cue : board.cues())
    if (cue.id > seen_ && cue.kind == Cue::Kind::Warning && cue.subject)
      warned_.push_back(cue.subject);
  seen_ = board.lastId();
  // An animal the battle warned of stays a threat while it lives.
  std::erase_if(warned_, [](const rt::Ref<rt::SceneObject>& r) {
    const rt::SceneObject* o = r.get();
    if (!o || !o->activeInHierarchy() || o->removalMarked()) return true;
    const rt::Look* look = rt::Look::Of(o);
    return look && look->pose == rt::Look::Pose::Dead;
  });
}

void CueDrawer::OnField(rt::Engine& engine, World& world) {
  const rt::CueBoard* board = engine.FindObjectOfType<rt::CueBoard>();
  if (!board) return;
  const rt::CueStyle& style = board->style;
  const double now = engine.time().time;
  for (const Cue& cue : board->cues()) {
    if (cue.kind != Cue::Kind::Bought) continue;
    const float age = static_cast<float>(now - cue.gameTime);
    if (age < 0 || age > style.ringSeconds) continue;
    const float t = age / style.ringSeconds;
    const rt::SceneObject* bought = cue.subject.get();
    const Vec3 at = bought && bought->activeInHierarchy() ? bought->position() : cue.at;
    const float outer = style.ringRadius * (0.3f + 0.7f * Smooth(t));
    const float inner = outer - style.ringRadius * 0.14f;
    constexpr int kSegments = 24;
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = 2 * rt::kPi * static_cast<float>(i) / kSegments;
      const float a1 = 2 * rt::kPi * static_cast<float>(i + 1) / kSegments;
      const Vec3 p[4] = {at + Vec3{std::cos(a0) * inner, 0.08f, std::sin(a0) * inner},
                         at + Vec3{std::cos(a0) * outer, 0.08f, std::sin(a0) * outer},
                         at + Vec3{std::cos(a1) * outer, 0.08f, std::sin(a1) * outer},
                         at + Vec3{std::cos(a1) * inner, 0.08f, std::sin(a1) * inner}};
      // Over whatever stands between it and the camera (the house, at first): it marks
      // where the new one is.
      world.Flat(p, 4, WithAlpha(kRingColor, 0.95f * (1 - t * t)), nullptr, 1e4f);
    }
  }
}

void CueDrawer::Prepare(rt::Engine& engine) {
  current_ = engine.FindObjectOfType<rt::CueBoard>();
  shown_.clear();
  covered_ = false;
  if (!current_) {
    warned_.clear();
    return;
  }
  const rt::CueBoard& board = *current_;
  Gather(board);
  covered_ = board.Covered();
  // What is still on its way to each counter: the count shows without it until it lands. What
  // is spent shows at once (the count itself falls).
  const double now = engine.time().time;
  std::vector<std::pair<const rt::SceneObject*, long long>> owed;
  for (const Cue& cue : board.cues()) {
    const rt::SceneObject* counter = cue.counter.get();
    if (!counter || !InFlight(cue, board, now)) continue;
    auto it =
        std::find_if(owed.begin(), owed.end(), [&](const auto& o) { return o.first == counter; });
    if (it == owed.end()) it = owed.insert(owed.end(), {counter, 0});
    it->second += cue.amount;
  }
  for (const auto& [counter, amount] : owed) {
    const auto* label = counter->GetComponent<rt::Text>();
    if (!label) continue;
    const std::string& text = label->text;
    long long count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size()) continue;  // not a plain count
    shown_.emplace_back(counter, std::to_string(count - amount));
  }
}

const std::string* CueDrawer::ShownText(const rt::SceneObject* label) const {
  for (const auto& [counter, text] : shown_)
    if (counter == label) return &text;
  return nullptr;
}

bool CueDrawer::GivesWay(const rt::SceneObject& o) const {
  if (!covered_ || !current_) return false;
  for (const rt::SceneObject* p = &o; p; p = p->parent())
    if (const rt::Look* look = rt::Look::Of(p); look && look->givesWay) return current_->Covered(p);
  return false;
}

void CueDrawer::Overlay(rt::Engine& engine, DrawList& out, const View& view) {
  const rt::CueBoard* board = current_;
  if (!board) return;
  const size_t from = out.commands.size();
  const float scale = std::min(static_cast<float>(out.width) / rt::Canvas::kReferenceWidth,
                               static_cast<float>(out.height) / rt::Canvas::kReferenceHeight);
  Warnings(engine, out, view, board->style, scale);
  Flights(*board, out, view, engine.time().time, engine.timeScale() <= 0, scale);
  Controls(*board, out, engine.time().realtimeSinceStartup, scale);
  Beneath(out, from, *board);
}

void CueDrawer::Beneath(DrawList& out, size_t from, const rt::CueBoard& board) {
  if (from >= out.commands.size()) return;
  std::vector<const rt::SceneObject*> open;
  for (const rt::Ref<rt::SceneObject>& ref : board.panels)
    if (const rt::SceneObject* p = ref.get(); p && p->activeInHierarchy()) open.push_back(p);
  if (open.empty()) return;
  for (size_t i = 0; i < from; ++i) {
    const Command& c = out.commands[i];
    if (!c.source || (c.layer != Layer::Ui && c.layer != Layer::Gui)) continue;
    if (std::none_of(open.begin(), open.end(),
                     [&](const rt::SceneObject* p) { return Within(c.source, p); }))
      continue;
    std::rotate(out.commands.begin() + static_cast<std::ptrdiff_t>(i),
                out.commands.begin() + static_cast<std::ptrdiff_t>(from), out.commands.end());
    return;
  }
}

void CueDrawer::Warnings(rt::Engine& engine, DrawList& out, const View& view,
                         const rt::CueStyle& style, float scale) {
  // A stopped clock means a panel over the battle: it is what the player reads then.
  if (warned_.empty() || engine.timeScale() <= 0) return;
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  const float phase = static_cast<float>(engine.time().realtimeSinceStartup) / style.warningPulse;
  const float pulse = 0.5f + 0.5f * std::sin(2 * rt::kPi * phase);
  const Color solid = WithAlpha(kWarningRed, 0.75f + 0.25f * pulse),
              clear = WithAlpha(kWarningRed, 0);
  const float e = style.edgeWidth * scale * (0.85f + 0.3f * pulse);
  // Each edge: a solid strip along the screen's border, then a glow fading inwards; one side's
  // corners go from the border inwards, the others are the same turned round the screen.
  auto edge = [&](Vec2 a, Vec2 b, Vec2 in) {
    const float core = e * 0.3f;
    const Vertex strip[4] = {{a.x, a.y, solid},
                             {b.x, b.y, solid},
                             {b.x + in.x * core, b.y + in.y * core, solid},
                             {a.x + in.x * core, a.y + in.y * core, solid}};
    const Vertex glow[4] = {{a.x + in.x * core, a.y + in.y * core, solid},
                            {b.x + in.x * core, b.y + in.y * core, solid},
                            {b.x + in.x * e, b.y + in.y * e, clear},
                            {a.x + in.x * e, a.y + in.y * e, clear}};
    out.Polygon(strip, 4, Layer::Ui);
    out.Polygon(glow, 4, Layer::Ui);
  };
  edge({0, 0}, {w, 0}, {0, 1});
  edge({w, 0}, {w, h}, {-1, 0});
  edge({w, h}, {0, h}, {0, -1});
  edge({0, h}, {0, 0}, {1, 0});

  // An arrow at the edge for every such animal out of view, pointing at it, clear of the
  // controls along the edge (it moves in along its own line until it is).
  const float size = style.arrowSize * scale;
  controls_.clear();
  for (const rt::Graphic* g : engine.events().VisibleGraphics())
    if (g->gameObject().GetComponent<rt::Button>())
      if (const auto* rect = g->gameObject().GetComponent<rt::RectTransform>())
        controls_.push_back(rect->ScreenRect());
  auto covers = [&](Vec2 tip, Vec2 dir) {
    const Vec2 mid{tip.x - dir.x * size * 0.55f, tip.y - dir.y * size * 0.55f};
    const rt::Rect box{mid.x - size * 0.6f, mid.y - size * 0.6f, size * 1.2f, size * 1.2f};
    return std::any_of(controls_.begin(), controls_.end(), [&](const rt::Rect& r) {
      return box.x < r.x + r.width && r.x < box.x + box.width && box.y < r.y + r.height &&
             r.y < box.y + box.height;
    });
  };
  for (const rt::Ref<rt::SceneObject>& r : warned_) {
    const rt::SceneObject* animal = r.get();
    const Vec3 v = view.ToView(animal->position() + Vec3{0, 2, 0});
    if (v.z > view.nearPlane) {
      const Vertex p = view.Project(v, {});
      if (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) continue;  // in view: no arrow
    }
    Vec2 dir{v.x, -v.y};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (len < 1e-4f) continue;
    dir = {dir.x / len, dir.y / len};
    Vec2 tip = EdgePoint({w / 2 + dir.x * 1e4f, h / 2 + dir.y * 1e4f}, w, h, e + 4 * scale);
    for (int step = 0; step < 16 && covers(tip, dir); ++step)
      tip = {tip.x - dir.x * size / 3, tip.y - dir.y * size / 3};
    const Vec2 side{-dir.y, dir.x};
    // A head and a shaft behind it, the dark one a little larger under the red.
    auto arrow = [&](float grow, Color c) {
      const float head = size * 0.6f + grow * 2, half = size * 0.45f + grow;
      const float shaft = size * 0.5f + grow, thick = size * 0.17f + grow;
      const Vec2 t{tip.x + dir.x * grow, tip.y + dir.y * grow};
      const Vec2 base{t.x - dir.x * head, t.y - dir.y * head};
      const Vertex corners[3] = {{t.x, t.y, c},
                                 {base.x + side.x * half, base.y + side.y * half, c},
                                 {base.x - side.x * half, base.y - side.y * half, c}};
      const Vec2 a{base.x + dir.x * grow, base.y + dir.y * grow};
      const Vec2 b{base.x - dir.x * shaft, base.y - dir.y * shaft};
      const Vertex stem[4] = {{a.x + side.x * thick, a.y + side.y * thick, c},
                              {b.x + side.x * thick, b.y + side.y * thick, c},
                              {b.x - side.x * thick, b.y - side.y * thick, c},
                              {a.x - side.x * thick, a.y - side.y * thick, c}};
      out.Polygon(stem, 4, Layer::Ui, animal);
      out.Polygon(corners, 3, Layer::Ui, animal);
    };
    arrow(5 * scale, Color{0.05f, 0.01f, 0.01f, 1});
    arrow(0, Mix(kWarningRed, Color{1, 0.75f, 0.7f, 1}, pulse * 0.4f));
  }
}

void CueDrawer::Flights(const rt::CueBoard& board, DrawList& out, const View& view, double now,
                        bool stopped, float scale) {
  const rt::CueStyle& style = board.style;
  const float w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  // How strongly each counter swells now: the strongest of the payouts landing on it.
  std::unordered_map<const rt::SceneObject*, std::pair<float, Color>> swell;
  for (const Cue& cue : board.cues()) {
    if (cue.kind != Cue::Kind::Energy && cue.kind != Cue::Kind::Coins) continue;
    const float age = static_cast<float>(now - cue.gameTime);
    if (age < 0 || age > style.flySeconds + style.counterPulse) continue;
    const Color color = cue.kind == Cue::Kind::Energy ? kEnergyColor : kCoinColor;
    const rt::SceneObject* counter = cue.counter.get();
    const rt::RectTransform* rect = RectOf(counter);
    if (!rect) continue;
    if (age >= style.flySeconds) {
      const float k = std::sin(rt::kPi * (age - style.flySeconds) / style.counterPulse);
      auto& [strength, c] = swell[counter];
      if (k > strength) strength = k, c = color;
      continue;
    }
    // A stopped clock means a window over the battle: the numbers wait beneath it, unseen.
    if (stopped) continue;
    const std::string text = Plus(cue.amount);
    const float endSize = style.flyFontSize * scale * 0.7f;
    const Vec2 target = Landing(cue, *rect, text, endSize, scale);
    const Vec3 v = view.ToView(cue.at + Vec3{0, 3, 0});
    const Vertex start = v.z > view.nearPlane ? view.Project(v, {}) : Vertex{w / 2, h, {}};
    const float t = age / style.flySeconds;
    // Up off the field and across to the counter's side first, then faster and faster up into
    // its icon, so it never crosses the count's digits.
    const float across = 1 - (1 - t) * (1 - t) * (1 - t), up = t * t;
    const Vec2 at{start.x + (target.x - start.x) * across,
                  start.y + (target.y - start.y) * up - std::sin(rt::kPi * t) * h * 0.06f};
    const float size = style.flyFontSize * scale * (1 - 0.3f * t);
    PassingText(out, at, text, size, color, std::min(1.0f, 6 * t + 0.3f));
  }
  for (const auto& [counter, s] : swell) {
    const auto [k, color] = s;
    for (Command& c : out.commands) {
      if (c.source != counter || c.kind != CommandKind::Text) continue;
      const float grow = 1 + 0.3f * k;
      c.fontSize *= grow;
      c.rect = {c.rect.x, c.rect.y + c.rect.height * (1 - grow) / 2, c.rect.width * grow,
                c.rect.height * grow};
      c.color = Mix(c.color, color, k);
    }
  }
}

void CueDrawer::Controls(const rt::CueBoard& board, DrawList& out, double realNow, float scale) {
  const rt::CueStyle& style = board.style;
  risen_.clear();
  shaken_.clear();
  auto once = [](std::vector<const rt::SceneObject*>& done, const rt::SceneObject* o) {
    if (std::find(done.begin(), done.end(), o) != done.end()) return false;
    done.push_back(o);
    return true;
  };
  // The newest first: a control shows only its latest rise and its latest shake.
  for (auto it = board.cues().rbegin(); it != board.cues().rend(); ++it) {
    const Cue& cue = *it;
    if (cue.kind != Cue::Kind::PriceRise && cue.kind != Cue::Kind::Refused) continue;
    const float age = static_cast<float>(realNow - cue.realTime);
    if (age < 0) continue;
    const rt::SceneObject* control = cue.subject.get();
    const rt::RectTransform* rect = RectOf(control);
    if (cue.kind == Cue::Kind::PriceRise) {
      if (!rect || age > style.riseSeconds || !once(risen_, control)) continue;
      const rt::Rect r = rect->ScreenRect();
      const float t = age / style.riseSeconds;
      const Vec2 at{r.x + r.width / 2, r.y - r.height * (0.15f + 0.5f * Smooth(t))};
      PassingText(out, at, Plus(cue.amount), 40 * scale, kCoinColor,
                  t < 0.7f ? 1 : 1 - (t - 0.7f) / 0.3f);
      continue;
    }
    if (age > style.shakeSeconds) continue;
    const float t = age / style.shakeSeconds;
    const float dx = style.shakeAmplitude * scale * std::sin(2 * rt::kPi * 7 * t) * (1 - t);
    // The price (or, with none shown, the control) shakes, dying away.
    if (rect && once(shaken_, control)) {
      const rt::Look* look = rt::Look::Of(control);
      Shift(out, look && look->priceLabel ? look->priceLabel.get() : control, dx);
    }
    // And the line of the panel the press opened that says why, which may hide the control.
    const rt::SceneObject* told = cue.told.get();
    if (told && told->activeInHierarchy() && once(shaken_, told)) Shift(out, told, dx);
  }
}

}  // namespace fe
