/*
 * Builds the frame's command list and holds the colour helpers used for it. The drawing calls
 * append to the end of commands, so the order of calls is the order from back to front. Polygon
 * corners go to the shared vertices array, and their command stores where they start and how many
 * there are. Arc and Line are turned into Polygon calls, so a backend needs no extra kinds for
 * them.
 */
#include "frontend/DrawList.h"

#include "frontend/TextFit.h"

#include <algorithm>
#include <cmath>

namespace fe {

// Linear blend of the four channels: t = 0 gives a, 1 gives b. t is not clamped, so values outside
// 0 to 1 overshoot.
rt::Color Mix(rt::Color a, rt::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

rt::Color Shade(rt::Color c, float factor) {
  return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor), std::min(1.0f, c.b * factor),
          c.a};
}

rt::Color WithAlpha(rt::Color c, float alpha) {
  return {c.r, c.g, c.b, alpha};
}

rt::Color Tint(rt::Color c, rt::Color by) {
  return {c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a};
}

// The returned pointer, like the references from Rect, Text and Picture, points into a vector. Set
// extra fields before adding another command, which may move the storage.
Command* DrawList::Polygon(const Vertex* corners, size_t n, Layer layer,
                           const rt::SceneObject* source) {
  if (n < 3) return nullptr;
  Command& c = commands.emplace_back();
  c.kind = CommandKind::Polygon;
  c.layer = layer;
  c.color = corners[0].color;
  // An index rather than a pointer, so it stays right when vertices grows and moves.
  c.first = static_cast<uint32_t>(vertices.size());
  c.count = static_cast<uint32_t>(n);
  c.source = source;
  vertices.insert(vertices.end(), corners, corners + n);
  return &c;
}

Command& DrawList::Rect(rt::Rect r, rt::Color color, Layer layer, const rt::SceneObject* source) {
  Command& c = commands.emplace_back();
  c.kind = CommandKind::Rect;
  c.layer = layer;
  c.rect = r;
  c.color = color;
  c.source = source;
  return c;
}

Command& DrawList::Text(rt::Rect r, std::string text, float size, rt::Color color,
                        rt::Text::Align align, Layer layer, const rt::SceneObject* source) {
  Command& c = commands.emplace_back();
  c.kind = CommandKind::Text;
  c.layer = layer;
  c.rect = r;
  // Shrunk, never stretched, so a long word or a long price stays inside its box.
  c.fontSize = FitFontSize(text, r, size);
  // Moved after the size is fitted, because the fitting still reads the text.
  c.text = std::move(text);
  c.color = color;
  c.align = align;
  c.source = source;
  return c;
}

Command& DrawList::Picture(rt::Rect r, std::shared_ptr<const rt::Picture> picture, rt::Color tint,
                           Layer layer, const rt::SceneObject* source) {
  Command& c = commands.emplace_back();
  c.kind = CommandKind::Picture;
  c.layer = layer;
  c.rect = r;
  c.picture = std::move(picture);
  c.color = tint;
  c.source = source;
  return c;
}

void DrawList::RoundedRect(rt::Rect r, float radius, rt::Color top, rt::Color bottom, Layer layer,
                           const rt::SceneObject* source) {
  if (r.width <= 0 || r.height <= 0) return;
  Command& c = commands.emplace_back();
  c.kind = CommandKind::RoundedRect;
  c.layer = layer;
  c.rect = r;
  // Half the shorter side is the largest radius that fits: a 100 by 40 box asked for 30 gets 20.
  c.radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  c.color = top;
  c.color2 = bottom;
  c.source = source;
}

void DrawList::Arc(rt::Vec2 centre, float outer, float inner, float amount, rt::Color c,
                   Layer layer, const rt::SceneObject* source) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || outer <= 0) return;
  // Convex pieces: a pie in slices of at most 30 degrees, a ring in quads.
  const int steps = std::max(1, static_cast<int>(std::ceil(amount * 24)));
  // A full circle takes 24 steps; a quarter takes 6, with a span of 90 degrees and 15 per step.
  const float span = amount * 2 * rt::kPi;
  auto at = [&](float radius, int i) {
    // Starts at -90 degrees, which is the top, and runs clockwise as the angle grows because y
    // points down.
    const float angle = -rt::kPi / 2 + span * static_cast<float>(i) / static_cast<float>(steps);
    return Vertex{centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius, c};
  };
  for (int i = 0; i < steps; ++i) {
    if (inner <= 0) {
      const Vertex tri[3] = {{centre.x, centre.y, c}, at(outer, i), at(outer, i + 1)};
      Polygon(tri, 3, layer, source);
    } else {
      // The corners go round the outline, out along one edge and back along the other, so the quad
      // does not cross itself.
      const Vertex quad[4] = {at(inner, i), at(outer, i), at(outer, i + 1), at(inner, i + 1)};
      Polygon(quad, 4, layer, source);
    }
  }
}

void DrawList::Line(rt::Vec2 a, rt::Vec2 b, float thickness, rt::Color c, Layer layer,
                    const rt::SceneObject* source) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0) return;
  // The line's normal at half the thickness. From (0,0) to (10,0) with thickness 4 it is (0,2), so
  // the quad covers y from -2 to 2.
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  const Vertex quad[4] = {{a.x + nx, a.y + ny, c},
                          {b.x + nx, b.y + ny, c},
                          {b.x - nx, b.y - ny, c},
                          {a.x - nx, a.y - ny, c}};
  Polygon(quad, 4, layer, source);
}

}  // namespace fe
