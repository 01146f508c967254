#pragma once
// Readers of the layout pieces every screen file shares: anchored rectangles, labels and
// controls. Each names the key and the problem on bad data, as the rest of the content does.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/JsonReader.h"
#include "config/ScreensContent.h"

namespace vd {

// Offsets and sizes of a layout stay within the reference canvas's width.
inline constexpr float kLayoutReach = 1920;

// One of the nine named points of a parent ("top-left" ... "bottom-right").
rt::Vec2 ReadAnchor(const JsonReader& r);
// "anchor", "x", "y", "width", "height".
RectLayout ReadRect(const JsonReader& r);
LabelLayout ReadLabel(const JsonReader& r, std::string name);
ControlLayout ReadControl(const JsonReader& r, std::string_view name);
// The optional "labels" object: each key is the label's object name.
std::vector<LabelLayout> ReadLabels(const JsonReader& r);

// Exactly the named controls of "controls" (empty names are skipped): a missing one and an
// unknown one are both named.
template <size_t N>
std::vector<ControlLayout> ReadControls(const JsonReader& r,
                                        const std::array<std::string_view, N>& names) {
  std::vector<ControlLayout> out;
  const JsonReader controls = r.Object("controls");
  for (std::string_view name : names)
    if (!name.empty()) out.push_back(ReadControl(controls.Object(name), name));
  controls.Done();
  return out;
}

// A row of stars that must fit across a box `box` wide.
StarsLayout ReadStars(const JsonReader& r, rt::Vec2 box);

}  // namespace vd
