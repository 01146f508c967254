// PNGs whose chunks do not hold together are refused before the decoder sees them, each with
// its real reason; sound ones, interlaced or not, still decode to their palette's colours.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "support/PngBuilder.h"

namespace {

using vdtest::Bytes;
using vdtest::Png;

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
