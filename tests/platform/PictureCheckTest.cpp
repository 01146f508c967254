// PNGs whose chunks do not hold together are refused before the decoder sees them, each with
// its real reason; sound ones, interlaced or not, still decode to their palette's colours.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Crc(const Bytes& data) {
  std::uint32_t c = 0xffffffffu;
  for (std::uint8_t b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Chunk(Bytes& png, const std::string& type, const Bytes& body) {
  Put32(png, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Put32(png, Crc(typed));
}

// Raw bytes in stored (uncompressed) deflate blocks with the zlib frame around them.
Bytes Zlib(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n & 0xff));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n & 0xff));
    out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
    out.insert(out.end(), raw.begin() + static_cast<long>(at),
               raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(out, (b << 16) | a);
  return out;
}

// Built at run time: g++ 12 warns wrongly about a braced default of a vector member.
Bytes Of(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values)
    out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

struct Png {
  std::uint32_t width = 4, height = 1;
  std::uint8_t depth = 8, colour = 3, interlace = 0;
  Bytes palette = Of({255, 0, 0, 0, 0, 255});  // red, blue
  Bytes raw = Of({0, 0, 1, 1, 0});             // one row: filter 0, then indices
  bool end = true;

  Bytes Encode() const {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {depth, colour, 0, 0, interlace});
    Chunk(png, "IHDR", header);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    Chunk(png, "IDAT", Zlib(raw));
    if (end) Chunk(png, "IEND", {});
    return png;
  }
};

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

  Bytes cutChunk = Png{}.Encode();
  cutChunk.resize(cutChunk.size() - 20);  // inside the image data
  const struct {
    std::string name;
    Bytes bytes;
    std::string says;
  } cases[] = {
      {"an index past the palette", outside.Encode(), "uses colour 255 of a palette of 2"},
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
  for (const Png& png : {Png{}, filtered, interlaced}) {
    const rt::DecodedPicture d = Decode(png.Encode());
    ASSERT_TRUE(d.picture) << d.error;
    EXPECT_EQ(d.picture->width, static_cast<int>(png.width));
    for (size_t i = 0; i < d.picture->rgba.size(); i += 4) {
      const bool red = d.picture->rgba[i] == 255 && d.picture->rgba[i + 2] == 0;
      const bool blue = d.picture->rgba[i] == 0 && d.picture->rgba[i + 2] == 255;
      EXPECT_TRUE(red || blue) << "pixel " << i / 4 << " is a palette colour";
    }
  }
  const rt::DecodedPicture first = Decode(Png{}.Encode());
  ASSERT_TRUE(first.picture);
  EXPECT_EQ(first.picture->rgba,
            (Bytes{255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}));
}

}  // namespace
