#include "frontend/UiLooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fe {
namespace {

using rt::Color;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.12f, 0.1f, 0.14f, 1};

// An arc of a ring from `start` over `span` radians (0 is to the right, clockwise on screen).
void Ring(DrawList& out, rt::Vec2 c, float outer, float inner, float start, float span, Color col,
          const rt::SceneObject* src) {
  const int steps = std::max(2, static_cast<int>(std::abs(span) / 0.2f));
  for (int i = 0; i < steps; ++i) {
    const float a0 = start + span * static_cast<float>(i) / static_cast<float>(steps);
    const float a1 = start + span * static_cast<float>(i + 1) / static_cast<float>(steps);
    const Vertex q[4] = {{c.x + std::cos(a0) * inner, c.y + std::sin(a0) * inner, col},
                         {c.x + std::cos(a0) * outer, c.y + std::sin(a0) * outer, col},
                         {c.x + std::cos(a1) * outer, c.y + std::sin(a1) * outer, col},
                         {c.x + std::cos(a1) * inner, c.y + std::sin(a1) * inner, col}};
    out.Polygon(q, 4, Layer::Ui, src);
  }
}

void Disc(DrawList& out, rt::Vec2 c, float radius, Color col, const rt::SceneObject* src) {
  out.Arc(c, radius, 0, 1, col, Layer::Ui, src);
}

void Triangle(DrawList& out, rt::Vec2 a, rt::Vec2 b, rt::Vec2 c, Color col,
              const rt::SceneObject* src) {
  const Vertex v[3] = {{a.x, a.y, col}, {b.x, b.y, col}, {c.x, c.y, col}};
  out.Polygon(v, 3, Layer::Ui, src);
}

void Box(DrawList& out, float x, float y, float w, float h, Color col, const rt::SceneObject* src) {
  const Vertex v[4] = {{x, y, col}, {x + w, y, col}, {x + w, y + h, col}, {x, y + h, col}};
  out.Polygon(v, 4, Layer::Ui, src);
}

void FilledRect(DrawList& out, rt::Rect r, Color c, int fillMethod, float amount,
                const rt::SceneObject* src) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  switch (static_cast<rt::Image::Fill>(fillMethod)) {
    case rt::Image::Fill::None:
      out.Rect(r, c, Layer::Ui, src);
      break;
    case rt::Image::Fill::Horizontal:
      if (amount > 0) out.Rect({r.x, r.y, r.width * amount, r.height}, c, Layer::Ui, src);
      break;
    case rt::Image::Fill::Vertical:
      if (amount > 0)
        out.Rect({r.x, r.y + r.height * (1 - amount), r.width, r.height * amount}, c, Layer::Ui,
                 src);
      break;
    case rt::Image::Fill::Radial:
      out.Arc(r.center(), std::min(r.width, r.height) / 2, 0, amount, c, Layer::Ui, src);
      break;
  }
}

// ---- The upgrade screen's pictures: the defender, and the stat in the corner ----

