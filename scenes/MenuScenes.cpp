// The menus' scenes from content/menus.json: the main menu with its three panels, and the level
// selection with its pages of level buttons.
#include <string>
#include <string_view>
#include <vector>

#include "config/Content.h"
#include "menus/LevelButton.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/ShareSheet.h"
#include "menus/StarScript.h"
#include "platform/Log.h"
#include "platform/Scenery.h"
#include "promo/Builders.h"
#include "promo/OvrinAds.h"
#include "scenes/BattlePanels.h"
#include "scenes/Scenes.h"
#include "scenes/UiParts.h"
#include "screens/AnimalGuide.h"
#include "screens/Toast.h"

namespace vd {
namespace {

// Over the scenes and the house ads, under a network ad.
constexpr int kToastSortingOrder = 4500;

// A press calls the operation while its behaviour lives.
template <class T>
void Bind(rt::Button* button, T& target, void (T::*action)()) {
  if (!button) return;
  button->AddListener([ref = rt::Ref<T>(target), action] {
    if (T* t = ref.get()) (t->*action)();
  });
}

// The control of that name among `controls` (content read from a file has every one).
rt::Button* Control(const std::vector<rt::Button*>& controls, std::string_view name) {
  for (rt::Button* b : controls)
    if (b->gameObject().name == name) return b;
  return nullptr;
}

struct BuiltPanel {
  rt::SceneObject* panel = nullptr;
  rt::SceneObject* box = nullptr;
  std::vector<rt::Button*> controls;
};

// A screen with the field at dusk behind it, which also takes the presses no control takes.
rt::SceneObject& Screen(rt::Engine& e) {
  auto& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  auto& backdrop = e.CreateObject("Backdrop", &canvas);
  backdrop.AddComponent<rt::RectTransform>().Stretch();
  backdrop.AddComponent<rt::Image>().sprite = "backdrop";
  return canvas;
}

// A dimmed panel over the menu with a box of its labels and controls, hidden until its control
// opens it.
BuiltPanel Panel(rt::Engine& e, rt::SceneObject& canvas, const PanelLayout& def) {
  BuiltPanel built;
  built.panel = &BuildDimmedPanel(e, canvas, def.name);
  built.box = &BuildPanelBox(e, *built.panel, def);
  for (const ControlLayout& control : def.controls)
    built.controls.push_back(&BuildControl(e, *built.box, control));
  return built;
}

std::vector<rt::Button*> Controls(rt::Engine& e, rt::SceneObject& parent,
                                  const std::vector<ControlLayout>& defs) {
  std::vector<rt::Button*> out;
  for (const ControlLayout& def : defs)
    out.push_back(&BuildControl(e, parent, def));
  return out;
}

void Hides(rt::Button* button, rt::SceneObject& panel) {
  if (!button) return;
  button->AddListener([p = rt::Ref<rt::SceneObject>(panel)] {
    if (p) p->SetActive(false);
  });
}

// The five stars "SetStars.1" to "SetStars.5" in a row across the box.
void BuildStars(rt::Engine& e, rt::SceneObject& box, const StarsLayout& def, StarScript& script) {
  script.starOn = def.on;
  script.starOff = def.off;
  const float step = def.size.x + def.gap;
  const float first = -step * static_cast<float>(def.count - 1) / 2;
  for (int i = 0; i < def.count; ++i) {
    const int stars = i + 1;
    std::string name = "SetStars.";
    name += std::to_string(stars);
    auto& star = UiPanel(e, box, std::move(name), {0.5f, 0.5f},
                         {first + step * static_cast<float>(i), def.y}, def.size);
    star.AddComponent<rt::Image>();
    auto& button = star.AddComponent<rt::Button>();
    button.AddListener([s = rt::Ref<StarScript>(script), stars] {
      if (s) s->SetStars(stars);
    });
    script.buttons.emplace_back(button);
  }
  script.SetStars(script.currentStars);  // how the panel first looks
}

ShareSheet& BuildShareSheet(rt::Engine& e, rt::SceneObject& canvas, const MainMenuLayout& def) {
  const BuiltPanel built = Panel(e, canvas, def.sharePanel);
  auto& sheet = built.panel->AddComponent<ShareSheet>();
  sheet.titleLabel = BuildLabel(e, *built.box, def.shareTitle);
  sheet.subjectLabel = BuildLabel(e, *built.box, def.shareSubject);
  sheet.textLabel = BuildLabel(e, *built.box, def.shareText);
  Bind(Control(built.controls, "CopyLink"), sheet, &ShareSheet::CopyLink);
  Bind(Control(built.controls, "Email"), sheet, &ShareSheet::Email);
  Bind(Control(built.controls, "SharePanel/Close"), sheet, &ShareSheet::Close);
  return sheet;
}

// The publisher's other apps, when the house ads run: an icon that changes every so often and a
// native slot, each hidden until its picture has come.
void BuildHouseAds(rt::SceneObject& canvas, const MainMenuLayout& def) {
  if (!Tandril::OvrinAds::ads) return;
  Tandril::BuildIconAd(canvas, {.name = "IconAd",
                                .autoRefresh = true,
                                .anchor = def.iconAd.anchor,
                                .position = def.iconAd.position,
                                .size = def.iconAd.size});
  Tandril::BuildNativeAd(canvas, {.name = "NativeAd",
                                  .placement = Tandril::PlacementID::MainMenu,
                                  .anchor = def.nativeAd.anchor,
                                  .position = def.nativeAd.position,
                                  .size = def.nativeAd.size});
}

}  // namespace

void BuildMainMenuScene(rt::Engine& e, const MenusContent& content, const StoreLinks& links,
                        const Content* all) {
  const MainMenuLayout& def = content.mainMenu;
  auto& menu = e.CreateObject("MainMenu").AddComponent<MainMenu>();
  menu.storePageAddress = links.detailsPage;
  menu.makerPageAddress = links.developerPage;

  rt::SceneObject& canvas = Screen(e);
  BuildLabel(e, canvas, def.title);
  const std::vector<rt::Button*> controls = Controls(e, canvas, def.controls);
  Bind(Control(controls, "Play"), menu, &MainMenu::Play);
  Bind(Control(controls, "Share"), menu, &MainMenu::Share);
  Bind(Control(controls, "MoreApps"), menu, &MainMenu::MoreApps);
  Bind(Control(controls, "Quit"), menu, &MainMenu::Quit);
  rt::Button* animals = all ? &BuildControl(e, canvas, all->guide.menuControl) : nullptr;
  BuildHouseAds(canvas, def);

  // Drawn in this order over the menu.
  const BuiltPanel more = Panel(e, canvas, def.morePanel);
  menu.morepanelgo = *more.panel;
  Bind(Control(more.controls, "moreyes"), menu, &MainMenu::moreyes);
  Bind(Control(more.controls, "moreno"), menu, &MainMenu::moreno);

  // The rating panel opens with "RateUs", whose own operation does nothing.
  const BuiltPanel rate = Panel(e, canvas, def.ratePanel);
  auto& stars = rate.panel->AddComponent<StarScript>();
  stars.storePageAddress = links.detailsPage;
  BuildStars(e, *rate.box, def.stars, stars);
  Bind(Control(rate.controls, "Rate"), stars, &StarScript::Rate);
  Hides(Control(rate.controls, "RatePanel/Close"), *rate.panel);
  if (rt::Button* rateUs = Control(controls, "RateUs")) {
    Bind(rateUs, menu, &MainMenu::RateUs);
    rateUs->AddListener([p = rt::Ref<rt::SceneObject>(*rate.panel)] {
      if (p) p->SetActive(true);
    });
  }

  menu.shareSheet = BuildShareSheet(e, canvas, def);
  OpensSettings(Control(controls, "Settings"), BuildSettingsPanel(e, canvas, content.settings));
  if (animals) OpensAnimalGuide(animals, BuildAnimalGuide(e, canvas, *all));
}

void BuildToast(rt::Engine& e, const ToastLayout& def) {
  auto& root = e.CreateObject("ToastCanvas");
  root.AddComponent<rt::Canvas>().sortingOrder = kToastSortingOrder;
  const RectLayout& r = def.label.rect;
  auto& plate = UiPanel(e, root, "ToastPlate", r.anchor, r.position, r.size);
  auto& shade = plate.AddComponent<rt::Image>();
  shade.sprite = "panel";
  shade.raycastTarget = false;  // a message never keeps a press off what lies beneath
  LabelLayout inside = def.label;
  inside.rect.anchor = {0.5f, 0.5f};
  inside.rect.position = {};
  auto& toast = root.AddComponent<Toast>();
  toast.plate = plate;
  toast.label = BuildLabel(e, plate, inside);
  toast.seconds = def.seconds;
  toast.copiedText = def.copied;
  toast.openFailedText = def.openFailed;
  e.DontDestroyOnLoad(root);
}

namespace {

// The places of a page's levels, in order: each with the first and last level of it there.
struct PlaceRun {
  const PlaceDef* place;
  int first, last;
};

std::vector<PlaceRun> PlaceRuns(const std::vector<const PlaceDef*>& places, int first, int last) {
  std::vector<PlaceRun> runs;
  for (int level = first; level <= last && static_cast<size_t>(level) <= places.size(); ++level) {
    const PlaceDef* place = places[static_cast<size_t>(level - 1)];
    if (!place) continue;
    if (runs.empty() || runs.back().place != place || runs.back().last != level - 1)
      runs.push_back({place, level, level});
    else
      runs.back().last = level;
  }
  return runs;
}

// The page stands on its places' landscapes, side by side in the order of its levels, each
// under its name in the row of places above the buttons (which shares the width out alike).
void BuildPageBackdrop(rt::Engine& e, rt::SceneObject& page, const std::vector<PlaceRun>& runs) {
  const float share = 1.0f / static_cast<float>(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    const PlaceDef& place = *runs[i].place;
    auto& strip = e.CreateObject("Backdrop." + place.name, &page);
    auto& rect = strip.AddComponent<rt::RectTransform>();
    rect.anchorMin = {share * static_cast<float>(i), 0};
    rect.anchorMax = {share * static_cast<float>(i + 1), 1};
    rect.sizeDelta = {};
    auto& image = strip.AddComponent<rt::Image>();
    image.sprite = "backdrop";
    image.raycastTarget = false;  // presses no control takes still reach the screen's own
    auto& look = strip.AddComponent<rt::PlaceBackdrop>();
    look.place = place.name;
    look.skyTop = place.skyTop;
    look.skyLow = place.skyLow;
    look.sun = place.sun;
    look.ground = place.ground;
    look.lane = place.lane;
    look.leaves = place.leaves;
    look.trunk = place.trunk;
    look.rocks = place.rocks;
  }
}

// "Meadow 1–7": a place and the levels of the page that stand in it, after its colour.
void BuildPagePlaces(rt::Engine& e, rt::SceneObject& page, const LabelLayout& def,
                     const std::vector<PlaceRun>& runs) {
  using Run = PlaceRun;
  if (runs.empty()) return;
  const RectLayout& r = def.rect;
  auto& row = UiPanel(e, page, def.name, r.anchor, r.position, r.size);
  const float width = r.size.x / static_cast<float>(runs.size());
  const float swatch = r.size.y * 0.7f;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const float centre = width * (static_cast<float>(i) + 0.5f) - r.size.x / 2;
    std::string name = "Place.";
    name += run.place->name;
    auto& mark =
        UiPanel(e, row, name, {0.5f, 0.5f}, {centre - width / 2 + swatch, 0}, {swatch, swatch});
    auto& plate = mark.AddComponent<rt::Image>();
    plate.sprite = "plate";
    plate.color = run.place->swatch;
    plate.raycastTarget = false;
    std::string text = run.place->title + " " + std::to_string(run.first);
    if (run.last > run.first) text += "\u2013" + std::to_string(run.last);
    auto& label = UiLabel(e, row, name + ".Label", text, {0.5f, 0.5f}, {centre + swatch * 0.75f, 0},
                          {width - swatch * 2.5f, r.size.y}, def.fontSize);
    label.alignment = rt::Text::Align::Left;
  }
}

}  // namespace

