#pragma once
// One frame as a plain list of drawing commands in screen pixels (origin top left, y down),
// back to front. The scene drawer builds it from the engine; a backend (SDL today, a 2D
// canvas later) only has to fill polygons, rectangles, texts and pictures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/UI.h"

namespace fe {

struct Vertex {
  float x = 0, y = 0;
  rt::Color color{};
};

enum class CommandKind {
  Polygon,      // a convex polygon, one colour per corner
  Rect,         // a filled rectangle
  RoundedRect,  // a filled rectangle with round corners, shaded from `color` to `color2` down
  Text,         // a line or paragraph of text wrapped to the rectangle, shrunk to fit it
  Picture,      // a decoded picture stretched over the rectangle
};

// What a command belongs to, so tests (and a debugging overlay) can tell the shapes apart.
enum class Layer { Sky, Ground, World, Ui, Gui };

struct Command {
  CommandKind kind = CommandKind::Rect;
  Layer layer = Layer::Ui;
  rt::Color color{};              // rect and text colour; a polygon's first corner
  rt::Color color2{};             // a rounded rectangle's colour at its bottom
  float radius = 0;               // of a rounded rectangle's corners
  float shadow = 0;               // a text's dark copy this many pixels down and right; 0: none
  uint32_t first = 0, count = 0;  // polygon corners in DrawList::vertices
  rt::Rect rect;                  // rect, text and picture
  std::string text;
  float fontSize = 0;  // screen pixels
  rt::Text::Align align = rt::Text::Align::Center;
  std::shared_ptr<const rt::Picture> picture;
  const rt::SceneObject* source = nullptr;  // the object drawn, when there is one
};

class DrawList {
 public:
  int width = 0, height = 0;  // the screen the commands are for
  rt::Color clear{0, 0, 0, 1};
  std::vector<Command> commands;
  std::vector<Vertex> vertices;

  void Clear(int screenWidth, int screenHeight) {
    width = screenWidth;
    height = screenHeight;
    commands.clear();
    vertices.clear();
  }

  // Adds a convex polygon; fewer than three corners draw nothing.
  Command* Polygon(const Vertex* corners, size_t n, Layer layer,
                   const rt::SceneObject* source = nullptr);
  Command& Rect(rt::Rect r, rt::Color c, Layer layer = Layer::Ui,
                const rt::SceneObject* source = nullptr);
  Command& Text(rt::Rect r, std::string text, float size, rt::Color c, rt::Text::Align align,
                Layer layer = Layer::Ui, const rt::SceneObject* source = nullptr);
  Command& Picture(rt::Rect r, std::shared_ptr<const rt::Picture> picture, rt::Color tint,
                   Layer layer = Layer::Ui, const rt::SceneObject* source = nullptr);

  // Shapes made of polygons, for the interface's looks.
  void RoundedRect(rt::Rect r, float radius, rt::Color top, rt::Color bottom, Layer layer,
                   const rt::SceneObject* source = nullptr);
  // A pie or ring from the top, clockwise, over `amount` (0..1) of the circle; inner 0: a pie.
  void Arc(rt::Vec2 centre, float outer, float inner, float amount, rt::Color c, Layer layer,
           const rt::SceneObject* source = nullptr);
  // A line `thickness` pixels wide as a quad.
  void Line(rt::Vec2 a, rt::Vec2 b, float thickness, rt::Color c, Layer layer,
            const rt::SceneObject* source = nullptr);
};

rt::Color Mix(rt::Color a, rt::Color b, float t);
rt::Color Shade(rt::Color c, float factor);  // scales r, g, b; keeps alpha
rt::Color WithAlpha(rt::Color c, float alpha);
rt::Color Tint(rt::Color c, rt::Color by);  // component-wise product

}  // namespace fe