void DefenderIcon(DrawList& out, int defender, rt::Vec2 c, float s, const rt::SceneObject* src) {
  const Color wood{0.55f, 0.35f, 0.18f, 1}, steel{0.85f, 0.87f, 0.9f, 1};
  switch (defender) {
    case 0:  // archer: a drawn bow and its arrow
      Ring(out, {c.x + s * 0.15f, c.y}, s * 0.62f, s * 0.52f, rt::kPi * 0.6f, rt::kPi * 0.8f, wood,
           src);
      out.Line({c.x - s * 0.2f, c.y - s * 0.55f}, {c.x - s * 0.2f, c.y + s * 0.55f}, s * 0.03f,
               kWhite, Layer::Ui, src);
      out.Line({c.x - s * 0.5f, c.y}, {c.x + s * 0.45f, c.y}, s * 0.06f, wood, Layer::Ui, src);
      Triangle(out, {c.x + s * 0.6f, c.y}, {c.x + s * 0.4f, c.y - s * 0.1f},
               {c.x + s * 0.4f, c.y + s * 0.1f}, steel, src);
      break;
    case 1:  // rifleman: a rifle across the picture
      out.Line({c.x - s * 0.6f, c.y + s * 0.35f}, {c.x + s * 0.6f, c.y - s * 0.3f}, s * 0.09f, kInk,
               Layer::Ui, src);
      out.Line({c.x - s * 0.6f, c.y + s * 0.35f}, {c.x - s * 0.1f, c.y + s * 0.08f}, s * 0.2f, wood,
               Layer::Ui, src);
      Box(out, c.x - s * 0.02f, c.y + s * 0.02f, s * 0.08f, s * 0.2f, kInk, src);
      break;
    case 2:  // spearman: a long spear
      out.Line({c.x - s * 0.55f, c.y + s * 0.6f}, {c.x + s * 0.35f, c.y - s * 0.3f}, s * 0.07f,
               wood, Layer::Ui, src);
      Triangle(out, {c.x + s * 0.62f, c.y - s * 0.57f}, {c.x + s * 0.27f, c.y - s * 0.38f},
               {c.x + s * 0.43f, c.y - s * 0.22f}, steel, src);
      break;
    case 3:  // swordman: a sword over a shield
      out.RoundedRect({c.x - s * 0.45f, c.y - s * 0.4f, s * 0.6f, s * 0.75f}, s * 0.2f,
                      Color{0.75f, 0.15f, 0.15f, 1}, Color{0.5f, 0.08f, 0.08f, 1}, Layer::Ui, src);
      out.Line({c.x + s * 0.25f, c.y + s * 0.45f}, {c.x + s * 0.25f, c.y - s * 0.6f}, s * 0.1f,
               steel, Layer::Ui, src);
      out.Line({c.x + s * 0.05f, c.y + s * 0.25f}, {c.x + s * 0.45f, c.y + s * 0.25f}, s * 0.08f,
               Color{0.95f, 0.75f, 0.2f, 1}, Layer::Ui, src);
      break;
    case 4: {  // tower: stone with battlements
      const Color stone{0.7f, 0.68f, 0.65f, 1};
      Box(out, c.x - s * 0.3f, c.y - s * 0.3f, s * 0.6f, s * 0.9f, stone, src);
      for (int i = 0; i < 3; ++i)
        Box(out, c.x - s * 0.38f + s * 0.3f * static_cast<float>(i), c.y - s * 0.5f, s * 0.16f,
            s * 0.22f, stone, src);
      Box(out, c.x - s * 0.1f, c.y + s * 0.3f, s * 0.2f, s * 0.3f, kInk, src);
      break;
    }
    default: {  // dragon: a horned head between two wings
      const Color red{0.75f, 0.12f, 0.12f, 1};
      Triangle(out, {c.x - s * 0.1f, c.y}, {c.x - s * 0.7f, c.y - s * 0.5f},
               {c.x - s * 0.5f, c.y + s * 0.3f}, Shade(red, 0.7f), src);
      Triangle(out, {c.x + s * 0.1f, c.y}, {c.x + s * 0.7f, c.y - s * 0.5f},
               {c.x + s * 0.5f, c.y + s * 0.3f}, Shade(red, 0.7f), src);
      Disc(out, c, s * 0.3f, red, src);
      Triangle(out, {c.x - s * 0.15f, c.y - s * 0.2f}, {c.x - s * 0.3f, c.y - s * 0.6f},
               {c.x - s * 0.02f, c.y - s * 0.25f}, kWhite, src);
      Triangle(out, {c.x + s * 0.15f, c.y - s * 0.2f}, {c.x + s * 0.3f, c.y - s * 0.6f},
               {c.x + s * 0.02f, c.y - s * 0.25f}, kWhite, src);
      Disc(out, {c.x - s * 0.1f, c.y - s * 0.02f}, s * 0.05f, Color{1, 0.9f, 0.1f, 1}, src);
      Disc(out, {c.x + s * 0.1f, c.y - s * 0.02f}, s * 0.05f, Color{1, 0.9f, 0.1f, 1}, src);
      break;
    }
  }
}

