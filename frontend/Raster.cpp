#include "frontend/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fe {
namespace {

void ToBytes(rt::Color c, uint8_t out[4]) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(std::lround(std::clamp(v[i], 0.0f, 1.0f) * 255));
}

}  // namespace

void Raster::Span(int y, int x0, int x1, const uint8_t rgba[4]) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (y < 0 || y >= height_ || x0 >= x1) return;
  uint8_t* p = pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + static_cast<ptrdiff_t>(x0) * 4;
  const int n = x1 - x0;
  if (rgba[3] == 255) {
    uint32_t word;
    std::memcpy(&word, rgba, 4);
    auto* q = reinterpret_cast<uint32_t*>(p);
    std::fill(q, q + n, word);
    return;
  }
  const uint32_t a = rgba[3], keep = 255 - a;
  const uint32_t r = rgba[0] * a, g = rgba[1] * a, b = rgba[2] * a;
  for (int i = 0; i < n; ++i, p += 4) {
    p[0] = static_cast<uint8_t>((r + p[0] * keep + 127) / 255);
    p[1] = static_cast<uint8_t>((g + p[1] * keep + 127) / 255);
    p[2] = static_cast<uint8_t>((b + p[2] * keep + 127) / 255);
    p[3] = static_cast<uint8_t>(std::min<uint32_t>(255, a + p[3] * keep / 255));
  }
}

void Raster::Clear(rt::Color c) {
  uint8_t rgba[4];
  ToBytes(c, rgba);
  rgba[3] = 255;
  for (int y = 0; y < height_; ++y)
    Span(y, 0, width_, rgba);
}

void Raster::Rect(rt::Rect r, rt::Color c) {
  uint8_t rgba[4];
  ToBytes(c, rgba);
  if (rgba[3] == 0) return;
  // Pixels whose centres lie inside, as the polygons are filled.
  const int x0 = static_cast<int>(std::ceil(r.x - 0.5f));
  const int x1 = static_cast<int>(std::ceil(r.x + r.width - 0.5f));
  const int y0 = std::max(0, static_cast<int>(std::ceil(r.y - 0.5f)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(r.y + r.height - 0.5f)));
  for (int y = y0; y < y1; ++y)
    Span(y, x0, x1, rgba);
}

void Raster::Polygon(const Vertex* v, size_t n) {
  if (n < 3) return;
  rt::Color sum{0, 0, 0, 0};
  float top = v[0].y, bottom = v[0].y;
  for (size_t i = 0; i < n; ++i) {
    sum.r += v[i].color.r;
    sum.g += v[i].color.g;
    sum.b += v[i].color.b;
    sum.a += v[i].color.a;
    top = std::min(top, v[i].y);
    bottom = std::max(bottom, v[i].y);
  }
  const float k = 1.0f / static_cast<float>(n);
  uint8_t rgba[4];
  ToBytes({sum.r * k, sum.g * k, sum.b * k, sum.a * k}, rgba);
  if (rgba[3] == 0) return;
  const int y0 = std::max(0, static_cast<int>(std::ceil(top - 0.5f)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom - 0.5f)));
  if (y0 >= y1) return;
  // Down the two chains of edges from the top corner to the bottom one, each row a
  // multiply-add per side: a convex polygon meets a row's centre line in one stretch.
  size_t topIndex = 0, bottomIndex = 0;
  for (size_t i = 1; i < n; ++i) {
    if (v[i].y < v[topIndex].y) topIndex = i;
    if (v[i].y > v[bottomIndex].y) bottomIndex = i;
  }
  struct Chain {
    const Vertex* v;
    size_t n, step;
    size_t at = 0;  // the edge from v[at] to v[at + step] (mod n)
    float slope = 0;
    size_t Next() const { return (at + step) % n; }
    // Moves on to the edge that crosses height `cy`; false once past the bottom.
    bool Reach(float cy, size_t bottom) {
      bool moved = false;
      while (v[Next()].y <= cy) {
        at = Next();
        if (at == bottom) return false;
        moved = true;
      }
      if (moved || slope == 0) {
        const Vertex& a = v[at];
        const Vertex& b = v[Next()];
        slope = (b.x - a.x) / (b.y - a.y);
      }
      return true;
    }
    float X(float cy) const { return v[at].x + (cy - v[at].y) * slope; }
  };
  Chain one{v, n, 1, topIndex}, other{v, n, n - 1, topIndex};
  for (int y = y0; y < y1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    if (!one.Reach(cy, bottomIndex) || !other.Reach(cy, bottomIndex)) break;
    const float a = one.X(cy), b = other.X(cy);
    Span(y, static_cast<int>(std::ceil(std::min(a, b) - 0.5f)),
         static_cast<int>(std::ceil(std::max(a, b) - 0.5f)), rgba);
  }
}

}  // namespace fe
