/*
 * Turns PNG or JPEG bytes into RGBA pixels, and wraps such pixels as sprites. DecodePicture runs
 * cheap tests before costly ones: signature, length, a PNG's chunks, the size in the header, then
 * the full decode. A refusal leaves through Fail with a null picture and a reason. Sprites hold
 * the Picture by shared pointer, so cutting one copies no pixels.
 */
#include "platform/Picture.h"

#include <climits>
#include <cstring>

#include <stb_image.h>

#include "platform/PngCheck.h"

namespace rt {
namespace {

// The length test comes first, so memcmp does not read past the end of input shorter than the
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
  // stb_image takes the length as an int; past INT_MAX the cast below would change its value.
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
  // The 4 asks for RGBA whatever the file holds; channels receives the file's own count, not the
  // layout of pixels.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels)
    return Fail("the picture does not decode: the " + kind + " is broken (" +
                stbi_failure_reason() + ")");
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  // Widening width first makes the whole product size_t. The largest allowed picture, 4096x4096,
  // takes 67,108,864 bytes.
  picture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return {std::move(picture), {}};
}

Sprite CreateSprite(std::shared_ptr<const Picture> texture, Rect rect, Vec2 pivot,
                    float pixelsPerUnit) {
  return {std::move(texture), rect, pivot, pixelsPerUnit};
}

Sprite WholeSprite(std::shared_ptr<const Picture> texture, float pixelsPerUnit) {
  // Without a texture the rectangle is empty. It is worked out before the move below, which leaves
  // texture null.
  const Rect whole{0, 0, texture ? static_cast<float>(texture->width) : 0,
                   texture ? static_cast<float>(texture->height) : 0};
  return CreateSprite(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace rt