void StatIcon(DrawList& out, int stat, rt::Vec2 c, float s, const rt::SceneObject* src) {
  switch (stat) {
    case 0: {  // health: a heart
      const Color red{0.95f, 0.2f, 0.25f, 1};
      Disc(out, {c.x - s * 0.22f, c.y - s * 0.1f}, s * 0.26f, red, src);
      Disc(out, {c.x + s * 0.22f, c.y - s * 0.1f}, s * 0.26f, red, src);
      Triangle(out, {c.x - s * 0.47f, c.y}, {c.x + s * 0.47f, c.y}, {c.x, c.y + s * 0.5f}, red,
               src);
      break;
    }
    case 1: {  // damage: a burst
      const Color orange{1, 0.6f, 0.1f, 1};
      for (int i = 0; i < 8; ++i) {
        const float a = rt::kPi * 2 * static_cast<float>(i) / 8;
        Triangle(out, {c.x + std::cos(a - 0.3f) * s * 0.2f, c.y + std::sin(a - 0.3f) * s * 0.2f},
                 {c.x + std::cos(a) * s * 0.5f, c.y + std::sin(a) * s * 0.5f},
                 {c.x + std::cos(a + 0.3f) * s * 0.2f, c.y + std::sin(a + 0.3f) * s * 0.2f}, orange,
                 src);
      }
      Disc(out, c, s * 0.22f, Color{1, 0.9f, 0.3f, 1}, src);
      break;
    }
    case 2:  // range: a target
      Disc(out, c, s * 0.5f, kWhite, src);
      Disc(out, c, s * 0.38f, Color{0.2f, 0.45f, 0.9f, 1}, src);
      Disc(out, c, s * 0.24f, kWhite, src);
      Disc(out, c, s * 0.1f, Color{0.2f, 0.45f, 0.9f, 1}, src);
      break;
    default: {  // speed: a lightning bolt
      const Color yellow{1, 0.88f, 0.15f, 1};
      const Vertex upper[4] = {{c.x + s * 0.1f, c.y - s * 0.55f, yellow},
                               {c.x + s * 0.25f, c.y - s * 0.55f, yellow},
                               {c.x + s * 0.05f, c.y + s * 0.05f, yellow},
                               {c.x - s * 0.3f, c.y + s * 0.05f, yellow}};
      out.Polygon(upper, 4, Layer::Ui, src);
      const Vertex lower[4] = {{c.x - s * 0.05f, c.y - s * 0.05f, yellow},
                               {c.x + s * 0.3f, c.y - s * 0.05f, yellow},
                               {c.x - s * 0.2f, c.y + s * 0.6f, yellow},
                               {c.x - s * 0.1f, c.y + s * 0.05f, yellow}};
      out.Polygon(lower, 4, Layer::Ui, src);
      break;
    }
  }
}

}  // namespace

void DrawButton(DrawList& out, rt::Rect r, ButtonLook look, Color tint, float scale,
                const rt::SceneObject* source) {
  Color top{0.99f, 0.74f, 0.27f, 1}, bottom{0.88f, 0.44f, 0.12f, 1}, edge{0.45f, 0.2f, 0.05f, 1};
  float drop = 5 * scale;
  switch (look) {
    case ButtonLook::Normal:
      break;
    case ButtonLook::Hover:
      top = Shade(top, 1.1f);
      bottom = Shade(bottom, 1.15f);
      break;
    case ButtonLook::Pressed:
      top = Shade(top, 0.82f);
      bottom = Shade(bottom, 0.78f);
      r.y += drop * 0.8f;
      drop *= 0.2f;
      break;
    case ButtonLook::Disabled:
      top = {0.62f, 0.62f, 0.62f, 0.9f};
      bottom = {0.46f, 0.46f, 0.46f, 0.9f};
      edge = {0.3f, 0.3f, 0.3f, 0.9f};
      break;
  }
  top = Tint(top, tint);
  bottom = Tint(bottom, tint);
  edge = Tint(edge, tint);
  const float radius = std::min(r.height * 0.3f, 22 * scale);
  out.RoundedRect({r.x, r.y + drop, r.width, r.height}, radius, edge, edge, Layer::Ui, source);
  out.RoundedRect(r, radius, edge, edge, Layer::Ui, source);
  const float b = std::max(1.5f, 3 * scale);
  out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, radius - b, top, bottom,
                  Layer::Ui, source);
  out.RoundedRect({r.x + 2 * b, r.y + 2 * b, r.width - 4 * b, r.height * 0.38f}, radius - 2 * b,
                  Color{1, 1, 1, 0.28f * tint.a}, Color{1, 1, 1, 0.05f * tint.a}, Layer::Ui,
                  source);
}

