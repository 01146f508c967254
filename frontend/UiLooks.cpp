/*
 * Turns sprite names, button states and key labels into coloured shapes appended to a DrawList on
 * the Ui layer, so the pictures are computed rather than loaded. DrawSprite is the main entry: it
 * picks a branch by name, and the branch calls small helpers that build icons, stars, locks or a
 * whole landscape out of polygons, arcs, lines and rounded rectangles. Later shapes cover earlier
 * ones, so the order of calls inside each picture matters. Sizes are fractions of the target
 * rectangle or pixels times `scale`, and colours mostly pass through Tint. The one piece of state
 * kept between calls is the list of areas where the backdrop leaves out its stars, which has to be
 * set before the backdrop is drawn.
 */
#include "frontend/UiLooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Scenery.h"

namespace fe {
namespace {

// Holds the areas in a function-local static, built on first use and kept until the program ends.
// KeepBackdropClearOf writes it and Backdrop reads it; it starts empty, which lets all the stars
// of a starry sky show.
std::vector<rt::Rect>& BackdropClearAreas() {
  static std::vector<rt::Rect> areas;
  return areas;
}

using rt::Color;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.12f, 0.1f, 0.14f, 1};

// An arc of a ring from `start` over `span` radians (0 is to the right, clockwise on screen).
void Ring(DrawList& out, rt::Vec2 c, float outer, float inner, float start, float span, Color col,
          const rt::SceneObject* src) {
  // One flat piece for about every 0.2 radians, and at least two: a full turn gives 6.28 / 0.2 =
  // 31 pieces, a half turn 15. The abs lets a negative span run the other way round.
  const int steps = std::max(2, static_cast<int>(std::abs(span) / 0.2f));
  for (int i = 0; i < steps; ++i) {
    const float a0 = start + span * static_cast<float>(i) / static_cast<float>(steps);
    const float a1 = start + span * static_cast<float>(i + 1) / static_cast<float>(steps);
    // Each piece is a convex four-sided slice running inner, outer, outer, inner. Neighbours
    // compute their shared edge from the same angle, so no gap opens between them.
    const Vertex q[4] = {{c.x + std::cos(a0) * inner, c.y + std::sin(a0) * inner, col},
                         {c.x + std::cos(a0) * outer, c.y + std::sin(a0) * outer, col},
                         {c.x + std::cos(a1) * outer, c.y + std::sin(a1) * outer, col},
                         {c.x + std::cos(a1) * inner, c.y + std::sin(a1) * inner, col}};
    out.Polygon(q, 4, Layer::Ui, src);
  }
}

// A full circle is an arc with inner radius 0 and the whole amount, 1.
void Disc(DrawList& out, rt::Vec2 c, float radius, Color col, const rt::SceneObject* src) {
  out.Arc(c, radius, 0, 1, col, Layer::Ui, src);
}

void Triangle(DrawList& out, rt::Vec2 a, rt::Vec2 b, rt::Vec2 c, Color col,
              const rt::SceneObject* src) {
  const Vertex v[3] = {{a.x, a.y, col}, {b.x, b.y, col}, {c.x, c.y, col}};
  out.Polygon(v, 3, Layer::Ui, src);
}

// An arrow filling `r`, its point at the side `dir` names ('d', 'u', 'l', 'r'): a head over
// the near half and a shaft behind it.
void PointingArrow(DrawList& out, rt::Rect r, char dir, Color col, const rt::SceneObject* src) {
  // Across and along the arrow, 0 to 1, the point at along = 1.
  auto at = [&](float across, float along) -> Vertex {
    // Turns arrow coordinates into screen ones, where y grows downwards. For 'u' along = 1 gives
    // r.y, the top edge; for 'd' it gives the bottom edge. Any letter not listed points down.
    switch (dir) {
      case 'u':
        return {r.x + across * r.width, r.y + (1 - along) * r.height, col};
      case 'l':
        return {r.x + (1 - along) * r.width, r.y + across * r.height, col};
      case 'r':
        return {r.x + along * r.width, r.y + across * r.height, col};
      default:
        return {r.x + across * r.width, r.y + along * r.height, col};
    }
  };
  // The head starts at 0.45 along and the shaft runs to 0.5, so they overlap a little and no seam
  // shows at the joint.
  const Vertex head[3] = {at(0, 0.45f), at(1, 0.45f), at(0.5f, 1)};
  out.Polygon(head, 3, Layer::Ui, src);
  const Vertex shaft[4] = {at(0.3f, 0), at(0.7f, 0), at(0.7f, 0.5f), at(0.3f, 0.5f)};
  out.Polygon(shaft, 4, Layer::Ui, src);
}

void Box(DrawList& out, float x, float y, float w, float h, Color col, const rt::SceneObject* src) {
  const Vertex v[4] = {{x, y, col}, {x + w, y, col}, {x + w, y + h, col}, {x, y + h, col}};
  out.Polygon(v, 4, Layer::Ui, src);
}

// Paints the share `amount` of `r` in the way the integer `fillMethod` names, after casting it to
// Image::Fill. There is no default case, so a value outside the four draws nothing. An amount of 0
// adds no rectangle in the two straight directions.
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
      // Fills from the bottom up: with a height of 100 and an amount of 0.25 the rectangle starts
      // 75 below the top and is 25 high.
      if (amount > 0)
        out.Rect({r.x, r.y + r.height * (1 - amount), r.width, r.height * amount}, c, Layer::Ui,
                 src);
      break;
    // A pie slice in the largest circle that fits, so in an oblong rectangle the corners and the
    // longer ends stay unpainted.
    case rt::Image::Fill::Radial:
      out.Arc(r.center(), std::min(r.width, r.height) / 2, 0, amount, c, Layer::Ui, src);
      break;
  }
}

// ---- The upgrade screen's pictures: the defender, and the stat in the corner ----

