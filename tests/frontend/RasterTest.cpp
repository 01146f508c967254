// The software rasteriser of off-screen pictures: which pixels a shape covers, how see-through
// colours mix, and that nothing is written outside the picture.
#include "frontend/Raster.h"

#include <gtest/gtest.h>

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

}  // namespace