void DrawSprite(DrawList& out, std::string_view sprite, rt::Rect r, Color tint, int fillMethod,
                float fillAmount, float scale, const rt::SceneObject* source) {
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (sprite.empty()) {
    FilledRect(out, r, tint, fillMethod, amount, source);
  } else if (sprite == "button") {
    DrawButton(out, r, ButtonLook::Normal, tint, scale, source);
  } else if (sprite == "panel") {
    const float radius = 28 * scale;
    out.RoundedRect(r, radius, Tint(Color{0.86f, 0.7f, 0.38f, 0.98f}, tint),
                    Tint(Color{0.62f, 0.45f, 0.2f, 0.98f}, tint), Layer::Ui, source);
    const float b = 8 * scale;
    out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, radius - b,
                    Tint(Color{0.2f, 0.22f, 0.32f, 0.96f}, tint),
                    Tint(Color{0.12f, 0.13f, 0.2f, 0.96f}, tint), Layer::Ui, source);
  } else if (sprite == "ring") {
    const float outer = std::min(r.width, r.height) / 2;
    Disc(out, r.center(), outer, Tint(Color{0.08f, 0.08f, 0.1f, 0.6f}, tint), source);
    out.Arc(r.center(), outer * 0.92f, outer * 0.62f, amount,
            Tint(amount >= 1 ? Color{0.45f, 0.95f, 0.35f, 1} : Color{1, 0.8f, 0.2f, 1}, tint),
            Layer::Ui, source);
    // The tower in the middle, so the ring reads as the tower's.
    const rt::Vec2 c = r.center();
    const float s = outer * 0.5f;
    DefenderIcon(out, 4, c, s, source);
  } else if (sprite == "cooldown") {
    if (fillMethod == static_cast<int>(rt::Image::Fill::None))
      out.Arc(r.center(), std::min(r.width, r.height) / 2, 0, 1, Tint(Color{0, 0, 0, 0.45f}, tint),
              Layer::Ui, source);
    else
      FilledRect(out, r, Tint(Color{1, 0.55f, 0.1f, 0.5f}, tint), fillMethod, amount, source);
  } else if (sprite == "healthbar") {
    out.Rect(r, Color{0.05f, 0.05f, 0.05f, 0.8f}, Layer::Ui, source);
    FilledRect(out, r, Tint(Color{0.25f, 0.85f, 0.3f, 1}, tint), fillMethod, amount, source);
  } else if (sprite == "arrow") {
    // The tutorial's pointer, pointing down at what it shows.
    const Color fill = Tint(Color{1, 0.85f, 0.15f, 1}, tint);
    const Color line = Tint(Color{0.4f, 0.2f, 0, 1}, tint);
    const float cx = r.x + r.width / 2;
    const float o = 4 * scale;
    Triangle(out, {r.x - o, r.y + r.height * 0.45f - o},
             {r.x + r.width + o, r.y + r.height * 0.45f - o}, {cx, r.y + r.height + o}, line,
             source);
    Box(out, cx - r.width * 0.2f - o, r.y - o, r.width * 0.4f + 2 * o, r.height * 0.5f + o, line,
        source);
    Triangle(out, {r.x, r.y + r.height * 0.45f}, {r.x + r.width, r.y + r.height * 0.45f},
             {cx, r.y + r.height}, fill, source);
    Box(out, cx - r.width * 0.2f, r.y, r.width * 0.4f, r.height * 0.5f, fill, source);
  } else if (sprite.starts_with("upgrade.")) {
    int index = -1;
    const std::string_view digits = sprite.substr(8);
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    DrawUpgradePicture(out, index, r, source);
  } else {
    out.RoundedRect(r, 16 * scale, Tint(Color{0.3f, 0.33f, 0.45f, 0.95f}, tint),
                    Tint(Color{0.2f, 0.22f, 0.32f, 0.95f}, tint), Layer::Ui, source);
  }
}

