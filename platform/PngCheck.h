#pragma once
// A look at a PNG's chunks before any pixel is decoded: the system decoder trusts them, and a
// palette shorter than the indices used would show whatever memory lies past it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rt {

// Why the PNG (signature included) must be refused, or none: every chunk inside the file, a
// sound header within `maxSide`, a palette where one is needed and long enough for every index
// the image uses, image data, and the end chunk.
std::optional<std::string> CheckPng(std::span<const std::uint8_t> bytes, int maxSide);

}  // namespace rt