void BuildLevelSelectionScene(rt::Engine& e, const MenusContent& content, int levelCount,
                              const std::vector<const PlaceDef*>& places) {
  const LevelSelectionLayout& def = content.levelSelection;
  const LevelGridLayout& grid = def.grid;
  rt::SceneObject& canvas = Screen(e);

  std::vector<rt::Ref<rt::SceneObject>> pages;
  const int pageCount = grid.pageCount(levelCount);
  const float stepX = grid.size.x + grid.gap, stepY = grid.size.y + grid.gap;
  const float left = -stepX * static_cast<float>(grid.columns - 1) / 2;
  const float top = grid.y - stepY * static_cast<float>(grid.rows() - 1) / 2;
  for (int p = 0; p < pageCount; ++p) {
    std::string pageName = "Page";
    pageName += std::to_string(p + 1);
    auto& page = e.CreateObject(std::move(pageName), &canvas);
    page.AddComponent<rt::RectTransform>().Stretch();
    pages.emplace_back(page);
    const std::vector<PlaceRun> runs =
        PlaceRuns(places, p * grid.perPage + 1, std::min(levelCount, (p + 1) * grid.perPage));
    if (!runs.empty()) BuildPageBackdrop(e, page, runs);
    if (def.places) BuildPagePlaces(e, page, *def.places, runs);
    for (int k = 0; k < grid.perPage; ++k) {
      const int level = p * grid.perPage + k + 1;
      if (level > levelCount) break;
      std::string name = "OnClick.";
      name += std::to_string(level);
      const rt::Vec2 at{left + stepX * static_cast<float>(k % grid.columns),
                        top + stepY * static_cast<float>(k / grid.columns)};
      // The plate of the level's place, under its button.
      if (static_cast<size_t>(level) <= places.size() && places[static_cast<size_t>(level - 1)]) {
        const float border = 2 * grid.placeBorder;
        auto& plate = UiPanel(e, page, "Place." + std::to_string(level), {0.5f, 0.5f}, at,
                              {grid.size.x + border, grid.size.y + border});
        auto& image = plate.AddComponent<rt::Image>();
        image.sprite = "plate";
        image.color = places[static_cast<size_t>(level - 1)]->swatch;
        image.raycastTarget = false;
      }
      rt::Button& b =
          UiControl(e, page, std::move(name), "", {0.5f, 0.5f}, at, grid.size, grid.fontSize);
      auto& lock = UiPanel(e, b.gameObject(), "Lock", {0.5f, 0.5f}, {}, grid.size);
      auto& picture = lock.AddComponent<rt::Image>();
      picture.sprite = grid.lockSprite;
      picture.raycastTarget = false;  // the press still reaches the button, which ignores it
      // A locked level still says which it is: its number, dimmed, above the padlock.
      auto& number = UiLabel(e, lock, "LockedNumber", std::to_string(level), {0.5f, 0.5f},
                             {0, -grid.size.y * 0.36f}, {grid.size.x * 0.8f, grid.size.y * 0.25f},
                             grid.markSize * 0.8f);
      number.color = {0.78f, 0.78f, 0.84f, 1};
      number.raycastTarget = false;
      // The marks keep to the button's corner and bottom edge, clear of its number.
      const float corner = (grid.size.x - grid.markSize) / 2 - grid.markSize / 8;
      auto& won = UiPanel(e, b.gameObject(), "Won", {0.5f, 0.5f}, {corner, -corner},
                          {grid.markSize, grid.markSize});
      auto& tick = won.AddComponent<rt::Image>();
      tick.sprite = grid.wonSprite;
      tick.raycastTarget = false;
      auto& next = UiLabel(e, b.gameObject(), "NextMark", grid.nextText, {0.5f, 1},
                           {0, -grid.markSize * 0.45f}, {grid.size.x, grid.markSize * 0.6f},
                           grid.markSize * 0.5f);
      next.raycastTarget = false;
      auto& shortOfThree = UiLabel(
          e, b.gameObject(), "ShortMark", grid.shortText, {0.5f, 0}, {0, grid.markSize * 0.45f},
          {grid.size.x - 2 * grid.markSize, grid.markSize * 0.7f}, grid.markSize * 0.6f);
      shortOfThree.raycastTarget = false;
      auto& button = b.gameObject().AddComponent<LevelButton>();
      button.level = level;
      button.lockImage = lock;
      button.wonMark = won;
      button.nextMark = next.gameObject();
      button.shortMark = shortOfThree.gameObject();
      button.lastLevel = levelCount;
      button.starOn = grid.starOn;
      button.starOff = grid.starOff;
      for (int s = 0; s < 3; ++s) {
        const float x = grid.starSize * 1.1f * static_cast<float>(s - 1);
        auto& star = UiPanel(e, b.gameObject(), "Star." + std::to_string(s + 1), {0.5f, 1},
                             {x, -grid.starSize * 0.6f}, {grid.starSize, grid.starSize});
        auto& image = star.AddComponent<rt::Image>();
        image.sprite = grid.starOff;
        image.raycastTarget = false;
        button.stars.emplace_back(image);
      }
      if (rt::SceneObject* caption = b.gameObject().FindChild("Caption"))
        button.titleLabel = caption->GetComponent<rt::Text>();
    }
  }

  // Over the pages' landscapes.
  BuildLabel(e, canvas, def.title);
  // Made after the pages, so every level button has started, and decided its lock, before the
  // selection hides the pages not shown.
  auto& selection = e.CreateObject("LevelSelection").AddComponent<LevelSelection>();
  selection.pages = std::move(pages);
  selection.pageLabel = BuildLabel(e, canvas, def.page);
  selection.starTotalLabel = BuildLabel(e, canvas, def.starTotal);
  selection.starTotalText = def.starTotal.text;
  selection.levelCount = levelCount;
  const std::vector<rt::Button*> controls = Controls(e, canvas, def.controls);
  Bind(Control(controls, "PreviousPage"), selection, &LevelSelection::PreviousPage);
  Bind(Control(controls, "NextPage"), selection, &LevelSelection::NextPage);
  Bind(Control(controls, "Back"), selection, &LevelSelection::Back);
}

}  // namespace vd
