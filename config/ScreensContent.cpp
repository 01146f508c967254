#include "config/ScreensContent.h"

#include <nlohmann/json.hpp>

#include "config/JsonReader.h"

namespace vd {
namespace {

constexpr float kMaxOffset = 1920;

struct NamedAnchor {
  std::string_view name;
  rt::Vec2 at;
};
constexpr NamedAnchor kAnchors[] = {
    {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
    {"left", {0, 0.5f}},     {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
    {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}},
};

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
  return {0.5f, 0.5f};
}

RectSpec ReadRect(const JsonReader& r) {
  RectSpec rect;
  rect.anchor = ReadAnchor(r);
  rect.position = {r.Number("x", -kMaxOffset, kMaxOffset), r.Number("y", -kMaxOffset, kMaxOffset)};
  rect.size = {r.Number("width", 1, kMaxOffset), r.Number("height", 1, kMaxOffset)};
  return rect;
}

LabelSpec ReadLabel(const JsonReader& r, std::string name) {
  LabelSpec label;
  label.name = std::move(name);
  label.text = r.Text("text", "");
  label.rect = ReadRect(r);
  label.fontSize = r.Number("fontSize", 8, 200, label.fontSize);
  r.Done();
  return label;
}

ControlSpec ReadControl(const JsonReader& r, std::string_view name) {
  ControlSpec control;
  control.name = std::string(name);
  control.caption = r.Text("caption");
  control.rect = ReadRect(r);
  control.fontSize = r.Number("fontSize", 8, 200, control.fontSize);
  r.Done();
  return control;
}

// Exactly the named controls: a missing one and an unknown one are both named.
template <size_t N>
std::vector<ControlSpec> ReadControls(const JsonReader& r,
                                      const std::array<std::string_view, N>& names) {
  std::vector<ControlSpec> out;
  const JsonReader controls = r.Object("controls");
  for (std::string_view name : names)
    if (!name.empty()) out.push_back(ReadControl(controls.Object(name), name));
  controls.Done();
  return out;
}

// Labels are free: each key is the label's object name.
std::vector<LabelSpec> ReadLabels(const JsonReader& r) {
  std::vector<LabelSpec> out;
  if (!r.Has("labels")) return out;
  const JsonReader labels = r.Object("labels");
  if (!labels.value().is_object()) return out;
  for (const auto& [key, ignored] : labels.value().items())
    out.push_back(ReadLabel(labels.Object(key), key));
  return out;
}

HudSpec ReadHud(const JsonReader& r) {
  HudSpec hud;
  hud.waveLabel = ReadLabel(r.Object("waveLabel"), "WaveLabel");
  hud.controls = ReadControls(r, kHudControls);
  r.Done();
  return hud;
}

PanelSpec ReadPanel(const JsonReader& r, const PanelControls& wanted) {
  PanelSpec panel;
  panel.name = std::string(wanted.panel);
  const JsonReader box = r.Object("box");
  panel.box = {box.Number("width", 100, 1920), box.Number("height", 100, 1080)};
  box.Done();
  panel.labels = ReadLabels(r);
  panel.controls = ReadControls(r, wanted.controls);
  r.Done();
  return panel;
}

LoaderSpec ReadLoader(const JsonReader& r) {
  LoaderSpec loader;
  loader.sortingOrder = r.Int("sortingOrder", 1, 32767);
  loader.loading = ReadLabel(r.Object("loading"), "Loading");
  const JsonReader dots = r.Object("dots");
  loader.dotCount = dots.Int("count", 1, 10);
  loader.dotSpacing = dots.Number("spacing", 0, 500);
  loader.dot.name = "Dot";
  loader.dot.text = dots.Text("text");
  loader.dot.rect = ReadRect(dots);
  loader.dot.fontSize = dots.Number("fontSize", 8, 200, loader.dot.fontSize);
  dots.Done();
  r.Done();
  return loader;
}

std::string Read(const JsonReader& root, ScreensContent& out) {
  ScreensContent content;
  content.hud = ReadHud(root.Object("hud"));
  const JsonReader panels = root.Object("panels");
  for (const PanelControls& wanted : kPanelControls)
    content.panels.push_back(ReadPanel(panels.Object(wanted.panel), wanted));
  panels.Done();
  content.loader = ReadLoader(root.Object("loader"));
  root.Done();
  if (!root.ok()) return root.error();
  out = std::move(content);
  return {};
}

template <class List>
auto FindNamed(const List& list, std::string_view name) -> decltype(&list.front()) {
  for (const auto& item : list)
    if (item.name == name) return &item;
  return nullptr;
}

}  // namespace

const ControlSpec* PanelSpec::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const ControlSpec* HudSpec::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const PanelSpec* ScreensContent::Panel(std::string_view panelName) const {
  return FindNamed(panels, panelName);
}

std::string ParseScreensContent(std::string_view text, std::string_view source,
                                ScreensContent& out) {
  return ParseContentText(text, source, out, Read);
}

ScreensContentResult LoadScreensContent(const std::filesystem::path& dir) {
  return LoadContentFile<ScreensContentResult>(dir / "screens.json", Read);
}

}  // namespace vd