void DefenderIcon(DrawList& out, int defender, rt::Vec2 c, float s, const rt::SceneObject* src) {
  // Every offset below is a fraction of `s` from the centre `c`, with negative y upwards, so the
  // icon scales as a whole. The colours are fixed and take no tint.
  const Color wood{0.55f, 0.35f, 0.18f, 1}, steel{0.85f, 0.87f, 0.9f, 1};
  switch (defender) {
    case 0:  // archer: a drawn bow and its arrow
      // The ring runs from 108 to 252 degrees, which is evenly spread around 180, so the bow is
      // the left side of the circle.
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
      // The stock lies over the first part of the barrel's line and is wider, so it must come
      // after it.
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
      // The left edges fall at -0.38, -0.08 and 0.22 of `s`; with a width of 0.16 the last ends at
      // 0.38, which makes the row symmetric. Each block reaches 0.02 below the wall's top, so they
      // join.
      for (int i = 0; i < 3; ++i)
        Box(out, c.x - s * 0.38f + s * 0.3f * static_cast<float>(i), c.y - s * 0.5f, s * 0.16f,
            s * 0.22f, stone, src);
      Box(out, c.x - s * 0.1f, c.y + s * 0.3f, s * 0.2f, s * 0.3f, kInk, src);
      break;
    }
    // Reached by any number other than 0 to 4; DrawUpgradePicture passes 5. The darker wings come
    // first so that the head's disc covers their inner corners, and the eyes come last.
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

// Draws the symbol for a stat around `c`, scaled by `s`. Any number other than 0, 1 or 2 gives the
// lightning bolt, which DrawSprite also borrows for the "energy" picture.
void StatIcon(DrawList& out, int stat, rt::Vec2 c, float s, const rt::SceneObject* src) {
  switch (stat) {
    case 0: {  // health: a heart
      const Color red{0.95f, 0.2f, 0.25f, 1};
      // The two discs meet in the middle and reach 0.48 of `s` to each side; the triangle's base
      // is 0.47 wide on each side, so the outline runs on smoothly to the point.
      Disc(out, {c.x - s * 0.22f, c.y - s * 0.1f}, s * 0.26f, red, src);
      Disc(out, {c.x + s * 0.22f, c.y - s * 0.1f}, s * 0.26f, red, src);
      Triangle(out, {c.x - s * 0.47f, c.y}, {c.x + s * 0.47f, c.y}, {c.x, c.y + s * 0.5f}, red,
               src);
      break;
    }
    case 1: {  // damage: a burst
      const Color orange{1, 0.6f, 0.1f, 1};
      // Eight spikes, 45 degrees apart. Each base spans 0.3 radians either side of its direction
      // at radius 0.2 and the tip is at 0.5. The gaps between the bases are hidden by the disc of
      // radius 0.22 drawn afterwards.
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
      // The discs go from largest to smallest, each leaving a ring of the one below it visible. In
      // the opposite order only the largest would be seen.
      Disc(out, c, s * 0.5f, kWhite, src);
      Disc(out, c, s * 0.38f, Color{0.2f, 0.45f, 0.9f, 1}, src);
      Disc(out, c, s * 0.24f, kWhite, src);
      Disc(out, c, s * 0.1f, Color{0.2f, 0.45f, 0.9f, 1}, src);
      break;
    default: {  // speed: a lightning bolt
      const Color yellow{1, 0.88f, 0.15f, 1};
      // The bolt's zigzag is not convex, so it is made of two convex pieces. The upper ends at
      // 0.05 below the centre and the lower begins 0.05 above it, which makes them overlap in the
      // middle.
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

// A five-pointed star, as a pentagon in the middle and a triangle for each point (the list
// fills convex shapes only); shaded from `centre` to `tips`.
void Star(DrawList& out, rt::Vec2 c, float outer, float inner, Color centre, Color tips,
          const rt::SceneObject* src) {
  rt::Vec2 point[5], notch[5];  // notch[i] lies between point[i] and point[i + 1]
  for (int i = 0; i < 5; ++i) {
    // Starting at -90 degrees puts point 0 at the top; the points follow every 72 degrees, and
    // each notch lies 36 degrees after its point.
    const float a = -rt::kPi / 2 + rt::kPi * 2 * static_cast<float>(i) / 5;
    point[i] = {c.x + std::cos(a) * outer, c.y + std::sin(a) * outer};
    notch[i] = {c.x + std::cos(a + rt::kPi / 5) * inner, c.y + std::sin(a + rt::kPi / 5) * inner};
  }
  // The notches' colour is 35% of the way from `centre` to `tips`. The pentagon is filled with it
  // and the triangles start from it, so their shared edges do not show.
  const Color mid = Mix(centre, tips, 0.35f);
  Vertex middle[5];
  for (int i = 0; i < 5; ++i)
    middle[i] = {notch[i].x, notch[i].y, mid};
  out.Polygon(middle, 5, Layer::Ui, src);
  for (int i = 0; i < 5; ++i) {
    // Adding 4 before the remainder steps back by one without going negative: for point 0 it gives
    // notch 4.
    const rt::Vec2 before = notch[(i + 4) % 5];
    const Vertex tip[3] = {
        {before.x, before.y, mid}, {point[i].x, point[i].y, tips}, {notch[i].x, notch[i].y, mid}};
    out.Polygon(tip, 3, Layer::Ui, src);
  }
}

// Two strokes, a short one down and a long one up. The second starts slightly left of the first
// one's end so that they overlap at the corner. The thickness follows the width alone.
void TickMark(DrawList& out, rt::Rect r, Color col, const rt::SceneObject* src) {
  const float w = r.width, h = r.height;
  out.Line({r.x + w * 0.22f, r.y + h * 0.52f}, {r.x + w * 0.43f, r.y + h * 0.74f}, w * 0.14f, col,
           Layer::Ui, src);
  out.Line({r.x + w * 0.4f, r.y + h * 0.74f}, {r.x + w * 0.8f, r.y + h * 0.26f}, w * 0.14f, col,
           Layer::Ui, src);
}

// A padlock filling about half of `r` on a slate plate, which covers the control beneath (its
// caption too), so a locked control reads as closed.
void Padlock(DrawList& out, rt::Rect r, Color tint, float scale, const rt::SceneObject* src) {
  // The corner grows with the height up to a limit: at scale 1 a height of 60 gives 18, while a
  // height of 100 would give 30 and is held to 22.
  const float corner = std::min(r.height * 0.3f, 22 * scale);
  const Color rim = Tint(Color{0.1f, 0.1f, 0.13f, 1}, tint);
  out.RoundedRect(r, corner, rim, rim, Layer::Ui, src);
  // The rim keeps at least 1.5 pixels at small scales; at a scale of 0.4 the plain product would
  // be 1.2.
  const float edge = std::max(1.5f, 3 * scale);
  // The inner plate's corner is smaller by the inset, so both curves share a centre and the rim
  // keeps an even width around the corners.
  out.RoundedRect({r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, corner - edge,
                  Tint(Color{0.36f, 0.35f, 0.42f, 1}, tint),
                  Tint(Color{0.2f, 0.19f, 0.25f, 1}, tint), Layer::Ui, src);
  const rt::Vec2 c = r.center();
  const float s = std::min(r.width, r.height) * 0.5f;
  const Color steel = Tint(Color{0.8f, 0.82f, 0.88f, 1}, tint);
  const Color dark = Tint(Color{0.32f, 0.2f, 0.06f, 1}, tint);
  // The shackle: an upper half ring on two legs down into the body.
  const rt::Vec2 bow{c.x, c.y - s * 0.18f};
  // Half a turn starting at 180 degrees passes over the top, because angles run clockwise on
  // screen.
  Ring(out, bow, s * 0.32f, s * 0.2f, rt::kPi, rt::kPi, steel, src);
  // The legs are as wide as the ring's stroke, 0.32 - 0.2 = 0.12 of `s`. They start half a pixel
  // above the ring's ends to close the seam, and run to 0.08 above the centre, where the body,
  // whose top is at 0.1, hides their ends.
  Box(out, c.x - s * 0.32f, bow.y - 0.5f, s * 0.12f, s * 0.1f, steel, src);
  Box(out, c.x + s * 0.2f, bow.y - 0.5f, s * 0.12f, s * 0.1f, steel, src);
  const rt::Rect body{c.x - s * 0.44f, c.y - s * 0.1f, s * 0.88f, s * 0.64f};
  // The body comes after the shackle so that it covers the legs. It is painted dark first and then
  // again smaller in gold, which leaves an outline.
  out.RoundedRect(body, s * 0.1f, dark, dark, Layer::Ui, src);
  const float b = s * 0.05f;
  out.RoundedRect({body.x + b, body.y + b, body.width - 2 * b, body.height - 2 * b}, s * 0.07f,
                  Tint(Color{1, 0.84f, 0.36f, 1}, tint), Tint(Color{0.82f, 0.55f, 0.14f, 1}, tint),
                  Layer::Ui, src);
  // The keyhole is a disc with a wedge under it; the wedge's top lies inside the disc, so the two
  // read as one shape.
  Disc(out, {c.x, c.y + s * 0.14f}, s * 0.08f, dark, src);
  Triangle(out, {c.x - s * 0.05f, c.y + s * 0.17f}, {c.x + s * 0.05f, c.y + s * 0.17f},
           {c.x, c.y + s * 0.36f}, dark, src);
}

// ---- The menus' backdrop: a field at dusk, the lane running to the hills, the house beside it
// and a few animals on their way ----

Vertex At(rt::Rect r, float fx, float fy, Color col) {
  // Places a corner by fractions of `r`: 0, 0 is the top left and 1, 1 the bottom right.
  return {r.x + r.width * fx, r.y + r.height * fy, col};
}

// A band across the whole picture from `y0` to `y1` (fractions of its height), shaded down in
// strips, so it shades the same with a backend that fills a polygon in one colour.
void Band(DrawList& out, rt::Rect r, float y0, float y1, Color top, Color bottom,
          const rt::SceneObject* src) {
  // The end of one strip has the same height and colour as the start of the next, so the shading
  // has no steps at the joints. A band over 0.32 of a 720-pixel picture gives strips of 9.6
  // pixels.
  constexpr int kStrips = 24;
  for (int i = 0; i < kStrips; ++i) {
    const float t0 = static_cast<float>(i) / kStrips, t1 = static_cast<float>(i + 1) / kStrips;
    const Color a = Mix(top, bottom, t0), b = Mix(top, bottom, t1);
    const float ya = y0 + (y1 - y0) * t0, yb = y0 + (y1 - y0) * t1;
    const Vertex v[4] = {At(r, 0, ya, a), At(r, 1, ya, a), At(r, 1, yb, b), At(r, 0, yb, b)};
    out.Polygon(v, 4, Layer::Ui, src);
  }
}

// An animal's side view facing right, its feet on `ground`; `kind` 0 a wolf, 1 a rhino, 2 an
// elephant. `s` is its height in pixels.
void Animal(DrawList& out, int kind, rt::Vec2 ground, float s, Color col,
            const rt::SceneObject* src) {
  // `x` is the left edge of the body, not its middle. Heads reach well past the body on the right,
  // up to 1.82 of `s` for the rhino's horn, and the wolf's tail goes 0.35 to the left.
  const float x = ground.x, g = ground.y;
  // `from` and `to` are the left edges of the first and last leg, and the other two are spaced
  // evenly between. With 4 and 46 the legs stand at 4, 18, 32 and 46. Each begins inside the body
  // and ends at the ground.
  auto legs = [&](float from, float to, float top, float width) {
    for (int i = 0; i < 4; ++i) {
      const float lx = from + (to - from) * static_cast<float>(i) / 3;
      Box(out, lx, top, width, g - top, col, src);
    }
  };
  // The parts overlap freely because they share one colour and merge into a silhouette. A
  // translucent colour would show the overlaps.
  switch (kind) {
    case 0:  // wolf: a lean body, a pointed head held low, a drooping tail
      out.RoundedRect({x, g - s * 0.78f, s * 1.1f, s * 0.36f}, s * 0.14f, col, col, Layer::Ui, src);
      Triangle(out, {x + s * 0.95f, g - s * 0.82f}, {x + s * 1.5f, g - s * 0.6f},
               {x + s * 1.0f, g - s * 0.45f}, col, src);
      Triangle(out, {x + s * 1.02f, g - s * 0.78f}, {x + s * 1.1f, g - s * 1.0f},
               {x + s * 1.2f, g - s * 0.74f}, col, src);
      out.Line({x + s * 0.05f, g - s * 0.7f}, {x - s * 0.35f, g - s * 0.42f}, s * 0.1f, col,
               Layer::Ui, src);
      legs(x + s * 0.08f, x + s * 0.92f, g - s * 0.5f, s * 0.08f);
      break;
    case 1:  // rhino: a heavy body, a low head with its horn
      out.RoundedRect({x, g - s * 0.9f, s * 1.4f, s * 0.62f}, s * 0.26f, col, col, Layer::Ui, src);
      out.RoundedRect({x + s * 1.2f, g - s * 0.72f, s * 0.5f, s * 0.38f}, s * 0.14f, col, col,
                      Layer::Ui, src);
      Triangle(out, {x + s * 1.56f, g - s * 0.62f}, {x + s * 1.82f, g - s * 0.98f},
               {x + s * 1.7f, g - s * 0.46f}, col, src);
      legs(x + s * 0.12f, x + s * 1.1f, g - s * 0.4f, s * 0.17f);
      break;
    default:  // elephant: tall and round, big ears, the trunk hanging
      out.RoundedRect({x, g - s * 1.0f, s * 1.35f, s * 0.7f}, s * 0.32f, col, col, Layer::Ui, src);
      Disc(out, {x + s * 1.38f, g - s * 0.88f}, s * 0.3f, col, src);
      out.Line({x + s * 1.6f, g - s * 0.8f}, {x + s * 1.72f, g - s * 0.2f}, s * 0.13f, col,
               Layer::Ui, src);
      legs(x + s * 0.1f, x + s * 1.05f, g - s * 0.4f, s * 0.2f);
      break;
  }
}

// The backdrop's colours: the menus' own field at dusk, or a place's.
struct BackdropColours {
  // The defaults are complete, so an untouched BackdropColours is the menus' own picture. Two
  // bands make the sky, and skyMid is the colour where they meet.
  Color skyTop{0.08f, 0.08f, 0.2f, 1}, skyMid{0.26f, 0.17f, 0.38f, 1}, skyLow{0.92f, 0.5f, 0.3f, 1};
  bool stars = true;  // a night sky
  Color glow{1, 0.7f, 0.4f, 1}, halo{1, 0.72f, 0.42f, 1}, sun{1, 0.82f, 0.5f, 1};
  Color hill{0.3f, 0.19f, 0.33f, 1}, tree{0.13f, 0.1f, 0.17f, 1};
  Color fieldFar{0.27f, 0.3f, 0.2f, 1}, fieldNear{0.07f, 0.12f, 0.08f, 1};
  Color laneFar{0.62f, 0.45f, 0.34f, 1}, laneNear{0.3f, 0.22f, 0.16f, 1};
  Color wall{0.14f, 0.1f, 0.13f, 1}, window{1, 0.78f, 0.38f, 1}, door{0.05f, 0.04f, 0.06f, 1};
  Color beast{0.1f, 0.07f, 0.12f, 1};
};

// The Rec. 709 weights add up to 1, so white gives 1. The components are used as they are, without
// undoing any gamma, which is enough for telling a dark sky from a light one.
float Luminance(Color c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A place's landscape in the backdrop's shapes: its sky down to the horizon, its woods on the
// hills, its ground and lane; stars only under a dark sky.
BackdropColours ColoursOf(const rt::PlaceBackdrop& p) {
  // Starts from the menus' colours and replaces them all except the window, which stays lit in the
  // same yellow everywhere.
  BackdropColours c;
  c.skyTop = p.skyTop;
  c.skyMid = Mix(p.skyTop, p.skyLow, 0.45f);
  c.skyLow = p.skyLow;
  // For comparison, the menus' own sky top, 0.08, 0.08, 0.2, has a luminance of about 0.09 and
  // would pass this limit.
  c.stars = Luminance(p.skyTop) < 0.15f;
  c.glow = p.sun;
  c.sun = Mix(p.sun, Color{1, 0.9f, 0.6f, 1}, 0.5f);
  // Built from the two colours set just above, so it has to come after both.
  c.halo = Mix(c.glow, c.sun, 0.15f);
  // Mixing the leaves towards the low sky makes the hills look hazy and far, while the trees in
  // front keep the leaves' colour, only darker.
  c.hill = Mix(p.leaves, p.skyLow, 0.45f);
  c.tree = Shade(p.leaves, 0.8f);
  c.fieldFar = p.ground;
  c.fieldNear = Shade(p.ground, 0.55f);
  c.laneFar = p.lane;
  c.laneNear = Shade(p.lane, 0.6f);
  c.wall = Shade(p.trunk, 0.7f);
  c.door = Shade(p.trunk, 0.3f);
  c.beast = Shade(p.rocks, 0.35f);
  return c;
}

// Paints from back to front: sky, stars, sun, hills, trees, field, lane, house, animals. Several
// steps rely on a later one covering their lower part, so they cannot be reordered freely. `tint`
// applies to every colour.
void Backdrop(DrawList& out, rt::Rect r, Color tint, const BackdropColours& k,
              const rt::SceneObject* src) {
  const auto C = [&](Color c) { return Tint(c, tint); };
  const float horizon = 0.6f;
  // The sky, from night above to the sunset's glow at the horizon.
  Band(out, r, 0, 0.32f, C(k.skyTop), C(k.skyMid), src);
  Band(out, r, 0.32f, horizon, C(k.skyMid), C(k.skyLow), src);
  static constexpr float kStars[][2] = {{0.08f, 0.07f}, {0.19f, 0.16f}, {0.31f, 0.05f},
                                        {0.66f, 0.09f}, {0.79f, 0.18f}, {0.9f, 0.06f},
                                        {0.55f, 0.2f},  {0.04f, 0.24f}, {0.96f, 0.27f}};
  // Round and upright things are sized by the shorter side, so they keep their proportions when
  // the picture gets wider. At 1280 by 720 a star's radius is 720 * 0.0035, about 2.5 pixels.
  const float unit = std::min(r.width, r.height);
  for (const auto& star : kStars) {
    const rt::Vec2 at{r.x + r.width * star[0], r.y + r.height * star[1]};
    // Tests the star's centre only, with the area's edges counted as inside. The areas must be in
    // the same coordinates as `r`.
    const bool onText = std::any_of(
        BackdropClearAreas().begin(), BackdropClearAreas().end(), [at](const rt::Rect& a) {
          return at.x >= a.x && at.x <= a.x + a.width && at.y >= a.y && at.y <= a.y + a.height;
        });
    if (k.stars && !onText)
      Disc(out, at, unit * 0.0035f, Tint(Color{1, 0.95f, 0.85f, 0.75f}, tint), src);
  }
  // The setting sun and its glow, behind the hills.
  const rt::Vec2 sun{r.x + r.width * 0.7f, r.y + r.height * (horizon - 0.015f)};
  // Two faint discs under the solid one add up to a glow that strengthens inwards. The centre is
  // just above the horizon, and the field painted later hides what hangs below it.
  Disc(out, sun, unit * 0.2f, Tint(WithAlpha(k.glow, 0.07f), tint), src);
  Disc(out, sun, unit * 0.13f, Tint(WithAlpha(k.halo, 0.1f), tint), src);
  Disc(out, sun, unit * 0.075f, C(k.sun), src);
  // Far hills, then a line of trees on them.
  const Color hill = C(k.hill);
  // Each row holds four corners as pairs: a fraction of the width, then an offset from the horizon
  // as a fraction of the height, negative upwards. The first and last corners sit on the horizon.
  static constexpr float kHills[][8] = {{0, 0, 0.1f, -0.065f, 0.26f, -0.035f, 0.42f, 0},
                                        {0.3f, 0, 0.48f, -0.045f, 0.62f, -0.05f, 0.82f, 0},
                                        {0.72f, 0, 0.9f, -0.075f, 1, -0.03f, 1, 0}};
  for (const auto& h : kHills) {
    const Vertex v[4] = {At(r, h[0], horizon + h[1], hill), At(r, h[2], horizon + h[3], hill),
                         At(r, h[4], horizon + h[5], hill), At(r, h[6], horizon + h[7], hill)};
    out.Polygon(v, 4, Layer::Ui, src);
  }
  const Color tree = C(k.tree);
  // Pairs of position and height. The half width is 0.22 of the height value but measured in
  // picture widths, so a tree of 0.05 reaches 0.011 of the width to each side. The foot dips below
  // the horizon, where the field covers it.
  static constexpr float kTrees[][2] = {{0.03f, 0.05f},  {0.06f, 0.07f}, {0.09f, 0.045f},
                                        {0.34f, 0.035f}, {0.37f, 0.05f}, {0.6f, 0.04f},
                                        {0.87f, 0.06f},  {0.9f, 0.085f}, {0.94f, 0.05f}};
  for (const auto& t : kTrees) {
    const float x = t[0], height = t[1];
    Triangle(out, {r.x + r.width * (x - height * 0.22f), r.y + r.height * (horizon + 0.004f)},
             {r.x + r.width * x, r.y + r.height * (horizon - height)},
             {r.x + r.width * (x + height * 0.22f), r.y + r.height * (horizon + 0.004f)}, tree,
             src);
  }
  // The field, and the lane from the hills to the player.
  Band(out, r, horizon, 1, C(k.fieldFar), C(k.fieldNear), src);
  constexpr int kLaneStrips = 10;
  const Color far = C(k.laneFar), near = C(k.laneNear);
  for (int i = 0; i < kLaneStrips; ++i) {
    const float t0 = static_cast<float>(i) / kLaneStrips;
    const float t1 = static_cast<float>(i + 1) / kLaneStrips;
    const float y0 = horizon + (1 - horizon) * t0, y1 = horizon + (1 - horizon) * t1;
    // Half the lane's width, growing evenly from 0.008 at the horizon to 0.22 at the bottom edge,
    // so the lane goes from 1.6% to 44% of the picture's width. Halfway down it is 0.114 each
    // side.
    const float w0 = 0.008f + 0.212f * t0, w1 = 0.008f + 0.212f * t1;
    const Color a = Mix(far, near, t0), b = Mix(far, near, t1);
    const Vertex lane[4] = {At(r, 0.5f - w0, y0, a), At(r, 0.5f + w0, y0, a),
                            At(r, 0.5f + w1, y1, b), At(r, 0.5f - w1, y1, b)};
    out.Polygon(lane, 4, Layer::Ui, src);
  }
  // The house beside the lane, its window lit.
  const Color wall = C(k.wall);
  // `hx`, `hy` is the bottom left corner of the walls and `hs` their height; the rest of the house
  // is measured from these.
  const float hx = r.x + r.width * 0.8f, hy = r.y + r.height * 0.75f;
  const float hs = unit * 0.11f;
  Box(out, hx, hy - hs, hs * 1.4f, hs, wall, src);
  // The chimney's foot, 1.25 of `hs` above the ground, lies just under the roof's slope there, so
  // it does not float.
  Box(out, hx + hs * 1.0f, hy - hs * 1.75f, hs * 0.18f, hs * 0.5f, wall, src);
  // The roof overhangs the walls by 0.15 of `hs` on both sides and sinks one pixel into them, so
  // no line of background shows between.
  Triangle(out, {hx - hs * 0.15f, hy - hs + 1}, {hx + hs * 0.7f, hy - hs * 1.6f},
           {hx + hs * 1.55f, hy - hs + 1}, wall, src);
  Box(out, hx + hs * 0.2f, hy - hs * 0.7f, hs * 0.34f, hs * 0.3f, C(k.window), src);
  Box(out, hx + hs * 0.85f, hy - hs * 0.62f, hs * 0.3f, hs * 0.62f, C(k.door), src);
  // The herd on its way, small against the hills.
  const Color beast = C(k.beast);
  Animal(out, 2, {r.x + r.width * 0.13f, r.y + r.height * 0.655f}, unit * 0.05f, beast, src);
  Animal(out, 1, {r.x + r.width * 0.25f, r.y + r.height * 0.68f}, unit * 0.045f, beast, src);
  Animal(out, 0, {r.x + r.width * 0.36f, r.y + r.height * 0.7f}, unit * 0.04f, beast, src);
  // Smaller and higher up than the wolf before it, which makes it look farther away.
  Animal(out, 0, {r.x + r.width * 0.41f, r.y + r.height * 0.665f}, unit * 0.032f, beast, src);
}

// One side of a polygon's cut at the column x = `edge`: what lies left of it (`keepRight`
// false) or right of it, corners on the cut shaded between their neighbours.
std::vector<Vertex> CutAt(const std::vector<Vertex>& in, float edge, bool keepRight) {
  // Walks the polygon's edges once, keeping the corners on the wanted side and adding one wherever
  // an edge crosses the cut. A convex polygon stays convex, the order of corners is kept, and a
  // polygon wholly outside gives an empty list.
  std::vector<Vertex> out;
  auto inside = [&](const Vertex& v) { return keepRight ? v.x >= edge : v.x <= edge; };
  for (size_t i = 0; i < in.size(); ++i) {
    const Vertex& a = in[i];
    // The remainder joins the last corner back to the first, so the closing edge is cut as well.
    const Vertex& b = in[(i + 1) % in.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) {
      // The divisor cannot be zero: the two ends are on different sides, so their x differs. With
      // the cut at 100 and corners at 80 and 120, t is 0.5, and the height and colour are taken
      // halfway.
      const float t = (edge - a.x) / (b.x - a.x);
      out.push_back({edge, a.y + (b.y - a.y) * t, Mix(a.color, b.color, t)});
    }
  }
  return out;
}

// Keeps what was drawn from command `from` on to the columns from x0 to x1: polygons and
// rectangles are cut there, any other shape stays only if its middle lies between them. So two
// places' landscapes stand side by side, each on its share of the screen.
void KeepColumns(DrawList& out, size_t from, float x0, float x1) {
  std::vector<Command> kept;
  for (size_t i = from; i < out.commands.size(); ++i) {
    Command c = out.commands[i];
    if (c.kind == CommandKind::Polygon) {
      // Copied out because new corners are appended to the same vector below, which may move its
      // storage.
      std::vector<Vertex> corners(out.vertices.begin() + c.first,
                                  out.vertices.begin() + c.first + c.count);
      // First drops what lies left of x0, then what lies right of x1 from the result.
      corners = CutAt(CutAt(corners, x0, true), x1, false);
      // Fewer than three corners enclose no area, so the command is dropped.
      if (corners.size() < 3) continue;
      // The cut shape can have more corners than the old one, so it goes at the end of the vertex
      // list instead of overwriting its place. Vertices that other commands point to are left as
      // they were.
      c.first = static_cast<uint32_t>(out.vertices.size());
      c.count = static_cast<uint32_t>(corners.size());
      c.color = corners.front().color;
      out.vertices.insert(out.vertices.end(), corners.begin(), corners.end());
    } else if (c.kind == CommandKind::Rect) {
      // A rectangle from 50 to 150 cut to the columns 100 to 200 keeps 100 to 150. One that ends
      // at or before x0, or starts at or after x1, is dropped.
      const float left = std::max(c.rect.x, x0), right = std::min(c.rect.x + c.rect.width, x1);
      if (right <= left) continue;
      c.rect.x = left;
      c.rect.width = right - left;
    } else {
      const float middle = c.rect.x + c.rect.width / 2;
      // The left bound is included and the right one is not, so a shape centred exactly on the
      // border between two shares belongs to just one of them. A kept shape is not trimmed and may
      // reach over the border.
      if (middle < x0 || middle >= x1) continue;
    }
    kept.push_back(std::move(c));
  }
  // Commands before `from` stay untouched, and the kept ones follow in their old order, which the
  // painting from back to front needs.
  out.commands.resize(from);
  out.commands.insert(out.commands.end(), kept.begin(), kept.end());
}

}  // namespace

// Replaces the whole list instead of adding to it, so an empty vector brings all stars back. It
// affects backdrops drawn after the call.
void KeepBackdropClearOf(std::vector<rt::Rect> areas) {
  BackdropClearAreas() = std::move(areas);
}

void DrawButton(DrawList& out, rt::Rect r, ButtonLook look, Color tint, float scale,
                const rt::SceneObject* source) {
  // Deep enough that a white caption reads on it (4.5:1 and more).
  Color top{0.74f, 0.34f, 0.06f, 1}, bottom{0.58f, 0.24f, 0.04f, 1}, edge{0.3f, 0.12f, 0.02f, 1};
  // How far the button's dark side shows below its face.
  float drop = 5 * scale;
  switch (look) {
    case ButtonLook::Normal:
      break;
    case ButtonLook::Hover:
      top = Shade(top, 1.06f);
      bottom = Shade(bottom, 1.1f);
      break;
    case ButtonLook::Pressed:
      top = Shade(top, 0.82f);
      bottom = Shade(bottom, 0.78f);
      // The face sinks by 0.8 of the drop and 0.2 of it remains, so the lower edge stays in place
      // while the face moves. At scale 1 the face goes down 4 and the side shrinks from 5 to 1,
      // which still ends 5 below the resting position.
      r.y += drop * 0.8f;
      drop *= 0.2f;
      break;
    case ButtonLook::Disabled:
      top = {0.28f, 0.28f, 0.28f, 0.95f};
      bottom = {0.22f, 0.22f, 0.22f, 0.95f};
      edge = {0.16f, 0.16f, 0.16f, 0.95f};
      break;
  }
  // Tinted after the switch, so the tint and its alpha apply to every look, the disabled grey
  // included.
  top = Tint(top, tint);
  bottom = Tint(bottom, tint);
  edge = Tint(edge, tint);
  const float radius = std::min(r.height * 0.3f, 22 * scale);
  // The edge colour is laid down twice: lowered by the drop as the button's side, then at the
  // face's own place as its border.
  out.RoundedRect({r.x, r.y + drop, r.width, r.height}, radius, edge, edge, Layer::Ui, source);
  out.RoundedRect(r, radius, edge, edge, Layer::Ui, source);
  const float b = std::max(1.5f, 3 * scale);
  out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, radius - b, top, bottom,
                  Layer::Ui, source);
  // A faint sheen over the upper part of the face, fading from 10% to 2% white. Its alpha is
  // multiplied by the tint's, so it fades out together with the button.
  out.RoundedRect({r.x + 2 * b, r.y + 2 * b, r.width - 4 * b, r.height * 0.38f}, radius - 2 * b,
                  Color{1, 1, 1, 0.1f * tint.a}, Color{1, 1, 1, 0.02f * tint.a}, Layer::Ui, source);
}

// Picks the picture by name. The fill amount matters to the unnamed sprite, "ring", "cooldown" and
// "healthbar"; the others are drawn whole. An empty name gives a plain rectangle in the tint
// colour, and an unknown name gets the slate plate at the end.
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
    // The dark panel is inset by 8 and its corner reduced from 28 to 20 at scale 1, which leaves
    // an even golden frame.
    const float b = 8 * scale;
    out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, radius - b,
                    Tint(Color{0.2f, 0.22f, 0.32f, 0.96f}, tint),
                    Tint(Color{0.12f, 0.13f, 0.2f, 0.96f}, tint), Layer::Ui, source);
  } else if (sprite == "ring") {
    const float outer = std::min(r.width, r.height) / 2;
    Disc(out, r.center(), outer, Tint(Color{0.08f, 0.08f, 0.1f, 0.6f}, tint), source);
    // The progress ring is yellow while it fills and turns green when the clamped amount reaches
    // 1.
    out.Arc(r.center(), outer * 0.92f, outer * 0.62f, amount,
            Tint(amount >= 1 ? Color{0.45f, 0.95f, 0.35f, 1} : Color{1, 0.8f, 0.2f, 1}, tint),
            Layer::Ui, source);
    // The tower in the middle, so the ring reads as the tower's.
    const rt::Vec2 c = r.center();
    const float s = outer * 0.5f;
    DefenderIcon(out, 4, c, s, source);
  } else if (sprite == "cooldown") {
    // The sprite has two uses: without a fill method it is a dark disc, always whole, and with one
    // it is the translucent orange share given by `amount`.
    if (fillMethod == static_cast<int>(rt::Image::Fill::None))
      out.Arc(r.center(), std::min(r.width, r.height) / 2, 0, 1, Tint(Color{0, 0, 0, 0.45f}, tint),
              Layer::Ui, source);
    else
      FilledRect(out, r, Tint(Color{1, 0.55f, 0.1f, 0.5f}, tint), fillMethod, amount, source);
  } else if (sprite == "healthbar") {
    // The dark backing is drawn at full size and without the tint, so the missing part of the bar
    // stays readable behind the coloured one.
    out.Rect(r, Color{0.05f, 0.05f, 0.05f, 0.8f}, Layer::Ui, source);
    FilledRect(out, r, Tint(Color{0.25f, 0.85f, 0.3f, 1}, tint), fillMethod, amount, source);
  } else if (sprite.starts_with("arrow")) {
    // The tutorial's pointer: "arrow" points down at what it shows, "arrow.up", "arrow.left"
    // and "arrow.right" the other ways; drawn dark and a little larger first, as its outline.
    const char dir = sprite == "arrow.up"      ? 'u'
                     : sprite == "arrow.left"  ? 'l'
                     : sprite == "arrow.right" ? 'r'
                                               : 'd';
    const float o = 4 * scale;
    PointingArrow(out, {r.x - o, r.y - o, r.width + 2 * o, r.height + 2 * o}, dir,
                  Tint(Color{0.4f, 0.2f, 0, 1}, tint), source);
    PointingArrow(out, r, dir, Tint(Color{1, 0.85f, 0.15f, 1}, tint), source);
  } else if (sprite == "star_on") {
    const rt::Vec2 c = r.center();
    const float outer = std::min(r.width, r.height) * 0.5f;
    Star(out, c, outer, outer * 0.45f, Tint(Color{0.55f, 0.3f, 0.02f, 1}, tint),
         Tint(Color{0.45f, 0.22f, 0, 1}, tint), source);
    // The smaller, brighter star leaves the first one visible as a dark outline, and sits slightly
    // lower so the outline is a little thicker at the top.
    Star(out, {c.x, c.y + outer * 0.02f}, outer * 0.82f, outer * 0.37f,
         Tint(Color{1, 0.95f, 0.55f, 1}, tint), Tint(Color{0.98f, 0.66f, 0.08f, 1}, tint), source);
  } else if (sprite == "star_off") {
    const rt::Vec2 c = r.center();
    const float outer = std::min(r.width, r.height) * 0.5f;
    Star(out, c, outer, outer * 0.45f, Tint(Color{0.66f, 0.68f, 0.74f, 1}, tint),
         Tint(Color{0.5f, 0.52f, 0.58f, 1}, tint), source);
    // Here the pale star is the outline and the dark one covers its middle, so an unearned star
    // looks hollow.
    Star(out, {c.x, c.y + outer * 0.02f}, outer * 0.76f, outer * 0.33f,
         Tint(Color{0.2f, 0.21f, 0.29f, 1}, tint), Tint(Color{0.14f, 0.15f, 0.21f, 1}, tint),
         source);
  } else if (sprite == "lock") {
    Padlock(out, r, tint, scale, source);
  } else if (sprite == "checkbox") {
    const Color edge = Tint(Color{0.95f, 0.9f, 0.8f, 1}, tint);
    out.RoundedRect(r, 10 * scale, edge, edge, Layer::Ui, source);
    const float b = std::max(2.0f, 5 * scale);
    out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, 7 * scale,
                    Tint(Color{0.15f, 0.16f, 0.22f, 1}, tint),
                    Tint(Color{0.1f, 0.1f, 0.15f, 1}, tint), Layer::Ui, source);
  } else if (sprite == "tick") {
    TickMark(out, r, Tint(Color{0.35f, 0.92f, 0.35f, 1}, tint), source);
  } else if (sprite == "coin") {
    const rt::Vec2 c = r.center();
    const float radius = std::min(r.width, r.height) * 0.5f;
    Disc(out, c, radius, Tint(Color{0.62f, 0.38f, 0.05f, 1}, tint), source);
    Disc(out, c, radius * 0.86f, Tint(Color{1, 0.8f, 0.22f, 1}, tint), source);
    Ring(out, c, radius * 0.66f, radius * 0.54f, 0, rt::kPi * 2,
         Tint(Color{0.86f, 0.58f, 0.1f, 1}, tint), source);
    Disc(out, {c.x - radius * 0.3f, c.y - radius * 0.32f}, radius * 0.16f,
         Tint(Color{1, 1, 0.9f, 0.7f}, tint), source);
  } else if (sprite == "energy") {
    const rt::Vec2 c = r.center();
    const float radius = std::min(r.width, r.height) * 0.5f;
    Disc(out, c, radius, Tint(Color{0.08f, 0.22f, 0.5f, 1}, tint), source);
    Disc(out, c, radius * 0.86f, Tint(Color{0.22f, 0.56f, 0.95f, 1}, tint), source);
    // Stat 3 is the lightning bolt. StatIcon takes no tint, so the bolt keeps its yellow whatever
    // the tint is.
    StatIcon(out, 3, {c.x + radius * 0.04f, c.y}, radius * 1.35f, source);
  } else if (sprite == "plate") {  // a rounded plate in its own colour, lighter at the top
    // Here the tint is the plate's colour itself, not a factor on a built-in one.
    out.RoundedRect(r, std::min(r.width, r.height) * 0.14f, tint, Shade(tint, 0.72f), Layer::Ui,
                    source);
  } else if (sprite == "backdrop") {
    // A place's share of a page: the whole screen's landscape in its colours, kept to its share.
    const rt::PlaceBackdrop* place = source ? source->GetComponent<rt::PlaceBackdrop>() : nullptr;
    // The share needs its parent's rectangle to know the whole page. Without a place, a parent or
    // the parent's RectTransform, the menus' own landscape is drawn into `r`.
    const auto* parent =
        place && source->parent() ? source->parent()->GetComponent<rt::RectTransform>() : nullptr;
    if (place && parent) {
      // Remembers where this landscape's commands begin, so the cut leaves everything drawn
      // earlier alone. Each place is painted over the parent's whole rectangle, so horizons and
      // hills line up where neighbouring shares meet.
      const size_t from = out.commands.size();
      Backdrop(out, parent->ScreenRect(), tint, ColoursOf(*place), source);
      KeepColumns(out, from, r.x, r.x + r.width);
    } else {
      Backdrop(out, r, tint, BackdropColours{}, source);
    }
  } else if (sprite.starts_with("upgrade.")) {
    // from_chars leaves the value alone when it finds no number, so "upgrade." with no digits
    // after it stays at -1 and gets the plain plate of DrawUpgradePicture.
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
  // Keeps the tables below within bounds: any index outside 0 to 21 ends here with a grey plate.
  if (index < 0 || index > 21) {
    out.RoundedRect(r, r.width * 0.12f, Color{0.3f, 0.3f, 0.35f, 1}, Color{0.2f, 0.2f, 0.25f, 1},
                    Layer::Ui, source);
    return;
  }
  // 0..19: five defenders (Archer, Rifleman, Spearman, Swordman, Tower) for each of four
  // stats (Health, Damage, Range, Speed); 20 and 21: the dragon's damage and speed.
  static constexpr int kDefender[5] = {0, 1, 2, 3, 4};
  // Index 13 gives stat 13 / 5 = 2, range, and defender 13 % 5 = 3, the swordman. The last two do
  // not follow this pattern, so their stats are set by hand.
  const int stat = index < 20 ? index / 5 : (index == 20 ? 1 : 3);
  const int defender = index < 20 ? kDefender[index % 5] : 5;
  // One row for each stat, in the order StatIcon numbers them, with the colour at the top and then
  // at the bottom.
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
  // Moved a little up and left of the centre to leave room for the stat's badge in the lower
  // right.
  DefenderIcon(out, defender, {c.x - s * 0.06f, c.y - s * 0.04f}, s * 0.34f, source);
  // On a 100-pixel square the badge's centre is at 80, 80 and its radius is 17, so it ends 3
  // pixels inside the picture's edge.
  const rt::Vec2 corner{r.x + r.width - s * 0.2f, r.y + r.height - s * 0.2f};
  Disc(out, corner, s * 0.17f, Color{0.1f, 0.1f, 0.12f, 0.85f}, source);
  StatIcon(out, stat, corner, s * 0.24f, source);
}

// Draws the box and, when `on`, a tick over it. There is no tint here; a disabled box is shown by
// a grey edge and a duller tick, and keeps its state visible.
void DrawCheckbox(DrawList& out, rt::Rect r, bool on, bool enabled, float scale,
                  const rt::SceneObject* source) {
  const Color edge = enabled ? Color{0.95f, 0.9f, 0.8f, 1} : Color{0.55f, 0.55f, 0.55f, 1};
  out.RoundedRect(r, 6 * scale, edge, edge, Layer::Ui, source);
  const float b = std::max(2.0f, 3 * scale);
  out.RoundedRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b}, 4 * scale,
                  Color{0.15f, 0.16f, 0.22f, 1}, Color{0.1f, 0.1f, 0.15f, 1}, Layer::Ui, source);
  if (!on) return;
  TickMark(out, r, enabled ? Color{0.35f, 0.9f, 0.35f, 1} : Color{0.5f, 0.6f, 0.5f, 1}, source);
}

