/*
 * Turns PNG or JPEG bytes into RGBA pixels and wraps pictures as sprites. DecodePicture runs its
 * checks from cheap to costly: the first bytes, a PNG's chunks, the size the file states, and then
 * the decoding itself. The result passes through FitPicture, which shrinks it by averaging blocks
 * of pixels, one output row at a time. Each refusal returns at once with a reason and no picture.
 */
#include "platform/Picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <stb_image.h>

#include "platform/PngCheck.h"

namespace rt {
namespace {

// The size test comes first, so memcmp does not read past the end of an input shorter than the
// magic.
bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// stb_image reads many formats; we take only the two creatives come in, which keeps its less
// used decoders away from downloaded data.
bool IsPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return StartsWith(bytes, kPng);
}
bool IsJpeg(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
  return StartsWith(bytes, kJpeg);
}

DecodedPicture Fail(std::string error) {
  return {nullptr, std::move(error)};
}

}  // namespace

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Fail("the picture is empty");
  const bool png = IsPng(bytes);
  if (!png && !IsJpeg(bytes)) return Fail("the picture is neither PNG nor JPEG");
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail("the picture is too large");
  // A PNG's chunks are checked first; the decoder trusts them.
  if (png)
    if (auto problem = CheckPng(bytes, kMaxPictureSide))
      return Fail("the picture does not decode: " + *problem);
  const std::string kind = png ? "PNG" : "JPEG";
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The size first, so an oversized picture is refused before its pixels are allocated.
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
    return Fail("the picture does not decode: the " + kind + " is broken (" +
                stbi_failure_reason() + ")");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    return Fail("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                ", larger than " + std::to_string(kMaxPictureSide) + "x" +
                std::to_string(kMaxPictureSide));
  // The final 4 asks for four channels whatever the file holds, which the copy below counts on;
  // `channels` still reports the file's own number.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels)
    return Fail("the picture does not decode: the " + kind + " is broken (" +
                stbi_failure_reason() + ")");
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  // Widening to size_t before multiplying keeps the byte count out of int arithmetic. The pixels
  // are copied, so stb_image's buffer can be freed right after.
  picture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return {FitPicture(std::move(picture), kMaxShownPictureSide), {}};
}

namespace {

// The source pixels [first, last) that output pixel `i` of `out` covers along a side of `in`.
void Span(int i, int in, int out, int& first, int& last) {
  // Products are taken in 64 bits before dividing. With in = 5 and out = 2, pixel 0 covers [0, 2)
  // and pixel 1 covers [2, 5): each range starts where the last ended.
  first = static_cast<int>(static_cast<std::int64_t>(i) * in / out);
  // At least one source pixel is covered, even when `out` is larger than `in`; the averaging
  // divides by this count.
  last = std::max(first + 1, static_cast<int>(static_cast<std::int64_t>(i + 1) * in / out));
}

}  // namespace

std::shared_ptr<const Picture> FitPicture(std::shared_ptr<const Picture> picture, int maxSide) {
  // A null picture or a limit of zero or less also comes back as it was given.
  if (!picture || maxSide <= 0 || (picture->width <= maxSide && picture->height <= maxSide))
    return picture;
  const Picture& in = *picture;
  // One scale for both sides keeps the shape: 4096x1024 with a limit of 2048 gives 0.5, so
  // 2048x512.
  const double scale = static_cast<double>(maxSide) / std::max(in.width, in.height);
  auto out = std::make_shared<Picture>();
  // The lower bound matters for very thin pictures: a side of 1 scaled by 0.25 rounds to 0, which
  // would leave no pixels.
  out->width = std::clamp(static_cast<int>(std::lround(in.width * scale)), 1, maxSide);
  out->height = std::clamp(static_cast<int>(std::lround(in.height * scale)), 1, maxSide);
  out->rgba.resize(static_cast<size_t>(out->width) * out->height * 4);
  const size_t rowBytes = static_cast<size_t>(in.width) * 4;
  // Running totals for a single output row, cleared for the next. They need 64 bits: one opaque
  // white pixel adds 65025 per colour, so 32 bits would overflow after about 66000 pixels.
  std::vector<std::uint64_t> sums(static_cast<size_t>(out->width) * 4);
  std::vector<std::uint32_t> counts(static_cast<size_t>(out->width));
  for (int y = 0; y < out->height; ++y) {
    int top = 0, bottom = 0;
    Span(y, in.height, out->height, top, bottom);
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    for (int sy = top; sy < bottom; ++sy) {
      const std::uint8_t* row = in.rgba.data() + static_cast<size_t>(sy) * rowBytes;
      for (int x = 0; x < out->width; ++x) {
        int left = 0, right = 0;
        Span(x, in.width, out->width, left, right);
        std::uint64_t* sum = &sums[static_cast<size_t>(x) * 4];
        for (int sx = left; sx < right; ++sx) {
          const std::uint8_t* p = row + static_cast<size_t>(sx) * 4;
          sum[0] += std::uint64_t{p[0]} * p[3];
          sum[1] += std::uint64_t{p[1]} * p[3];
          sum[2] += std::uint64_t{p[2]} * p[3];
          sum[3] += p[3];
        }
        counts[x] += static_cast<std::uint32_t>(right - left);
      }
    }
    std::uint8_t* to = out->rgba.data() + static_cast<size_t>(y) * out->width * 4;
    for (int x = 0; x < out->width; ++x, to += 4) {
      const std::uint64_t* sum = &sums[static_cast<size_t>(x) * 4];
      // Dividing by the summed alpha undoes the weighting. An opaque pixel with red 255 beside a
      // transparent one sums to 65025 over 255, so red stays 255 while alpha averages to 128. A
      // block with no opacity becomes black.
      const std::uint64_t alpha = sum[3];
      for (int c = 0; c < 3; ++c)
        to[c] = static_cast<std::uint8_t>(alpha ? (sum[c] + alpha / 2) / alpha : 0);
      to[3] = static_cast<std::uint8_t>((alpha + counts[x] / 2) / counts[x]);
    }
  }
  return out;
}

Sprite CreateSprite(std::shared_ptr<const Picture> texture, Rect rect, Vec2 pivot,
                    float pixelsPerUnit) {
  return {std::move(texture), rect, pivot, pixelsPerUnit};
}

Sprite WholeSprite(std::shared_ptr<const Picture> texture, float pixelsPerUnit) {
  // The size is read before the texture is moved away below; a null texture gives an empty
  // rectangle.
  const Rect whole{0, 0, texture ? static_cast<float>(texture->width) : 0,
                   texture ? static_cast<float>(texture->height) : 0};
  return CreateSprite(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace rt
