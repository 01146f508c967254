#pragma once
// Decoded pictures: what the web layer makes of downloaded image bytes, and the sprites cut
// from them. Raw images draw a picture; sprites add the cut, pivot and scale.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/UI.h"

namespace rt {

// Eight-bit RGBA pixels, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A creative never needs more; a hostile file could otherwise ask for gigabytes of pixels.
inline constexpr int kMaxPictureSide = 4096;

struct DecodedPicture {
  std::shared_ptr<const Picture> picture;  // none on failure
  std::string error;                       // why not, when there is no picture
};

// PNG or JPEG bytes to pixels. Other formats, broken data and pictures wider or higher than
// kMaxPictureSide are refused with a reason.
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes);

struct Sprite {
  std::shared_ptr<const Picture> texture;
  Rect rect;  // the part of the texture, in pixels
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};

Sprite CreateSprite(std::shared_ptr<const Picture> texture, Rect rect, Vec2 pivot,
                    float pixelsPerUnit);
// The whole picture, pivot at the centre.
Sprite WholeSprite(std::shared_ptr<const Picture> texture, float pixelsPerUnit);

}  // namespace rt
