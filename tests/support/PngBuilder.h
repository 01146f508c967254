#pragma once
// PNGs written chunk by chunk, so a test can make any of them wrong on purpose.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// The encoder's deflate, which the library has but its header does not declare.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int length, int* outLength,
                                             int quality);

namespace vdtest {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t Crc(const Bytes& data) {
  std::uint32_t c = 0xffffffffu;
  for (std::uint8_t b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// `crcOff` is added to the checksum written, to damage it on purpose.
inline void Chunk(Bytes& png, const std::string& type, const Bytes& body,
                  std::uint32_t crcOff = 0) {
  Put32(png, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Put32(png, Crc(typed) + crcOff);
}

// Raw bytes in stored (uncompressed) deflate blocks with the zlib frame around them.
inline Bytes Zlib(const Bytes& raw) {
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
inline Bytes Of(std::initializer_list<int> values) {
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
  bool compress = false;  // deflated for real rather than in stored blocks
  std::string badCrc;     // the type of a chunk whose checksum is written wrong
  bool badAdler = false;  // the image data's own checksum written wrong
  Bytes text;             // a "tEXt" chunk after the header when not empty

  std::string String() const {
    const Bytes b = Encode();
    return std::string(b.begin(), b.end());
  }

  Bytes Encode() const {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {depth, colour, 0, 0, interlace});
    const auto off = [this](const std::string& type) { return type == badCrc ? 1u : 0u; };
    Chunk(png, "IHDR", header, off("IHDR"));
    if (!text.empty()) Chunk(png, "tEXt", text, off("tEXt"));
    if (!palette.empty()) Chunk(png, "PLTE", palette, off("PLTE"));
    Bytes data;
    if (compress) {
      Bytes copy = raw;
      int length = 0;
      unsigned char* z = stbi_zlib_compress(copy.data(), static_cast<int>(copy.size()), &length, 8);
      data.assign(z, z + length);
      std::free(z);
    } else {
      data = Zlib(raw);
    }
    if (badAdler) data.back() ^= 1;
    Chunk(png, "IDAT", data, off("IDAT"));
    if (end) Chunk(png, "IEND", {}, off("IEND"));
    return png;
  }
};

}  // namespace vdtest
