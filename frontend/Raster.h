#pragma once
// A small software rasteriser for pictures drawn without a screen: fills convex polygons and
// rectangles span by span straight into eight-bit RGBA pixels. SDL's own software renderer
// tests every pixel of each triangle's bounding box, which is several times slower for the
// large shapes of a battlefield.
#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/DrawList.h"

namespace fe {

class Raster {
 public:
  Raster() = default;
  // `pixels`: rows of `pitch` bytes, four bytes (R, G, B, A) a pixel.
  Raster(uint8_t* pixels, int width, int height, int pitch) { Into(pixels, width, height, pitch); }
  // Draws into other pixels from here on; shapes held for the old ones are dropped.
  void Into(uint8_t* pixels, int width, int height, int pitch);

  // Drawn at once, in the order called.
  void Clear(rt::Color c);
  // A convex polygon in the colour of its corners' average, blended by its alpha.
  void Polygon(const Vertex* corners, size_t n);
  void Rect(rt::Rect r, rt::Color c);

  // Held, then drawn by Release: the same picture as the calls above made in the same order,
  // but filled from the front back, so a pixel is written once, by the nearest opaque shape
  // over it, and then blended by the see-through ones in front of that. Up close a crowd hides
  // most of what is behind it; hidden parts cost no filling. Polygon corners are read at
  // Release: they must stay where they are until then.
  void HoldClear(rt::Color c);
  void HoldPolygon(const Vertex* corners, size_t n);
  void HoldRect(rt::Rect r, rt::Color c);
  void Release();

  // A Release of fewer shapes than this is drawn in order, without the written-pixel mask: a
  // few (a panel's between two texts) hide too little to be worth it.
  void MaskFrom(size_t shapes) { maskFrom_ = shapes; }

  // Runs task(0) to task(count - 1), on other threads at once where it can, returning when all
  // are done.
  using Spread = std::function<void(int count, const std::function<void(int)>& task)>;
  // From here on a Release of at least `fromShapes` shapes is drawn in `bands` strips of rows
  // through `spread`, each the whole held list clipped to its rows: the same pixels, as no
  // pixel depends on another row's. One band (the start) draws on the calling thread alone.
  // A few shapes (a panel between two texts) are not worth waking the threads for.
  void SpreadOver(int bands, Spread spread, size_t fromShapes = 256);

  // Pixels written since the raster began: opaque fills, and blends of see-through colours.
  uint64_t filled() const { return filled_; }
  uint64_t blended() const { return blended_; }

 private:
  struct Held {
    const Vertex* corners;  // null: a rectangle from x0 to x1
    uint32_t n;
    int x0, x1, y0, y1;  // rows y0 to y1 (past the end), columns x0 to x1 (a polygon's: about)
    uint8_t rgba[4];
  };
  // A see-through shape's stretch of a row with nothing opaque over it yet.
  struct Blend {
    int y, x0, x1;
    uint32_t shape;
  };
  // Rows y0 to y1 drawn by one task of a Release, with what it found and wrote.
  struct Band {
    int y0 = 0, y1 = 0;
    std::vector<Blend> blends;
    uint64_t filled = 0, blended = 0;
  };
  void Span(int y, int x0, int x1, const uint8_t rgba[4], uint64_t& filled, uint64_t& blended);
  void Draw(Band& band);
  // Front to back: fills what is still open of a row's stretch and closes it; or notes the
  // open parts as a see-through shape's blends.
  void Cover(int y, int x0, int x1, uint32_t colour, Band& band);
  void Note(int y, int x0, int x1, uint32_t shape, Band& band);
  // Narrows rows y0 to y1 to those with a pixel from x0 to x1 not yet written; false if none.
  bool Open(int x0, int x1, int& y0, int& y1) const;
  // Whether the words `first` to `last` of row y are all written.
  bool RowHidden(int first, int last, int y) const;

  uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0, pitch_ = 0;
  uint64_t filled_ = 0, blended_ = 0;
  std::vector<Held> held_;
  std::vector<Band> bands_;
  int spreadBands_ = 1;
  size_t spreadFrom_ = 0;
  size_t maskFrom_ = 8;
  Spread spread_;
  std::vector<uint64_t> closed_;  // a bit a pixel, rows of wordsPerRow_ words: written already
  int wordsPerRow_ = 0;
  std::vector<uint64_t> full_;  // a bit a word of closed_, rows of fullPerRow_: all written
  int fullPerRow_ = 0;
};

}  // namespace fe
