#include "config/ScreensContent.h"

#include <nlohmann/json.hpp>

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"

namespace vd {
namespace {

HudLayout ReadHud(const JsonReader& r) {
  HudLayout hud;
  hud.waveLabel = ReadLabel(r.Object("waveLabel"), "WaveLabel");
  if (r.Has("levelLabel")) hud.levelLabel = ReadLabel(r.Object("levelLabel"), "LevelLabel");
  hud.controls = ReadControls(r, kHudControls);
  r.Done();
  return hud;
}

PanelLayout ReadPanel(const JsonReader& r, const PanelControls& wanted) {
  PanelLayout panel;
  panel.name = std::string(wanted.panel);
  const JsonReader box = r.Object("box");
  panel.box = {box.Number("width", 100, 1920), box.Number("height", 100, 1080)};
  box.Done();
  panel.labels = ReadLabels(r);
  panel.controls = ReadControls(r, wanted.controls);
  r.Done();
  return panel;
}

LoaderLayout ReadLoader(const JsonReader& r) {
  LoaderLayout loader;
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

const ControlLayout* PanelLayout::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const ControlLayout* HudLayout::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const PanelLayout* ScreensContent::Panel(std::string_view panelName) const {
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
