/*
 * Turns the JSON of screen layouts into rectangles, labels, controls and star rows. ReadLabel and
 * ReadControl build on ReadRect, which takes its anchor from ReadAnchor. Problems are kept in the
 * reader rather than returned, so a result means something only while the reader is ok().
 */
#include "config/LayoutReaders.h"

namespace vd {
namespace {

struct NamedAnchor {
  std::string_view name;
  rt::Vec2 at;
};
// Fractions of the parent's width and height, with y growing downwards: "bottom" is {0.5, 1}.
constexpr NamedAnchor kAnchors[] = {
    {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
    {"left", {0, 0.5f}},     {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
    {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}},
};

}  // namespace

rt::Vec2 ReadAnchor(const JsonReader& r) {
  const std::string name = r.Text("anchor");
  for (const NamedAnchor& a : kAnchors)
    if (a.name == name) return a.at;
  std::string problem = "expected one of";
  for (const NamedAnchor& a : kAnchors) {
    problem += a.name == kAnchors[0].name ? " " : ", ";
    problem += a.name;
  }
  problem += ", got \"";
  problem += name;
  problem += '"';
  r.FailAt("anchor", problem);
  // The centre is only a placeholder that lets the caller read on; the problem is already
  // recorded.
  return {0.5f, 0.5f};
}

RectLayout ReadRect(const JsonReader& r) {
  RectLayout rect;
  rect.anchor = ReadAnchor(r);
  // Braces evaluate left to right, so a bad x is reported before a bad y.
  rect.position = {r.Number("x", -kLayoutReach, kLayoutReach),
                   r.Number("y", -kLayoutReach, kLayoutReach)};
  rect.size = {r.Number("width", 1, kLayoutReach), r.Number("height", 1, kLayoutReach)};
  return rect;
}

LabelLayout ReadLabel(const JsonReader& r, std::string name) {
  LabelLayout label;
  label.name = std::move(name);
  label.text = r.Text("text", "");
  label.rect = ReadRect(r);
  label.fontSize = r.Number("fontSize", 8, 200, label.fontSize);
  // Must follow every read above, since a key not yet read counts as unknown.
  r.Done();
  return label;
}

ControlLayout ReadControl(const JsonReader& r, std::string_view name) {
  ControlLayout control;
  control.name = std::string(name);
  control.caption = r.Text("caption");
  control.rect = ReadRect(r);
  control.fontSize = r.Number("fontSize", 8, 200, control.fontSize);
  r.Done();
  return control;
}

std::vector<LabelLayout> ReadLabels(const JsonReader& r) {
  std::vector<LabelLayout> out;
  if (!r.Has("labels")) return out;
  const JsonReader labels = r.Object("labels");
  if (!labels.value().is_object()) return out;
  // Object(key) marks each key as read, so `labels` needs no Done(). The library keeps keys
  // sorted, so labels come out by name, not in file order.
  for (const auto& [key, ignored] : labels.value().items())
    out.push_back(ReadLabel(labels.Object(key), key));
  return out;
}

StarsLayout ReadStars(const JsonReader& r, rt::Vec2 box) {
  StarsLayout stars;
  stars.count = r.Int("count", 1, 10);
  stars.size = {r.Number("width", 10, 400), r.Number("height", 10, 400)};
  stars.gap = r.Number("gap", 0, 400);
  stars.y = r.Number("y", -kLayoutReach, kLayoutReach);
  stars.on = r.Sprite("on");
  stars.off = r.Sprite("off");
  r.Done();
  // Gaps lie only between stars: 5 stars 60 wide with gaps of 10 take 300 + 40 = 340.
  const float row = static_cast<float>(stars.count) * stars.size.x +
                    static_cast<float>(stars.count - 1) * stars.gap;
  // Measured only when nothing failed before, as defaults would give a meaningless width. A row
  // exactly as wide as the box fits; height is not compared.
  if (r.ok() && row > box.x)
    r.Fail("the row of stars (" + std::to_string(static_cast<int>(row)) +
           " wide) does not fit the panel's box (" + std::to_string(static_cast<int>(box.x)) + ")");
  return stars;
}

}  // namespace vd
