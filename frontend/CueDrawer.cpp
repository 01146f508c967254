#include "frontend/CueDrawer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <queue>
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

bool Overlap(const rt::Rect& a, const rt::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

rt::Rect Grown(rt::Rect r, float by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// A passing text's backing about its centre, for each pixel of its size (as PassingText draws it).
rt::Rect UnitBacking(const std::string& text, float size) {
  const rt::Rect box{-3 * size, -0.75f * size, 6 * size, 1.5f * size};
  const rt::Rect ink = InkRect(text, box, size, rt::Text::Align::Center);
  const float pad = size * 0.22f;
  return {(ink.x - pad) / size, (ink.y - pad * 0.6f) / size, (ink.width + 2 * pad) / size,
          (ink.height + 1.2f * pad) / size};
}

std::vector<const rt::SceneObject*> OpenPanels(const rt::CueBoard& board) {
  std::vector<const rt::SceneObject*> open;
  for (const rt::Ref<rt::SceneObject>& ref : board.panels)
    if (const rt::SceneObject* p = ref.get(); p && p->activeInHierarchy()) open.push_back(p);
  return open;
}

// Where a payout's number lands: on its counter's icon, its right end short of the count's digits
// (a number landing on them would hide the count it changes); with no icon, just before them.
Vec2 Landing(const Cue& cue, const rt::RectTransform& counter, const std::string& text, float size,
             float margin) {
  const rt::Rect r = counter.ScreenRect();
  float digits = r.x;
  if (const auto* label = counter.gameObject().GetComponent<rt::Text>();
      label && !label->text.empty()) {
    const float labelSize = label->fontSize * rt::UiScale(counter.gameObject());
    digits = InkRect(label->text, r, FitFontSize(label->text, r, labelSize), label->alignment).x;
  }
  Vec2 at{r.x - r.height * 0.5f, r.y + r.height / 2};
  if (const rt::RectTransform* icon = RectOf(cue.landing.get())) at = icon->ScreenRect().center();
  // The number as it lands: its ink and its backing's pad (PassingText).
  const rt::Rect box{at.x - 3 * size, at.y - size * 0.75f, 6 * size, size * 1.5f};
  const float half = InkRect(text, box, size, rt::Text::Align::Center).width / 2 + size * 0.22f;
  at.x = std::min(at.x, digits - margin - half);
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
    flights_.clear();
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
  TakeInHud(engine, *board, out, from);
  Warnings(engine, out, view, board->style, scale);
  Flights(*board, out, view, engine.time().time, engine.timeScale() <= 0, scale);
  Controls(*board, out, engine.time().realtimeSinceStartup, scale);
  Beneath(out, from, *board);
}

void CueDrawer::Beneath(DrawList& out, size_t from, const rt::CueBoard& board) {
  if (from >= out.commands.size()) return;
  const std::vector<const rt::SceneObject*> open = OpenPanels(board);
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

void CueDrawer::TakeInHud(rt::Engine& engine, const rt::CueBoard& board, const DrawList& out,
                          size_t drawn) {
  hud_.texts.clear();
  hud_.controls.clear();
  hud_.plates.clear();
  hud_.width = static_cast<float>(out.width);
  hud_.height = static_cast<float>(out.height);
  const std::vector<const rt::SceneObject*> open = OpenPanels(board);
  // What lies under an open window is beneath what passes anyway; a backdrop over most of the
  // screen is no plate to keep clear of.
  auto skip = [&](rt::Rect r, const rt::SceneObject* o) {
    return r.width <= 0 || r.height <= 0 || r.width * r.height > 0.25f * hud_.width * hud_.height ||
           std::any_of(open.begin(), open.end(),
                       [&](const rt::SceneObject* p) { return Within(o, p); });
  };
  for (const rt::Graphic* g : engine.events().VisibleGraphics()) {
    const rt::SceneObject& o = g->gameObject();
    const auto* rect = o.GetComponent<rt::RectTransform>();
    if (!rect || !o.GetComponent<rt::Button>()) continue;
    if (const rt::Rect r = rect->ScreenRect(); !skip(r, &o)) hud_.controls.emplace_back(r, &o);
  }
  // The counters a payout lands on swell: their digits, as large as they grow.
  std::vector<const rt::SceneObject*> counters;
  for (const Cue& cue : board.cues())
    if (const rt::SceneObject* c = cue.counter.get())
      if (std::find(counters.begin(), counters.end(), c) == counters.end()) counters.push_back(c);
  for (size_t i = 0; i < drawn && i < out.commands.size(); ++i) {
    const Command& c = out.commands[i];
    if (!c.source || (c.layer != Layer::Ui && c.layer != Layer::Gui)) continue;
    if (c.kind != CommandKind::Picture && c.color.a < 0.05f) continue;
    rt::Rect r = c.rect;
    if (c.kind == CommandKind::Text) {
      if (c.text.empty()) continue;
      r = InkRect(c.text, c.rect, FitFontSize(c.text, c.rect, c.fontSize), c.align);
      if (std::find(counters.begin(), counters.end(), c.source) != counters.end())
        r = {r.x, r.y - r.height * 0.15f, r.width * 1.3f, r.height * 1.3f};
    } else if (c.kind == CommandKind::Polygon) {
      if (c.count == 0 || c.first + c.count > out.vertices.size()) continue;
      float x0 = out.vertices[c.first].x, x1 = x0, y0 = out.vertices[c.first].y, y1 = y0;
      for (uint32_t k = c.first; k < c.first + c.count; ++k) {
        x0 = std::min(x0, out.vertices[k].x), x1 = std::max(x1, out.vertices[k].x);
        y0 = std::min(y0, out.vertices[k].y), y1 = std::max(y1, out.vertices[k].y);
      }
      r = {x0, y0, x1 - x0, y1 - y0};
    }
    if (skip(r, c.source)) continue;
    (c.kind == CommandKind::Text ? hud_.texts : hud_.plates).emplace_back(r, c.source);
  }
}

float CueDrawer::Passing::Size(Vec2 at) const {
  // Its landing size close to its goal, so it comes in between what stands round it there.
  const float near = 2.5f * endSize;
  const float d = std::hypot(at.x - goal.x, at.y - goal.y);
  return endSize + (startSize - endSize) * Smooth((d - near) / std::max(1.0f, reach));
}

rt::Rect CueDrawer::Passing::Box(Vec2 at) const {
  const float s = Size(at);
  return {at.x + unit.x * s, at.y + unit.y * s, unit.width * s, unit.height * s};
}

std::vector<Vec2> CueDrawer::Route(Vec2 start, const Passing& passing, const Hud& hud, float cell,
                                   const std::vector<const rt::SceneObject*>& own) {
  const Vec2 goal = passing.goal;
  cell = std::max(2.0f, cell);
  const int cols = std::max(1, static_cast<int>(std::ceil(hud.width / cell)));
  const int rows = std::max(1, static_cast<int>(std::ceil(hud.height / cell)));
  const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  auto centre = [&](size_t i) {
    return Vec2{(static_cast<float>(i % cols) + 0.5f) * cell,
                (static_cast<float>(i / cols) + 0.5f) * cell};
  };
  auto at = [&](Vec2 p) {
    const int cx = std::clamp(static_cast<int>(p.x / cell), 0, cols - 1);
    const int cy = std::clamp(static_cast<int>(p.y / cell), 0, rows - 1);
    return static_cast<size_t>(cy) * static_cast<size_t>(cols) + static_cast<size_t>(cx);
  };
  // Each cell's worst: 0 open ground, 1 a plate or the screen's edge, 2 a control, 3 its text cut
  // by the screen's edge, 4 a text. A control or a text counts half a cell larger, so nothing
  // between two cells' centres reaches it.
  std::vector<uint8_t> worst(n, 0);
  const float biggest = std::max(passing.startSize, passing.endSize);
  const rt::Rect& u = passing.unit;
  const float left = std::max(0.0f, u.x + u.width) * biggest,
              right = std::max(0.0f, -u.x) * biggest;
  const float up = std::max(0.0f, u.y + u.height) * biggest, down = std::max(0.0f, -u.y) * biggest;
  auto mark = [&](rt::Rect r, uint8_t kind) {
    const int x0 = std::max(0, static_cast<int>(std::floor((r.x - left) / cell)));
    const int x1 = std::min(cols - 1, static_cast<int>(std::floor((r.x + r.width + right) / cell)));
    const int y0 = std::max(0, static_cast<int>(std::floor((r.y - up) / cell)));
    const int y1 = std::min(rows - 1, static_cast<int>(std::floor((r.y + r.height + down) / cell)));
    for (int cy = y0; cy <= y1; ++cy)
      for (int cx = x0; cx <= x1; ++cx) {
        const size_t i =
            static_cast<size_t>(cy) * static_cast<size_t>(cols) + static_cast<size_t>(cx);
        if (worst[i] < kind && Overlap(passing.Box(centre(i)), r)) worst[i] = kind;
      }
  };
  for (const auto& [r, o] : hud.texts)
    mark(Grown(r, cell * 0.5f + 1), 4);
  for (const auto& [r, o] : hud.controls)
    mark(Grown(r, cell * 0.5f + 1), 2);
  for (const auto& [r, o] : hud.plates)
    if (std::none_of(own.begin(), own.end(),
                     [o = o](const rt::SceneObject* w) { return Within(o, w); }))
      mark(r, 1);
  // Over the screen's edge by its backing's pad at most; further, its own text would be cut.
  for (size_t i = 0; i < n; ++i) {
    const rt::Rect b = passing.Box(centre(i));
    const float over =
        std::max({-b.x, -b.y, b.x + b.width - hud.width, b.y + b.height - hud.height});
    const uint8_t kind = over > 0.22f * passing.Size(centre(i)) ? 3 : over > 0 ? 1 : 0;
    worst[i] = std::max(worst[i], kind);
  }
  // The cheapest way over the grid: a plate costs a few cells of open ground, a control many, a
  // text more than any way round.
  constexpr float kCost[5] = {1, 4, 24, 60, 400};
  const size_t from = at(start), to = at(goal);
  std::vector<float> best(n, std::numeric_limits<float>::infinity());
  std::vector<size_t> previous(n, n);
  using Entry = std::pair<float, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  auto guess = [&](size_t i) {
    const Vec2 c = centre(i), g = centre(to);
    return std::hypot(c.x - g.x, c.y - g.y);
  };
  best[from] = 0;
  open.push({guess(from), from});
  while (!open.empty()) {
    const auto [f, i] = open.top();
    open.pop();
    if (i == to) break;
    if (f - guess(i) > best[i] + 1e-3f) continue;  // an older, dearer entry
    const int cx = static_cast<int>(i % cols), cy = static_cast<int>(i / cols);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = cx + dx, ny = cy + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
        const size_t j =
            static_cast<size_t>(ny) * static_cast<size_t>(cols) + static_cast<size_t>(nx);
        const float step =
            (dx != 0 && dy != 0 ? 1.4142f : 1.0f) * cell * (kCost[worst[i]] + kCost[worst[j]]) / 2;
        if (best[i] + step < best[j]) {
          best[j] = best[i] + step;
          previous[j] = i;
          open.push({best[j] + guess(j), j});
        }
      }
  }
  std::vector<size_t> cells;
  for (size_t i = to; i != n; i = previous[i]) {
    cells.push_back(i);
    if (i == from) break;
  }
  std::reverse(cells.begin(), cells.end());
  if (cells.empty() || cells.front() != from) return {start, goal};
  // Straight on between the cells wherever that passes nothing worse than the cells passed.
  auto clear = [&](Vec2 a, Vec2 b, uint8_t allowed) {
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / (cell * 0.25f))));
    for (int k = 0; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      if (worst[at({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t})] > allowed) return false;
    }
    return true;
  };
  std::vector<Vec2> points(cells.size());
  for (size_t k = 0; k < cells.size(); ++k)
    points[k] = centre(cells[k]);
  points.front() = start;
  points.back() = goal;
  std::vector<Vec2> way{start};
  for (size_t i = 0; i + 1 < points.size();) {
    size_t next = i + 1;
    uint8_t allowed = std::max(worst[cells[i]], worst[cells[i + 1]]);
    // Out from under a control cell by cell; else as far on as the way stays as open.
    if (allowed < 2)
      for (size_t j = i + 2; j < points.size(); ++j) {
        allowed = std::max(allowed, worst[cells[j]]);
        if (allowed >= 2) break;
        if (clear(points[i], points[j], allowed)) next = j;
      }
    way.push_back(points[next]);
    i = next;
  }
  return way;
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
    Passing passing;
    passing.startSize = style.flyFontSize * scale;
    passing.endSize = passing.startSize * 0.7f;
    passing.unit = UnitBacking(text, passing.startSize);
    passing.reach = 0.2f * h;
    const float cell = std::max(4.0f, std::round(12 * scale));
    passing.goal = Landing(cue, *rect, text, passing.endSize, 3 * scale);
    // Its way is found as it sets off, round the controls and the texts as they stand then.
    auto flight = std::find_if(flights_.begin(), flights_.end(), [&](const Flight& f) {
      return f.id == cue.id && f.width == out.width && f.height == out.height;
    });
    if (flight == flights_.end()) {
      const Vec3 v = view.ToView(cue.at + Vec3{0, 3, 0});
      const Vertex start = v.z > view.nearPlane ? view.Project(v, {}) : Vertex{w / 2, h, {}};
      Flight f{cue.id,
               out.width,
               out.height,
               Route({start.x, start.y}, passing, hud_, cell, {counter, cue.landing.get()}),
               {}};
      float length = 0;
      for (size_t k = 0; k < f.points.size(); ++k) {
        if (k > 0)
          length +=
              std::hypot(f.points[k].x - f.points[k - 1].x, f.points[k].y - f.points[k - 1].y);
        f.along.push_back(length);
      }
      flight = flights_.insert(flights_.end(), std::move(f));
    }
    // Off the field gently, then on at one speed into its icon (what it passes beneath near its
    // end, it passes quickly), there a moment before its count rises.
    const float t = age / style.flySeconds;
    constexpr float kGentle = 0.2f, kThere = 0.95f;
    const float run = t < kGentle ? t * t / (2 * kGentle) : t - kGentle / 2;
    const float reached = std::min(1.0f, run / (kThere - kGentle / 2)) * flight->along.back();
    size_t k = 1;
    while (k + 1 < flight->points.size() && flight->along[k] < reached)
      ++k;
    Vec2 at = flight->points.back();
    if (flight->points.size() > 1) {
      const Vec2 a = flight->points[k - 1], b = flight->points[k];
      const float span = flight->along[k] - flight->along[k - 1];
      const float u = span > 0 ? rt::Clamp01((reached - flight->along[k - 1]) / span) : 1;
      at = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
    }
    const size_t drawn = out.commands.size();
    PassingText(out, at, text, passing.Size(at), color, std::min(1.0f, 6 * t + 0.3f));
    // Where its only way in passes a control, it passes beneath it.
    size_t under = drawn;
    const rt::Rect box = passing.Box(at);
    for (const auto& [r, control] : hud_.controls) {
      if (!Overlap(box, r)) continue;
      for (size_t i = 0; i < under; ++i)
        if (Within(out.commands[i].source, control)) {
          under = i;
          break;
        }
    }
    if (under < drawn)
      std::rotate(out.commands.begin() + static_cast<std::ptrdiff_t>(under),
                  out.commands.begin() + static_cast<std::ptrdiff_t>(drawn), out.commands.end());
  }
  // The ways of the numbers landed, or gone with their battle, are let go.
  std::erase_if(flights_, [&](const Flight& f) {
    return std::none_of(board.cues().begin(), board.cues().end(), [&](const Cue& c) {
      return c.id == f.id && c.gameTime <= now && now - c.gameTime < style.flySeconds;
    });
  });
  for (const auto& [counter, s] : swell) {
    const auto [k, color] = s;
    const float grow = 1 + 0.3f * k;
    bool backed = false;
    for (Command& c : out.commands) {
      if (c.source != counter || c.kind != CommandKind::Text) continue;
      auto ink = [&c] {
        return InkRect(c.text, c.rect, FitFontSize(c.text, c.rect, c.fontSize), c.align);
      };
      const rt::Rect before = ink();
      c.fontSize *= grow;
      c.rect = {c.rect.x, c.rect.y + c.rect.height * (1 - grow) / 2, c.rect.width * grow,
                c.rect.height * grow};
      c.color = Mix(c.color, color, k);
      const rt::Rect after = ink();
      if (backed || before.width <= 0 || before.height <= 0) continue;
      backed = true;
      // Its backing swells with it, so the count stays on it.
      const float sx = after.width / before.width, sy = after.height / before.height;
      for (Command& b : out.commands)
        if (b.source == counter && b.kind == CommandKind::RoundedRect) {
          b.rect = {after.x - (before.x - b.rect.x) * sx, after.y - (before.y - b.rect.y) * sy,
                    b.rect.width * sx, b.rect.height * sy};
          b.radius *= sy;
        }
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
      const float alpha = t < 0.7f ? 1 : 1 - (t - 0.7f) / 0.3f;
      const std::string text = Plus(cue.amount);
      auto above = [&](float k) {
        return Vec2{r.x + r.width / 2, r.y - r.height * (0.15f + 0.5f * Smooth(k))};
      };
      const float size = 40 * scale;
      Passing rise;
      rise.startSize = rise.endSize = size;
      rise.unit = UnitBacking(text, size);
      // It rises over its control, unless that would write on a plate the player reads there
      // (the new animal's card, a dialog): then it shows on the control, in its caption's place.
      bool free = true;
      for (int k = 0; k <= 8 && free; ++k) {
        const rt::Rect box = rise.Box(above(static_cast<float>(k) / 8));
        for (const auto* list : {&hud_.plates, &hud_.texts, &hud_.controls})
          for (const auto& [place, o] : *list)
            if (!Within(o, control) && Overlap(box, place)) free = false;
      }
      if (free) {
        PassingText(out, above(t), text, size, kCoinColor, alpha);
        continue;
      }
      const rt::Look* look = rt::Look::Of(control);
      const rt::SceneObject* price = look ? look->priceLabel.get() : nullptr;
      // The caption: a label under the control (its key badge is the control's own), not its price.
      auto isCaption = [&](const Command& c) {
        return c.kind == CommandKind::Text && c.source != control && Within(c.source, control) &&
               !Within(c.source, price);
      };
      Command* caption = nullptr;
      for (Command& c : out.commands)
        if (isCaption(c)) {
          caption = &c;
          break;
        }
      if (!caption) {
        PassingText(out, above(t), text, size, kCoinColor, alpha);  // nowhere better
        continue;
      }
      const rt::Rect place = caption->rect;
      const Vec2 at = place.center();
      for (Command& c : out.commands)
        if (isCaption(c)) c.color.a *= 1 - alpha;
      PassingText(out, at, text, std::min(size, place.height * 0.8f), kCoinColor, alpha);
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
