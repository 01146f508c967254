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

// No screen the game draws on shows a picture larger than this (a full-screen creative at
// 1920x1080 included), and the first upload of a larger one stalls a frame (a 4096x4096
// picture: 32 to 99 ms). A decoded picture past it in either side is scaled down to fit,
// keeping its shape.
inline constexpr int kMaxShownPictureSide = 2048;

struct DecodedPicture {
  std::shared_ptr<const Picture> picture;  // none on failure
  std::string error;                       // why not, when there is no picture
};

// PNG or JPEG bytes to pixels, fitted into kMaxShownPictureSide (FitPicture). Other formats,
// broken data and pictures wider or higher than kMaxPictureSide are refused with a reason.
// Takes tens of milliseconds for a large picture: run it off the main loop.
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes);

// `picture` itself when both sides are at most `maxSide`; otherwise a copy scaled down so the
// longer side is `maxSide`, each pixel the average of the ones it covers (colours weighted by
// their opacity, so a transparent pixel's colour does not bleed into its neighbours).
std::shared_ptr<const Picture> FitPicture(std::shared_ptr<const Picture> picture, int maxSide);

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