void DrawUpgradePicture(DrawList& out, int index, rt::Rect r, const rt::SceneObject* source) {
  if (index < 0 || index > 21) {
    out.RoundedRect(r, r.width * 0.12f, Color{0.3f, 0.3f, 0.35f, 1}, Color{0.2f, 0.2f, 0.25f, 1},
                    Layer::Ui, source);
    return;
  }
  // 0..19: five defenders (Archer, Rifleman, Spearman, Swordman, Tower) for each of four
  // stats (Health, Damage, Range, Speed); 20 and 21: the dragon's damage and speed.
  static constexpr int kDefender[5] = {0, 1, 2, 3, 4};
  const int stat = index < 20 ? index / 5 : (index == 20 ? 1 : 3);
  const int defender = index < 20 ? kDefender[index % 5] : 5;
  static constexpr Color kBack[4][2] = {{{0.55f, 0.12f, 0.16f, 1}, {0.32f, 0.05f, 0.08f, 1}},
                                        {{0.6f, 0.32f, 0.08f, 1}, {0.36f, 0.16f, 0.03f, 1}},
                                        {{0.12f, 0.28f, 0.6f, 1}, {0.05f, 0.14f, 0.36f, 1}},
                                        {{0.16f, 0.5f, 0.22f, 1}, {0.06f, 0.28f, 0.1f, 1}}};
  const float s = std::min(r.width, r.height);
  out.RoundedRect(r, s * 0.12f, Color{0.95f, 0.8f, 0.45f, 1}, Color{0.7f, 0.5f, 0.2f, 1}, Layer::Ui,
                  source);
  const float b = s * 0.04f;
  out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, s * 0.1f, kBack[stat][0],
                  kBack[stat][1], Layer::Ui, source);
  const rt::Vec2 c = r.center();
  DefenderIcon(out, defender, {c.x - s * 0.06f, c.y - s * 0.04f}, s * 0.34f, source);
  const rt::Vec2 corner{r.x + r.width - s * 0.2f, r.y + r.height - s * 0.2f};
  Disc(out, corner, s * 0.17f, Color{0.1f, 0.1f, 0.12f, 0.85f}, source);
  StatIcon(out, stat, corner, s * 0.24f, source);
}

void DrawCheckbox(DrawList& out, rt::Rect r, bool on, bool enabled, float scale,
                  const rt::SceneObject* source) {
  const Color edge = enabled ? Color{0.95f, 0.9f, 0.8f, 1} : Color{0.55f, 0.55f, 0.55f, 1};
  out.RoundedRect(r, 6 * scale, edge, edge, Layer::Ui, source);
  const float b = std::max(2.0f, 3 * scale);
  out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, 4 * scale,
                  Color{0.15f, 0.16f, 0.22f, 1}, Color{0.1f, 0.1f, 0.15f, 1}, Layer::Ui, source);
  if (!on) return;
  const Color tick = enabled ? Color{0.35f, 0.9f, 0.35f, 1} : Color{0.5f, 0.6f, 0.5f, 1};
  const float w = r.width, h = r.height;
  out.Line({r.x + w * 0.22f, r.y + h * 0.52f}, {r.x + w * 0.43f, r.y + h * 0.74f}, w * 0.14f, tick,
           Layer::Ui, source);
  out.Line({r.x + w * 0.4f, r.y + h * 0.74f}, {r.x + w * 0.8f, r.y + h * 0.26f}, w * 0.14f, tick,
           Layer::Ui, source);
}

void DrawKeyBadge(DrawList& out, rt::Rect control, std::string_view key, float scale,
                  const rt::SceneObject* source) {
  const float h = std::clamp(control.height * 0.32f, 22 * scale, 36 * scale);
  const float w = std::max(h, h * 0.55f * static_cast<float>(key.size()) + h * 0.45f);
  const rt::Rect badge{control.x + control.width - w - 6 * scale, control.y + 6 * scale, w, h};
  out.RoundedRect(badge, h * 0.25f, Color{0.1f, 0.1f, 0.14f, 0.78f},
                  Color{0.1f, 0.1f, 0.14f, 0.78f}, Layer::Ui, source);
  out.Text(badge, std::string(key), h * 0.7f, Color{1, 1, 1, 0.95f}, rt::Text::Align::Center,
           Layer::Ui, source);
}

}  // namespace fe
