// PNGs whose chunks do not hold together are refused before the decoder sees them, each with
// its real reason; sound ones, interlaced or not, still decode to their palette's colours.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "platform/Picture.h"
#include "support/PngBuilder.h"

namespace {

using vdtest::Bytes;
using vdtest::Png;

// The span only views the vector. A temporary such as Png{}.Encode() lives until the calling
// expression ends, which covers the decode.
rt::DecodedPicture Decode(const Bytes& bytes) {
  return rt::DecodePicture(std::span<const std::uint8_t>(bytes));
}

TEST(PictureCheckTest, BrokenPngsAreRefusedWithTheirRealReason) {
  Png outside;
  outside.raw = {0, 0, 1, 255, 0};
  Png twoBit;
  twoBit.depth = 2;
  twoBit.raw = {0, 0b00011011};  // indices 0, 1, 2, 3: a palette of 2 has no 2 or 3
  Png filtered;
  filtered.raw = {1, 0, 1, 254, 0};  // "sub": 0, 1, 255, 255
  Png noPalette;
  noPalette.palette.clear();
  Png noEnd;
  noEnd.end = false;
  Png huge;
  huge.width = huge.height = 5000;
  Png depth;
  depth.depth = 3;
  Png filter;
  filter.raw = {7, 0, 0, 0, 0};
  Png bomb;
  bomb.raw.assign(1 << 20, 0);
  Png shortData;
  shortData.height = 3;
  Png longPalette;
  longPalette.palette.assign(257 * 3, 0);
  // Seven passes of a 3x3 interlaced image; the last pass (row 1) holds an index past the palette.
  Png interlaced;
  interlaced.width = interlaced.height = 3;
  interlaced.interlace = 1;
  // Passes 1, 4, 5, 6 (two rows) and 7, each row a filter byte and its indices.
  interlaced.raw = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 5, 1, 1};

  // Checksums: each chunk's CRC, and the image data's Adler-32 in a palette and a colour PNG.
  const auto crcOf = [](const std::string& type) {
    Png png;
    png.badCrc = type;
    png.text = vdtest::Of({'a', 0, 'b'});
    return png.Encode();
  };
  Png adler;
  adler.badAdler = true;
  Png rgb;  // two pixels of true colour
  rgb.width = 2;
  rgb.colour = 2;
  rgb.palette.clear();
  rgb.raw = vdtest::Of({0, 255, 0, 0, 0, 0, 255});
  Png rgbAdler = rgb;
  rgbAdler.badAdler = true;
  Png rgbShort = rgb;
  rgbShort.raw.pop_back();
  Png rgbLong = rgb;
  rgbLong.raw.push_back(0);