// Compares whole names. "button" is not among them: its hover, pressed and disabled looks come
// from DrawButton.
bool IsButtonFace(std::string_view sprite) {
  return sprite == "star_on" || sprite == "star_off" || sprite == "checkbox";
}

// Shows the button's state on a picture by changing what lies behind it, its tint or its place,
// and then draws the sprite once through DrawSprite. The sprite itself knows nothing of the state.
void DrawButtonFace(DrawList& out, std::string_view sprite, rt::Rect r, ButtonLook look, Color tint,
                    float scale, const rt::SceneObject* source) {
  switch (look) {
    case ButtonLook::Normal:
      break;
    case ButtonLook::Hover: {
      // A soft glow behind: the face's own colours are often already at full brightness.
      const float g = 6 * scale;
      // Added before the sprite, so it lies behind and shows as a rim of 6 pixels at scale 1. The
      // face itself is unchanged.
      out.RoundedRect({r.x - g, r.y - g, r.width + 2 * g, r.height + 2 * g},
                      std::min(r.width, r.height) * 0.3f, Color{1, 1, 1, 0.16f * tint.a},
                      Color{1, 1, 1, 0.08f * tint.a}, Layer::Ui, source);
      break;
    }
    case ButtonLook::Pressed:
      tint = Shade(tint, 0.85f);
      r.y += 3 * scale;
      break;
    case ButtonLook::Disabled:
      // Darkens the face and leaves 60% of its alpha, so a tint that is already half transparent
      // ends at 0.3.
      tint = WithAlpha(Shade(tint, 0.7f), tint.a * 0.6f);
      break;
  }
  DrawSprite(out, sprite, r, tint, static_cast<int>(rt::Image::Fill::None), 1, scale, source);
}

