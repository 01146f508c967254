#pragma once
// A small software rasteriser for pictures drawn without a screen: fills convex polygons and
// rectangles span by span straight into eight-bit RGBA pixels. SDL's own software renderer
// tests every pixel of each triangle's bounding box, which is several times slower for the
// large shapes of a battlefield.
#include <cstdint>

#include "frontend/DrawList.h"

namespace fe {

class Raster {
 public:
  // `pixels`: rows of `pitch` bytes, four bytes (R, G, B, A) a pixel.
  Raster(uint8_t* pixels, int width, int height, int pitch)
      : pixels_(pixels), width_(width), height_(height), pitch_(pitch) {}

  void Clear(rt::Color c);
  // A convex polygon in the colour of its corners' average, blended by its alpha.
  void Polygon(const Vertex* corners, size_t n);
  void Rect(rt::Rect r, rt::Color c);

 private:
  void Span(int y, int x0, int x1, const uint8_t rgba[4]);

  uint8_t* pixels_;
  int width_, height_, pitch_;
};

}  // namespace fe
