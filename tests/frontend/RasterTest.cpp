// The software rasteriser of off-screen pictures: which pixels a shape covers, how see-through
// colours mix, and that nothing is written outside the picture.
#include "frontend/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr int kPitch = kSide * 4 + 8;  // rows with padding, as surfaces have

struct Picture {
  // One spare row above and below: a write outside the picture lands there.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(kPitch) * (kSide + 2), 7);
  fe::Raster raster{bytes.data() + kPitch, kSide, kSide, kPitch};

  const uint8_t* At(int x, int y) const {
    return &bytes[static_cast<size_t>(kPitch) * static_cast<size_t>(y + 1) +
                  static_cast<size_t>(x) * 4];
  }
  int Covered(uint8_t red) const {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        n += At(x, y)[0] == red;
    return n;
  }
  bool SparesUntouched() const {
    for (size_t i = 0; i < static_cast<size_t>(kPitch); ++i)
      if (bytes[i] != 7 || bytes[bytes.size() - 1 - i] != 7) return false;
    for (int y = 0; y < kSide; ++y)
      for (int i = kSide * 4; i < kPitch; ++i)
        if (bytes[static_cast<size_t>(kPitch) * static_cast<size_t>(y + 1) +
                  static_cast<size_t>(i)] != 7)
          return false;
    return true;
  }
};

fe::Vertex V(float x, float y, rt::Color c = {1, 0, 0, 1}) {
  return {x, y, c};
}

TEST(Raster, ShapesCoverThePixelsWhoseCentresTheyHold) {
  const struct {
    std::vector<fe::Vertex> corners;
    int covered;
  } cases[] = {
      {{V(10, 10), V(20, 10), V(20, 20), V(10, 20)}, 100},
      {{V(10.4f, 10), V(20.4f, 10), V(20.4f, 20), V(10.4f, 20)}, 100},  // shifted under a half
      {{V(0, 0), V(8, 0), V(0, 8)}, 28},  // centres on the long edge belong to the next shape
      {{V(-10, -10), V(50, -10), V(50, 50), V(-10, 50)}, kSide * kSide},  // beyond every edge
      {{V(5, 5), V(5, 5), V(6, 9)}, 0},                                   // no area
  };
  for (const auto& c : cases) {
    Picture p;
    p.raster.Clear({0, 0, 0, 1});
    p.raster.Polygon(c.corners.data(), c.corners.size());
    EXPECT_EQ(p.Covered(255), c.covered);
    EXPECT_TRUE(p.SparesUntouched());
  }
}

TEST(Raster, SeeThroughColoursMixWithWhatIsBeneath) {
  Picture p;
  p.raster.Clear({0, 0, 1, 1});
  p.raster.Rect({0, 0, 16, 16}, {1, 0, 0, 0.5f});
  p.raster.Rect({16, 0, 16, 16}, {1, 0, 0, 0});  // fully clear: nothing changes
  const uint8_t* mixed = p.At(4, 4);
  EXPECT_NEAR(mixed[0], 128, 1);
  EXPECT_NEAR(mixed[2], 127, 1);
  EXPECT_EQ(mixed[3], 255);
  EXPECT_EQ(p.At(20, 4)[2], 255);
  EXPECT_EQ(p.At(20, 4)[0], 0);
  p.raster.Rect({-100, 30, 500, 100}, {0, 1, 0, 1});
  EXPECT_TRUE(p.SparesUntouched());
}

TEST(Raster, ColoursRoundToTheNearestByteHalvesUp) {
  // Each byte's halfway point and the floats either side of it, and past both ends.
  std::vector<float> values{-0.5f, 0, 1, 1.5f};
  for (int k = 0; k < 255; ++k) {
    const float half = (static_cast<float>(k) + 0.5f) / 255;
    values.insert(values.end(), {std::nextafter(half, 0.0f), half, std::nextafter(half, 1.0f)});
  }
  for (const float v : values) {
    uint8_t pixel[4] = {};
    fe::Raster(pixel, 1, 1, 4).Rect({0, 0, 1, 1}, {v, 0, 0, 1});
    EXPECT_EQ(pixel[0], std::lround(std::clamp(v, 0.0f, 1.0f) * 255)) << v;
  }
}

TEST(Raster, ABlendOfManyPixelsAtOnceGivesTheBytesOfOnePixelAtATime) {
  // Every background byte under every alpha: a wide stretch (blended several pixels at once)
  // against the same stretch one pixel at a time.
  constexpr int kWide = 256;
  for (int alpha = 1; alpha < 255; ++alpha) {
    std::vector<uint8_t> wide(kWide * 4), narrow;
    for (int x = 0; x < kWide; ++x) {
      const uint8_t under[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                                static_cast<uint8_t>(x * 7 + alpha), static_cast<uint8_t>(x * 3)};
      std::copy(under, under + 4, wide.begin() + x * 4);
    }
    narrow = wide;
    const rt::Color colour{0.2f + 0.003f * static_cast<float>(alpha), 1, 0,
                           static_cast<float>(alpha) / 255};
    fe::Raster(wide.data(), kWide, 1, kWide * 4).Rect({0, 0, kWide, 1}, colour);
    fe::Raster one(narrow.data(), kWide, 1, kWide * 4);
    for (int x = 0; x < kWide; ++x)
      one.Rect({static_cast<float>(x), 0, 1, 1}, colour);
    ASSERT_EQ(wide, narrow) << "alpha " << alpha;
  }
}

