/*
 * Turns screens.json into a ScreensContent: the battle's HUD, its panels, the loading screen and a
 * few settings for victory, the campaign's end and the Shop. Read runs the section readers in turn
 * on a local object and moves it to `out` only when the root reader has met no problem. The number
 * of levels travels from the public functions through a lambda down to ReadLoaderTexts, where it
 * fixes how many level names are wanted. The lookups by name in the layout types all rest on
 * FindNamed.
 */
#include "config/ScreensContent.h"

#include <nlohmann/json.hpp>

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"

namespace vd {
namespace {

HudLayout ReadHud(const JsonReader& r) {
  HudLayout hud;
  // Without this object leastScale stays 0, which means the plain fit; when it is there, the scale
  // is at least 0.125.
  if (r.Has("smallScreens")) {
    const JsonReader small = r.Object("smallScreens");
    hud.leastScale = small.Number("leastScale", 0.125f, 4);
    hud.leastSize = {small.Number("leastWidth", 0, 1920), small.Number("leastHeight", 0, 1080)};
    small.Done();
  }
  // A control whose key is absent keeps the rectangle set in the header.
  for (const auto& [key, rect] : {std::pair{"workersControl", &hud.workersControl},
                                  std::pair{"videoControl", &hud.videoControl}})
    if (r.Has(key)) {
      const JsonReader place = r.Object(key);
      *rect = ReadRect(place);
      place.Done();
    }
  hud.waveLabel = ReadLabel(r.Object("waveLabel"), "WaveLabel");
  if (r.Has("levelLabel")) hud.levelLabel = ReadLabel(r.Object("levelLabel"), "LevelLabel");
  if (r.Has("towerGauge")) {
    const JsonReader gauge = r.Object("towerGauge");
    // Put together in full before it is stored; without the towerGauge key the HUD has no caption
    // at all.
    HudLayout::GaugeCaption caption;
    caption.label = ReadLabel(gauge.Object("label"), "TowerReloadLabel");
    caption.ready = gauge.Text("ready");
    if (caption.label.text.empty()) gauge.FailAt("label", "the caption has no text");
    gauge.Done();
    hud.towerGauge = std::move(caption);
  }
  hud.controls = ReadControls(r, kHudControls);
  r.Done();
  return hud;
}

// Closes the reader itself, as none of these panels has further keys.
PanelLayout ReadPanel(const JsonReader& r, const PanelControls& wanted) {
  PanelLayout panel;
  panel.name = std::string(wanted.panel);
  const JsonReader box = r.Object("box");
  panel.box = {box.Number("width", 100, 1920), box.Number("height", 100, 1080)};
  box.Done();
  panel.labels = ReadLabels(r);
  // The whole array of four is passed on, with the empty names that pad the shorter lists.
  panel.controls = ReadControls(r, wanted.controls);
  r.Done();
  return panel;
}

// A list of texts, each with something to read, at least `minimum` and (when given) exactly
// `exactly`.
std::vector<std::string> ReadTexts(const JsonReader& r, std::string_view key, size_t minimum,
                                   size_t exactly = 0) {
  std::vector<std::string> texts = r.Names(key);
  if (!r.ok()) return texts;
  // An `exactly` of 0 asks only for the minimum. With 30 levels and 29 names the message is
  // "expected 30 texts, got 29".
  if (exactly > 0 && texts.size() != exactly) {
    r.FailAt(key,
             "expected " + std::to_string(exactly) + " texts, got " + std::to_string(texts.size()));
  } else if (texts.size() < minimum) {
    r.FailAt(key, "expected at least " + std::to_string(minimum) +
                      (minimum == 1 ? " text" : " texts") + ", got " +
                      std::to_string(texts.size()));
  }
  // A text of spaces alone counts as empty too. Texts are numbered from 1 in the message.
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i].find_first_not_of(' ') == std::string::npos)
      r.FailAt(key, "text " + std::to_string(i + 1) + " is empty");
  return texts;
}

LoaderTexts ReadLoaderTexts(const JsonReader& r, size_t levelCount) {
  LoaderTexts texts;
  texts.levelTitle = r.Text("levelTitle");
  // Both placeholders have to be there, in either order; the test is skipped when the text could
  // not be read.
  if (r.ok() && (texts.levelTitle.find("{number}") == std::string::npos ||
                 texts.levelTitle.find("{name}") == std::string::npos))
    r.FailAt("levelTitle", "expected a text with {number} and {name}");
  // A levelCount of 0 lifts the exact count and leaves the minimum of one name.
  texts.levelNames = ReadTexts(r, "levelNames", 1, levelCount);
  const JsonReader titles = r.Object("sceneTitles");
  // The scene name is both the key in the file and the first half of the stored pair.
  for (const char* scene : {"MainMenu", "LevelSelection"})
    texts.sceneTitles.emplace_back(scene, titles.Text(scene));
  titles.Done();
  texts.tips = ReadTexts(r, "tips", 1);
  return texts;
}

