#pragma once
// How wide a text is drawn in the game's font (DejaVu Sans), without a font library, so the
// drawing list can shrink a label to its box before any backend draws it.
#include <string_view>

#include "platform/UI.h"

namespace fe {

// Width in pixels of one line of UTF-8 text at `size` pixels.
float TextWidth(std::string_view text, float size);
// The height one line takes at `size` pixels.
float LineHeight(float size);
// The lines `text` takes when broken between words to fit `width`, as the backend breaks them
// (a single word wider than the box stays on its line).
int LineCount(std::string_view text, float size, float width);
// Whether `text` at `size` fits inside `box` as the backend draws it: wrapped between words,
// every line within the box less its side margins, the lines within its height.
bool TextFits(std::string_view text, rt::Rect box, float size);
// The largest size up to `size` at which `text` fits inside `box` (wrapped between words when
// it has several); never below a legible floor.
float FitFontSize(std::string_view text, rt::Rect box, float size);
// Where the letters of `text` drawn at `size` in `box` land (centred vertically, aligned).
rt::Rect InkRect(std::string_view text, rt::Rect box, float size, rt::Text::Align align);

}  // namespace fe
