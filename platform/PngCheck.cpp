/*
 * Decides whether a PNG may go on to the decoder, returning the first problem found as text.
 * CheckPng walks the chunks, verifying each length and CRC, and gathers the header, the palette
 * size and the joined image data. It then inflates that data into a buffer sized from the header
 * and compares its Adler-32. For palette pictures HighestIndex also undoes the row filters,
 * because the indices cannot be read before that.
 */
#include "platform/PngCheck.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include <stb_image.h>

#include "platform/Log.h"

namespace rt {
namespace {

// Most significant byte first, so 00 00 01 00 reads as 256. The bytes are widened before shifting,
// since a shift by 24 could overflow a signed int.
std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The CRC-32 every chunk ends with, over its type and data.
std::uint32_t Crc32(const std::uint8_t* data, size_t length) {
  // Built once, on the first call. Each entry is the effect of one byte value pushed through eight
  // single-bit steps, so the loop below needs one lookup per byte.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // PNG's CRC starts with all bits set and is inverted at the end; leaving out either step would
  // make sound chunks fail.
  std::uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < length; ++i)
    c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return ~c;
}

// The Adler-32 the zlib stream of the image data ends with, over the inflated bytes.
std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
  // `a` is one plus the sum of the bytes and `b` the sum of the successive values of `a`, both
  // modulo 65521. No data at all gives 1.
  std::uint32_t a = 1, b = 0;
  size_t at = 0;
  while (at < data.size()) {
    // 5552 bytes is the most that cannot overflow before the remainder is taken.
    const size_t end = std::min(data.size(), at + 5552);
    for (; at < end; ++at) {
      a += data[at];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
};

// Later steps rely on what passes here: the colour type indexes kChannels, the depth divides 8 in
// HighestIndex, and the bounded size limits how much is allocated for inflating.
std::optional<std::string> CheckHeader(const Header& h, int maxSide) {
  if (h.width == 0 || h.height == 0) return "the PNG has no pixels (its size is 0)";
  if (h.width > static_cast<std::uint32_t>(maxSide) ||
      h.height > static_cast<std::uint32_t>(maxSide))
    return "the picture is " + std::to_string(h.width) + "x" + std::to_string(h.height) +
           ", larger than " + std::to_string(maxSide) + "x" + std::to_string(maxSide);
  const auto depthIn = [&](std::initializer_list<int> allowed) {
    for (int d : allowed)
      if (d == h.depth) return true;
    return false;
  };
  bool fits = false;
  switch (h.colour) {
    case 0:
      fits = depthIn({1, 2, 4, 8, 16});
      break;
    // Palette indices stop at 8 bits, so HighestIndex has at least one index in every byte.
    case 3:
      fits = depthIn({1, 2, 4, 8});
      break;
    case 2:
    case 4:
    case 6:
      fits = depthIn({8, 16});
      break;
    default:
      return "the PNG's colour type " + std::to_string(h.colour) + " does not exist";
  }
  if (!fits)
    return "the PNG's bit depth " + std::to_string(h.depth) + " does not go with colour type " +
           std::to_string(h.colour);
  if (h.interlace > 1)
    return "the PNG's interlace method " + std::to_string(h.interlace) + " does not exist";
  return std::nullopt;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c, ties going to
// a, then b. For 10, 20 and 12 the estimate is 18, so b wins with a distance of 2. The tie order
// is part of the format.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// The highest palette index in the image data, or a problem. `raw` is the inflated data: each
// row a filter byte and the row's packed indices (one pass after another when interlaced).
std::optional<std::string> HighestIndex(const Header& h, const std::vector<std::uint8_t>& raw,
                                        int& highest) {
  // The first column and row of a pass, and the steps between its pixels.
  struct Pass {
    std::uint32_t x0, y0, dx, dy;
  };
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const std::span<const Pass> passes = h.interlace ? std::span<const Pass>(kAdam7) : kWhole;
  size_t at = 0;
  highest = 0;
  for (const Pass& p : passes) {
    // Columns this pass has, rounded up: for width 5, starting at 1 with step 2 gives (5 - 1 + 1)
    // / 2 = 2, columns 1 and 3. The comparison keeps the unsigned subtraction from wrapping when
    // the picture is narrower than the start.
    const std::uint32_t w = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
    const std::uint32_t rows = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
    // An empty pass takes no bytes in the data, not even filter bytes.
    if (w == 0 || rows == 0) continue;
    // Rows fill whole bytes: 5 indices of 2 bits are 10 bits, so 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(w) * h.depth + 7) / 8;
    // The row above the first one counts as zeros, and each pass starts afresh.
    std::vector<std::uint8_t> previous(rowBytes, 0), row(rowBytes);
    for (std::uint32_t y = 0; y < rows; ++y) {
      if (at + 1 + rowBytes > raw.size()) return "the PNG's image data ends early";
      const std::uint8_t filter = raw[at++];
      if (filter > 4)
        return "the PNG uses a row filter (" + std::to_string(filter) + ") that does not exist";
      for (size_t i = 0; i < rowBytes; ++i) {
        // The left neighbour is one byte back, since an index is never wider than a byte. `row`
        // holds values already restored, not the filtered input.
        const int a = i > 0 ? row[i - 1] : 0, b = previous[i], c = i > 0 ? previous[i - 1] : 0;
        const int x = raw[at + i];
        const int predicted = filter == 1   ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                              : filter == 4 ? Paeth(a, b, c)
                                            : 0;
        // The cast keeps the sum modulo 256, as the filters require: 200 + 100 becomes 44.
        row[i] = static_cast<std::uint8_t>(x + predicted);
      }
      at += rowBytes;
      const int perByte = 8 / h.depth, mask = (1 << h.depth) - 1;
      for (std::uint32_t x = 0; x < w; ++x) {
        // The leftmost index sits in the highest bits. At depth 2, x = 1 gives a shift of 4, which
        // selects bits 5 and 4. Padding bits after the last index are not looked at.
        const int shift = 8 - h.depth * (1 + static_cast<int>(x % perByte));
        const int index = (row[x / perByte] >> shift) & mask;
        if (index > highest) highest = index;
      }
      // The restored row becomes the one above; the old buffer is overwritten before it is read
      // again.
      std::swap(previous, row);
    }
  }
  if (at != raw.size()) return "the PNG's image data holds more than its size needs";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPng(std::span<const std::uint8_t> bytes, int maxSide) {
  // The signature is taken as given: DecodePicture has matched it before calling.
  size_t at = 8;  // past the signature
  Header header;
  bool sawHeader = false, sawEnd = false;
  size_t paletteEntries = 0;
  std::vector<std::uint8_t> data;  // the IDAT chunks, joined
  while (at < bytes.size()) {
    // A chunk has 12 bytes besides its data: length, type and CRC, 4 each. This test also keeps
    // the subtraction in the length check from going below zero.
    if (bytes.size() - at < 12) return "the PNG ends inside a chunk";
    const std::uint32_t length = BigEndian(&bytes[at]);
    const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    if (length > bytes.size() - at - 12)
      return "the PNG's \"" + std::string(type) + "\" chunk says " + std::to_string(length) +
             " bytes, more than the file holds";
    const std::uint8_t* body = &bytes[at + 8];
    // The CRC covers type and data but not the length field. The stored value follows the data.
    if (Crc32(&bytes[at + 4], 4 + size_t{length}) != BigEndian(body + length))
      return "the PNG's \"" + LogSafe(type) + "\" chunk fails its checksum (CRC)";
    // `at` now points to the next chunk, while `body` still points into this one.
    at += 12 + length;
    if (!sawHeader) {
      if (type != "IHDR" || length != 13) return "the PNG does not start with its header chunk";
      // Width and height take 4 bytes each, then come depth and colour type; the interlace method
      // is the last of the 13 bytes.
      header = {BigEndian(body), BigEndian(body + 4), body[8], body[9], body[12]};
      sawHeader = true;
      if (auto problem = CheckHeader(header, maxSide)) return problem;
      continue;
    }
    // Chunks of other types have passed the length and CRC checks and are otherwise ignored.
    if (type == "PLTE") {
      if (length == 0 || length % 3 != 0 || length > 256 * 3)
        return "the PNG's palette is " + std::to_string(length) + " bytes, not 1 to 256 colours";
      paletteEntries = length / 3;
    } else if (type == "IDAT") {
      if (data.size() + length > bytes.size())
        return "the PNG's image data is larger than the file";
      // The image data is one zlib stream that may be split at any byte, so the pieces are joined
      // in file order before inflating.
      data.insert(data.end(), body, body + length);
    } else if (type == "IEND") {
      sawEnd = true;
      break;
    }
  }
  if (!sawHeader) return "the PNG has no header chunk";
  if (!sawEnd) return "the PNG has no end chunk (IEND): it is cut short";
  if (data.empty()) return "the PNG has no image data";
  if (header.colour == 3 && paletteEntries == 0)
    return "the PNG has palette colours but no palette";
  // The zero stands for colour type 5, which CheckHeader has refused.
  static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const size_t bitsPerPixel = static_cast<size_t>(header.depth) * kChannels[header.colour];
  // Inflated into exactly the size the header asks for, so a bomb stops at that size.
  size_t expected = 0;
  {
    static constexpr std::array<std::array<std::uint32_t, 4>, 7> kAdam7 = {{{0, 0, 8, 8},
                                                                            {4, 0, 8, 8},
                                                                            {0, 4, 4, 8},
                                                                            {2, 0, 4, 4},
                                                                            {0, 2, 2, 4},
                                                                            {1, 0, 2, 2},
                                                                            {0, 1, 1, 2}}};
    // Adds the bytes of one pass, each row with its filter byte. A plain picture 10 wide and 3
    // high at 4 bits per pixel needs 3 * (1 + 5) = 18.
    const auto add = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t dx, std::uint32_t dy) {
      const std::uint32_t w = header.width > x0 ? (header.width - x0 + dx - 1) / dx : 0;
      const std::uint32_t h = header.height > y0 ? (header.height - y0 + dy - 1) / dy : 0;
      if (w && h)
        expected += static_cast<size_t>(h) * (1 + (static_cast<size_t>(w) * bitsPerPixel + 7) / 8);
    };
    if (header.interlace)
      for (const auto& p : kAdam7)
        add(p[0], p[1], p[2], p[3]);
    else
      add(0, 0, 1, 1);
  }
  std::vector<std::uint8_t> raw(expected + 1);  // one more, to tell "too much" from "exact"
  const int got = stbi_zlib_decode_buffer(
      reinterpret_cast<char*>(raw.data()), static_cast<int>(raw.size()),
      reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
  if (got < 0) return "the PNG's image data does not inflate (broken, or more than its size needs)";
  // Cut to what was really inflated, so the checksum does not run over the unused tail.
  raw.resize(static_cast<size_t>(got));
  // The decoder does not look at the data's checksum: a picture damaged on the way would show.
  if (data.size() < 6 || Adler32(raw) != BigEndian(&data[data.size() - 4]))
    return "the PNG's image data fails its checksum (Adler-32)";
  // Without a palette there are no indices to check, so the exact length settles it. HighestIndex
  // makes the same length checks for palette pictures.
  if (header.colour != 3) {
    if (raw.size() < expected) return "the PNG's image data ends early";
    if (raw.size() > expected) return "the PNG's image data holds more than its size needs";
    return std::nullopt;
  }
  int highest = 0;
  if (auto problem = HighestIndex(header, raw, highest)) return problem;
  // Indices count from 0, so a palette of 4 colours allows at most 3.
  if (static_cast<size_t>(highest) >= paletteEntries)
    return "the PNG uses colour " + std::to_string(highest) + " of a palette of " +
           std::to_string(paletteEntries);
  return std::nullopt;
}

}  // namespace rt