// Places the badge in the control's upper right corner. At scale 1 a control 80 high gets a badge
// of 25.6; at scale 0.5 the upper limit is 18, equal to the fixed minimum. `scale` must not be
// negative, or the clamp's limits would be the wrong way round.
rt::Rect KeyBadgeRect(rt::Rect control, std::string_view key, float scale) {
  // Never so small that its letter reads under 12 pixels (0.7 of the badge), on any screen.
  const float h = std::max(std::clamp(control.height * 0.32f, 22 * scale, 36 * scale), 18.0f);
  // One letter gives 0.55 + 0.45 = 1 times the height, a square. Three letters at a height of 22
  // give 36.3 + 9.9 = 46.2 pixels.
  const float w = std::max(h, h * 0.55f * static_cast<float>(key.size()) + h * 0.45f);
  return {control.x + control.width - w - 6 * scale, control.y + 6 * scale, w, h};
}

// Takes its place from KeyBadgeRect, so the rectangle that function reports is the one painted
// here. `dimmed` changes only the colours, not the size or position.
void DrawKeyBadge(DrawList& out, rt::Rect control, std::string_view key, float scale,
                  const rt::SceneObject* source, bool dimmed) {
  const rt::Rect badge = KeyBadgeRect(control, key, scale);
  const float h = badge.height;
  const Color plate = dimmed ? kDimBadgePlate : kBadgePlate;
  out.RoundedRect(badge, h * 0.25f, plate, plate, Layer::Ui, source);
  out.Text(badge, std::string(key), h * 0.7f, dimmed ? kDimBadgeKey : kBadgeKey,
           rt::Text::Align::Center, Layer::Ui, source);
}

}  // namespace fe