  Bytes cutChunk = Png{}.Encode();
  cutChunk.erase(cutChunk.end() - 20, cutChunk.end());  // inside the image data
  const struct {
    std::string name;
    Bytes bytes;
    std::string says;
  } cases[] = {
      {"an index past the palette", outside.Encode(), "uses colour 255 of a palette of 2"},
      {"a header with a bad CRC", crcOf("IHDR"), "\"IHDR\" chunk fails its checksum (CRC)"},
      {"a text chunk with a bad CRC", crcOf("tEXt"), "\"tEXt\" chunk fails its checksum"},
      {"a palette with a bad CRC", crcOf("PLTE"), "\"PLTE\" chunk fails its checksum"},
      {"image data with a bad CRC", crcOf("IDAT"), "\"IDAT\" chunk fails its checksum"},
      {"an end chunk with a bad CRC", crcOf("IEND"), "\"IEND\" chunk fails its checksum"},
      {"palette data with a bad Adler-32", adler.Encode(),
       "image data fails its checksum (Adler-32)"},
      {"colour data with a bad Adler-32", rgbAdler.Encode(), "fails its checksum (Adler-32)"},
      {"colour data one byte short", rgbShort.Encode(), "ends early"},
      {"colour data one byte long", rgbLong.Encode(), "more than its size needs"},
      {"packed indices past the palette", twoBit.Encode(), "uses colour 3 of a palette of 2"},
      {"an index past the palette after unfiltering", filtered.Encode(),
       "uses colour 255 of a palette of 2"},
      {"past the palette in an interlaced pass", interlaced.Encode(),
       "uses colour 5 of a palette of 2"},
      {"palette colours without a palette", noPalette.Encode(), "palette colours but no palette"},
      {"a palette of 257 colours", longPalette.Encode(), "not 1 to 256 colours"},
      {"no end chunk", noEnd.Encode(), "no end chunk (IEND)"},
      {"a chunk longer than the file", cutChunk, "more than the file holds"},
      {"too large", huge.Encode(), "the picture is 5000x5000, larger than 4096x4096"},
      {"a bit depth that does not exist", depth.Encode(),
       "bit depth 3 does not go with colour type 3"},
      {"a row filter that does not exist", filter.Encode(), "row filter (7)"},
      {"more data than the size needs", bomb.Encode(), "does not inflate"},
      {"less data than the size needs", shortData.Encode(), "ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rt::DecodedPicture d = Decode(c.bytes);
    EXPECT_FALSE(d.picture);
    EXPECT_NE(d.error.find(c.says), std::string::npos) << d.error;
    EXPECT_EQ(d.error.find("JPEG"), std::string::npos) << d.error;
  }
}

TEST(PictureCheckTest, SoundPalettePngsDecodeToTheirColours) {
  Png interlaced;
  interlaced.width = interlaced.height = 3;
  interlaced.interlace = 1;
  interlaced.raw = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
  Png filtered;
  filtered.raw = {1, 0, 1, 255, 1};  // "sub": 0, 1, 0, 1
  Png withText;                      // an ancillary chunk with a sound checksum is passed over
  withText.text = vdtest::Of({'a', 0, 'b'});
  for (const Png& png : {Png{}, filtered, interlaced, withText}) {
    const rt::DecodedPicture d = Decode(png.Encode());
    ASSERT_TRUE(d.picture) << d.error;
    EXPECT_EQ(d.picture->width, static_cast<int>(png.width));
    for (size_t i = 0; i < d.picture->rgba.size(); i += 4) {
      const bool red = d.picture->rgba[i] == 255 && d.picture->rgba[i + 2] == 0;
      const bool blue = d.picture->rgba[i] == 0 && d.picture->rgba[i + 2] == 255;
      EXPECT_TRUE(red || blue) << "pixel " << i / 4 << " is a palette colour";
    }
  }
  Png rgb;
  rgb.width = 2;
  rgb.colour = 2;
  rgb.palette.clear();
  rgb.raw = vdtest::Of({0, 255, 0, 0, 0, 0, 255});
  const rt::DecodedPicture colour = Decode(rgb.Encode());
  ASSERT_TRUE(colour.picture) << colour.error;
  EXPECT_EQ(colour.picture->rgba, (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
  const rt::DecodedPicture first = Decode(Png{}.Encode());
  ASSERT_TRUE(first.picture);
  EXPECT_EQ(first.picture->rgba,
            (Bytes{255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}));
}

}  // namespace

namespace {

std::shared_ptr<rt::Picture> Filled(int width, int height, std::vector<std::uint8_t> pixel) {
  auto p = std::make_shared<rt::Picture>();
  p->width = width;
  p->height = height;
  for (int i = 0; i < width * height; ++i)
    p->rgba.insert(p->rgba.end(), pixel.begin(), pixel.end());
  return p;
}

}  // namespace

// README: a picture larger than 2048 pixels in either side is scaled down to fit 2048x2048,
// keeping its shape; one of 2048 or less is left as it is.
TEST(FitPictureTest, LargerThan2048IsScaledDownKeepingItsShape) {
  const struct {
    int width, height, fittedWidth, fittedHeight;
  } cases[] = {
      {2048, 2048, 2048, 2048}, {2049, 2048, 2048, 2047}, {2048, 2049, 2047, 2048},
      {4096, 4096, 2048, 2048}, {4000, 3000, 2048, 1536}, {4096, 1, 2048, 1},
      {1, 4096, 1, 2048},       {2049, 1, 2048, 1},       {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto in = Filled(c.width, c.height, {10, 20, 30, 255});
    const auto out = rt::FitPicture(in, 2048);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, c.fittedWidth);
    EXPECT_EQ(out->height, c.fittedHeight);
    EXPECT_EQ(out->rgba.size(), static_cast<size_t>(c.fittedWidth) * c.fittedHeight * 4);
    if (c.width <= 2048 && c.height <= 2048) {
      EXPECT_EQ(out, in) << "left as it is, not copied";
    }
    EXPECT_EQ(std::vector<std::uint8_t>(out->rgba.end() - 4, out->rgba.end()),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
  }
}

TEST(FitPictureTest, EachPixelAveragesWhatItCoversWeightedByOpacity) {
  // 4x2 to 2x1: the left half opaque red beside see-through blue, the right half grey.
  auto in = std::make_shared<rt::Picture>();
  in->width = 4;
  in->height = 2;
  in->rgba = {255, 0, 0, 255, 0, 0, 255, 0, 100, 100, 100, 255, 200, 200, 200, 255,
              255, 0, 0, 255, 0, 0, 255, 0, 100, 100, 100, 255, 200, 200, 200, 255};
  const auto out = rt::FitPicture(in, 2);
  ASSERT_EQ(out->width, 2);
  ASSERT_EQ(out->height, 1);
  // Red at half opacity (no blue from the pixels no one sees), and the greys' mean.
  EXPECT_EQ(out->rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 150, 150, 150, 255}));
  const auto clear = rt::FitPicture(Filled(4, 4, {9, 9, 9, 0}), 2);
  EXPECT_EQ(clear->rgba, std::vector<std::uint8_t>(16, 0)) << "wholly see-through stays so";
}

// What the house ads get from a decode: the 4096x4096 JPEG of the soak (99 ms at its first
// upload) arrives as 2048x2048.
TEST(FitPictureTest, DecodedPicturesArriveFitted) {
  std::vector<unsigned char> grey(size_t{4096} * 4096 * 3, 90);
  std::string jpeg;
  stbi_write_jpg_to_func(
      [](void* c, void* d, int n) {
        static_cast<std::string*>(c)->append(static_cast<char*>(d), static_cast<size_t>(n));
      },
      &jpeg, 4096, 4096, 3, grey.data(), 50);
  const auto decoded =
      rt::DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
  ASSERT_TRUE(decoded.picture) << decoded.error;
  EXPECT_EQ(decoded.picture->width, 2048);
  EXPECT_EQ(decoded.picture->height, 2048);
}