// Held shapes are filled nearest first; the picture must be the one drawing them in order
// gives, pixel for pixel, whatever covers what.
struct Shape {
  std::vector<fe::Vertex> corners;  // none: the rectangle
  rt::Rect rect;
  rt::Color color;
};

struct Canvas {
  int width, height, pitch;
  std::vector<uint8_t> bytes;
  Canvas(int w, int h)
      : width(w),
        height(h),
        pitch(w * 4 + 12),
        bytes(static_cast<size_t>(pitch) * static_cast<size_t>(h + 2), 7) {}
  uint8_t* Pixels() { return bytes.data() + pitch; }
};

// The shapes drawn in order, or held and released; a null shape stands for a text, across
// which nothing may be held.
Canvas Paint(int width, int height, const std::vector<const Shape*>& shapes, bool held,
             fe::Raster& raster) {
  Canvas canvas(width, height);
  raster.Into(canvas.Pixels(), width, height, canvas.pitch);
  if (held)
    raster.HoldClear({0.1f, 0.2f, 0.3f, 1});
  else
    raster.Clear({0.1f, 0.2f, 0.3f, 1});
  for (const Shape* s : shapes) {
    if (!s) {
      raster.Release();
    } else if (s->corners.empty()) {
      held ? raster.HoldRect(s->rect, s->color) : raster.Rect(s->rect, s->color);
    } else {
      held ? raster.HoldPolygon(s->corners.data(), s->corners.size())
           : raster.Polygon(s->corners.data(), s->corners.size());
    }
  }
  raster.Release();
  return canvas;
}

// Where two pictures first differ, for the failure's message.
std::string FirstDifference(const Canvas& a, const Canvas& b) {
  for (size_t i = 0; i < a.bytes.size(); ++i)
    if (a.bytes[i] != b.bytes[i]) {
      const long row = static_cast<long>(i / static_cast<size_t>(a.pitch)) - 1;
      const long column = static_cast<long>(i % static_cast<size_t>(a.pitch)) / 4;
      return "at x " + std::to_string(column) + ", y " + std::to_string(row) + ": " +
             std::to_string(a.bytes[i]) + " in order, " + std::to_string(b.bytes[i]) + " held";
    }
  return "";
}

void ExpectSamePicture(int width, int height, const std::vector<Shape>& shapes,
                       const std::string& what, const std::vector<size_t>& texts = {}) {
  std::vector<const Shape*> list;
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (std::find(texts.begin(), texts.end(), i) != texts.end()) list.push_back(nullptr);
    list.push_back(&shapes[i]);
  }
  fe::Raster plain, held, few;
  held.MaskFrom(1);  // however few there are
  const Canvas a = Paint(width, height, list, false, plain);
  const Canvas b = Paint(width, height, list, true, held);
  EXPECT_EQ(FirstDifference(a, b), "") << what;
  EXPECT_LE(held.filled(), plain.filled()) << what;
  EXPECT_EQ(FirstDifference(a, Paint(width, height, list, true, few)), "") << what << ", as held";
  // In strips of rows, taken last first (as threads may), seams inside shapes and on their
  // edges; a strip for every row at most.
  for (const int bands : {2, 3, 7, height}) {
    fe::Raster strips;
    strips.MaskFrom(1);
    strips.SpreadOver(
        bands,
        [](int count, const std::function<void(int)>& task) {
          for (int i = count; i-- > 0;)
            task(i);
        },
        0);
    const Canvas c = Paint(width, height, list, true, strips);
    EXPECT_EQ(FirstDifference(a, c), "") << what << " in " << bands << " strips";
    EXPECT_EQ(strips.filled(), held.filled()) << what << " in " << bands << " strips";
  }
}

Shape Box(float x, float y, float w, float h, rt::Color c, bool polygon = true) {
  if (!polygon) return {{}, {x, y, w, h}, c};
  return {{V(x, y, c), V(x + w, y, c), V(x + w, y + h, c), V(x, y + h, c)}, {}, c};
}