LoaderLayout ReadLoader(const JsonReader& r, size_t levelCount) {
  LoaderLayout loader;
  loader.sortingOrder = r.Int("sortingOrder", 1, 32767);
  loader.waitWithoutAdNetwork = r.Number("waitWithoutAdNetwork", 0, 2);
  loader.title = ReadLabel(r.Object("title"), "Title");
  loader.tip = ReadLabel(r.Object("tip"), "Tip");
  const JsonReader bar = r.Object("bar");
  loader.bar = ReadRect(bar);
  bar.Done();
  loader.texts = ReadLoaderTexts(r, levelCount);
  loader.loading = ReadLabel(r.Object("loading"), "Loading");
  const JsonReader dots = r.Object("dots");
  // The dots' object mixes the count and spacing with the text, rectangle and font size of one
  // dot, so the label is filled field by field here and Done() comes after them all.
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

// Returns the first item of that name, or nullptr. The decltype is not evaluated, so an empty list
// is fine. The pointer leads into the list itself and is lost when a vector grows or goes away.
template <class List>
auto FindNamed(const List& list, std::string_view name) -> decltype(&list.front()) {
  for (const auto& item : list)
    if (item.name == name) return &item;
  return nullptr;
}

std::string Read(const JsonReader& root, ScreensContent& out, size_t levelCount) {
  ScreensContent content;
  content.hud = ReadHud(root.Object("hud"));
  const JsonReader panels = root.Object("panels");
  // Follows the table, so the panels stand in kPanelControls order whatever their order in the
  // file.
  for (const PanelControls& wanted : kPanelControls)
    content.panels.push_back(ReadPanel(panels.Object(wanted.panel), wanted));
  panels.Done();
  content.loader = ReadLoader(root.Object("loader"), levelCount);
  const JsonReader victory = root.Object("victoryStars");
  // The stars are laid out against the victory panel's box, so the panels have to be read before
  // this.
  if (const PanelLayout* panel = FindNamed(content.panels, "VictoryUI"))
    content.victoryStars = ReadStars(victory.Object("row"), panel->box);
  content.victoryStarSeconds = victory.Number("seconds", 0, 5);
  victory.Done();
  const JsonReader campaign = root.Object("campaignWon");
  // Read as a number and cut to a whole one: 7.9 becomes 7. The file's least value is 1, so the
  // default of 0, which lists all the runs, is not one it can ask for.
  content.campaignShortMostShown = static_cast<int>(campaign.Number("shortMostShown", 1, 30));
  campaign.Done();
  const JsonReader shop = root.Object("shopWithoutAdNetwork");
  content.shopMessageWithoutAdNetwork = shop.Text("message");
  // Spaces alone are refused as well, since the player would see no message.
  if (shop.ok() && content.shopMessageWithoutAdNetwork.find_first_not_of(' ') == std::string::npos)
    shop.FailAt("message", "expected a text to read, got an empty one");
  shop.Done();
  root.Done();
  // The one place where problems from the sections above are turned into a result; `out` is
  // untouched when there was one.
  if (!root.ok()) return root.error();
  out = std::move(content);
  return {};
}

}  // namespace

// Gives nullptr for an unknown name. The pointer is good only while this panel and its controls
// stay as they are.
const ControlLayout* PanelLayout::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const ControlLayout* HudLayout::Control(std::string_view controlName) const {
  return FindNamed(controls, controlName);
}

const PanelLayout* ScreensContent::Panel(std::string_view panelName) const {
  return FindNamed(panels, panelName);
}

std::string ParseScreensContent(std::string_view text, std::string_view source, ScreensContent& out,
                                size_t levelCount) {
  // The lambda carries levelCount along, because the reader is called with only the JSON and the
  // content to fill.
  return ParseContentText(text, source, out, [levelCount](const JsonReader& r, ScreensContent& o) {
    return Read(r, o, levelCount);
  });
}

ScreensContentResult LoadScreensContent(const std::filesystem::path& dir, size_t levelCount) {
  return LoadContentFile<ScreensContentResult>(
      dir / "screens.json",
      [levelCount](const JsonReader& r, ScreensContent& o) { return Read(r, o, levelCount); });
}

}  // namespace vd