TEST(Raster, HeldShapesGiveThePictureDrawnInOrder) {
  const rt::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, glass{1, 1, 1, 0.4f}, smoke{0, 0, 0, 0.3f};
  const struct {
    const char* what;
    int width, height;
    std::vector<Shape> shapes;
    std::vector<size_t> texts;  // a text stands before these shapes
  } cases[] = {
      {"a near square over part of a far one",
       96,
       40,
       {Box(10, 5, 50, 30, red), Box(30, 10, 50, 20, green)},
       {}},
      {"the far one wholly hidden",
       96,
       40,
       {Box(20, 10, 10, 10, red), Box(5, 5, 60, 30, green)},
       {}},
      {"see-through between two opaque ones",
       96,
       40,
       {Box(0, 0, 96, 40, red), Box(10, 5, 60, 30, glass), Box(40, 0, 20, 40, green)},
       {}},
      {"two see-through ones over each other keep their order",
       96,
       40,
       {Box(10, 5, 50, 30, glass), Box(30, 10, 50, 20, smoke), Box(20, 0, 8, 40, glass)},
       {}},
      {"a see-through one hidden behind an opaque one",
       96,
       40,
       {Box(20, 10, 10, 10, smoke), Box(5, 5, 60, 30, green)},
       {}},
      {"stretches meeting at the 64-pixel words",
       200,
       8,
       {Box(0, 0, 63, 8, red), Box(63, 0, 2, 8, green), Box(127, 0, 2, 4, glass),
        Box(64, 2, 64, 4, green), Box(60, 1, 70, 3, smoke), Box(128, 0, 72, 8, red)},
       {}},
      {"a row ending inside a word: the last column, and past it",
       70,
       6,
       {Box(60, 0, 9, 6, red), Box(69, 0, 1, 3, green), Box(65, 2, 30, 2, glass),
        Box(-5, 4, 100, 1, smoke, false)},
       {}},
      {"shapes beyond every edge",
       96,
       40,
       {Box(-30, -30, 40, 40, red), Box(80, 30, 50, 50, green), Box(-10, 15, 200, 5, glass),
        Box(40, -100, 5, 300, red, false), Box(-1000, -1000, 3000, 3000, smoke, false)},
       {}},
      {"a text between shapes: those after it are drawn over those before",
       96,
       40,
       {Box(10, 5, 50, 30, red), Box(30, 10, 50, 20, green), Box(0, 0, 40, 40, glass)},
       {1, 2}},
      {"rectangles and polygons alike, fully clear ones skipped",
       96,
       40,
       {Box(10, 5, 50, 30, red, false), Box(30, 10, 50, 20, {0, 1, 0, 0}),
        Box(30, 10, 50, 20, {0, 1, 0, 0}, false), Box(35, 12, 20, 10, glass, false)},
       {}},
  };
  for (const auto& c : cases)
    ExpectSamePicture(c.width, c.height, c.shapes, c.what, c.texts);
}

TEST(Raster, HeldShapesMatchTheOrderOverManyRandomScenes) {
  // Convex polygons round a centre (corners on an ellipse), rectangles, thin slivers and
  // shapes past the edges, opaque and see-through, on screens a word wide and not.
  std::mt19937 random(25);
  auto uniform = [&](float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(random);
  };
  for (int scene = 0; scene < 60; ++scene) {
    const int width = scene % 3 == 0 ? 128 : 97 + scene, height = 30 + scene % 17;
    std::vector<Shape> shapes;
    const int count = 5 + scene * 3;
    for (int i = 0; i < count; ++i) {
      const rt::Color colour{uniform(0, 1), uniform(0, 1), uniform(0, 1),
                             uniform(0, 1) < 0.7f ? 1 : uniform(0, 1)};
      const float cx = uniform(-20, static_cast<float>(width) + 20),
                  cy = uniform(-20, static_cast<float>(height) + 20);
      const float rx = uniform(0.2f, 40), ry = uniform(0.2f, 25);
      if (i % 7 == 3) {
        shapes.push_back(Box(cx - rx, cy - ry, 2 * rx, 2 * ry, colour, false));
        continue;
      }
      const int corners = 3 + static_cast<int>(uniform(0, 6));
      std::vector<float> angles;
      for (int k = 0; k < corners; ++k)
        angles.push_back(uniform(0, 6.2831853f));
      std::sort(angles.begin(), angles.end());
      Shape s{{}, {}, colour};
      for (float a : angles)
        s.corners.push_back(V(cx + rx * std::cos(a), cy + ry * std::sin(a), colour));
      shapes.push_back(s);
    }
    std::vector<size_t> texts;
    if (scene % 4 == 1) texts = {static_cast<size_t>(count / 3), static_cast<size_t>(count / 2)};
    ExpectSamePicture(width, height, shapes, "scene " + std::to_string(scene), texts);
  }
}

TEST(Raster, HeldShapesWriteEachPixelOnceUnderACrowd) {
  // Ten opaque squares stacked on one spot: drawn in order each fills its 400 pixels; held,
  // only the nearest one is filled (and the clear round it).
  std::vector<Shape> shapes;
  for (int i = 0; i < 10; ++i)
    shapes.push_back(Box(10, 10, 20, 20, {0.1f * static_cast<float>(i), 0, 0, 1}));
  std::vector<const Shape*> list;
  for (const Shape& s : shapes)
    list.push_back(&s);
  fe::Raster plain, held;
  held.MaskFrom(1);
  Paint(40, 40, list, false, plain);
  Paint(40, 40, list, true, held);
  EXPECT_EQ(plain.filled(), 1600u + 10 * 400);
  EXPECT_EQ(held.filled(), 1600u);
}

}  // namespace
