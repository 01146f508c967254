// The animals' preview, card and boss banner on the battle's HUD, and the animals' guide for
// the main menu and the pause panel, from content/guide.json and the enemies' content.
#include "config/Content.h"
#include "scenes/BattlePanels.h"
#include "scenes/Scenes.h"
#include "scenes/UiParts.h"
#include "screens/AnimalGuide.h"

namespace vd {
namespace {

// Anchors are fractions of the parent, counted from its left and top, so {0.5, 0} is the middle of
// the upper edge and positive y offsets run downwards.
constexpr rt::Vec2 kLeft{0, 0.5f}, kMiddle{0.5f, 0.5f}, kTop{0.5f, 0};

// Entry k keeps the content's order of kinds, so the same index picks the animal's facts, its
// model in the preview and its tile in the guide. The values are matched to AnimalFacts by
// position, so a change to its field order must be repeated here.
std::array<AnimalFacts, kAnimalKinds> FactsOf(const EnemyContent& enemies) {
  std::array<AnimalFacts, kAnimalKinds> out;
  for (size_t k = 0; k < kAnimalKinds; ++k) {
    const EnemyKindDef& def = enemies.kinds[k];
    out[k] = {def.name, def.title, def.tip, def.health, def.speed};
  }
  return out;
}

// The card and the guide both take their wordings from here, so they describe an animal in the
// same words.
AnimalTexts TextsOf(const GuideContent::Guide& g) {
  return {g.health, g.speed, g.payout, g.hits, g.unknown};
}

// An image that shows a model and lets the pointer through.
rt::Look& Picture(rt::Engine& e, rt::SceneObject& parent, std::string name, rt::Vec2 anchor,
                  rt::Vec2 at, rt::Vec2 size, float turnSpeed = 0) {
  auto& o = UiPanel(e, parent, std::move(name), anchor, at, size);
  auto& image = o.AddComponent<rt::Image>();
  // Alpha 0 hides the image itself and leaves the model alone in view. The guide's page later
  // recolours this same Image to put a pale ground behind its model.
  image.color = {0, 0, 0, 0};
  image.raycastTarget = false;
  auto& look = o.AddComponent<rt::Look>();
  look.portrait = true;
  look.turnSpeed = turnSpeed;
  return look;
}

// A plate behind HUD pieces that must never keep a press off the field or a control.
rt::SceneObject& Plate(rt::Engine& e, rt::SceneObject& parent, std::string name,
                       const RectLayout& r) {
  auto& o = UiPanel(e, parent, std::move(name), r.anchor, r.position, r.size);
  auto& image = o.AddComponent<rt::Image>();
  image.sprite = "panel";
  image.raycastTarget = false;
  return o;
}

// Starts with no wording. The builders below set the fixed texts themselves and store the other
// labels on the component that owns them.
rt::Text& Label(rt::Engine& e, rt::SceneObject& parent, std::string name, rt::Vec2 anchor,
                rt::Vec2 at, rt::Vec2 size, float fontSize,
                rt::Text::Align align = rt::Text::Align::Center) {
  rt::Text& t = UiLabel(e, parent, std::move(name), "", anchor, at, size, fontSize);
  t.alignment = align;
  return t;
}

// Creates every piece the preview can need in advance, with the slots, backing and both words
// switched off, and hands WavePreview the references and measures to arrange them with.
void BuildPreview(rt::Engine& e, rt::SceneObject& hud, const GuideContent::Preview& def,
                  const std::array<AnimalFacts, kAnimalKinds>& facts) {
  const RectLayout& r = def.rect;
  auto& row = UiPanel(e, hud, "WavePreview", r.anchor, r.position, r.size);
  auto& preview = row.AddComponent<WavePreview>();
  preview.rowWidth = r.size.x;
  preview.iconSize = r.size.y;
  preview.countWidth = def.countWidth;
  preview.gap = def.gap;
  // The width for the boss word is reckoned from the font: a size of 28 gives 112. The word itself
  // is drawn a tenth larger than the counts.
  preview.bossWidth = def.fontSize * 4;
  for (size_t k = 0; k < kAnimalKinds; ++k)
    preview.models[k] = facts[k].model;
  // Centred and 8 taller than the row, so it shows 4 above and 4 below the icons.
  RectLayout plate{kMiddle, {}, {r.size.x, r.size.y + 8}};
  rt::SceneObject& backing = Plate(e, row, "WavePreview/Backing", plate);
  backing.GetComponent<rt::Image>()->color = {0.08f, 0.09f, 0.12f, 0.6f};
  backing.SetActive(false);
  preview.backing = *backing.GetComponent<rt::RectTransform>();
  for (size_t i = 0; i < kAnimalKinds; ++i) {
    // Slots are named from 1 but indexed from 0. A slot is a square icon with the count to its
    // right: with a row height of 60 and a count width of 40 it is 100 wide and the count starts
    // at 60. All of them start at the row's left edge, one on top of another.
    auto& slot = UiPanel(e, row, "WavePreview/Slot." + std::to_string(i + 1), kLeft, {},
                         {r.size.y + def.countWidth, r.size.y});
    slot.SetActive(false);
    WavePreview::Slot& s = preview.slots[i];
    s.rect = *slot.GetComponent<rt::RectTransform>();
    s.picture = Picture(e, slot, "Picture", kLeft, {}, {r.size.y, r.size.y});
    s.count = Label(e, slot, "Count", kLeft, {r.size.y, 0}, {def.countWidth, r.size.y},
                    def.fontSize, rt::Text::Align::Left);
  }
  rt::Text& boss = Label(e, row, "WavePreview/Boss", kLeft, {}, {preview.bossWidth, r.size.y},
                         def.fontSize * 1.1f, rt::Text::Align::Left);
  boss.text = def.boss;
  boss.color = {1, 0.45f, 0.3f, 1};
  boss.gameObject().SetActive(false);
  preview.boss = boss;
  rt::Text& last = Label(e, row, "WavePreview/Last", kMiddle, {}, r.size, def.fontSize);
  last.text = def.lastWave;
  last.gameObject().SetActive(false);
  preview.last = last;
}

void BuildCard(rt::Engine& e, rt::SceneObject& hud, const GuideContent& content,
               const std::array<AnimalFacts, kAnimalKinds>& facts) {
  const GuideContent::Card& def = content.card;
  auto& holder = e.CreateObject("AnimalCard", &hud);
  // The holder fills the HUD and carries the component and its sound, while the visible plate is a
  // child of its own. The plate can then be moved or hidden without touching the object that runs
  // the card.
  holder.AddComponent<rt::RectTransform>().Stretch();
  auto& card = holder.AddComponent<AnimalCard>();
  card.facts = facts;
  card.texts = TextsOf(content.guide);
  card.seconds = def.seconds;
  card.slideSeconds = def.slideSeconds;
  card.restAt = def.rect.position;
  card.audio = holder.AddComponent<rt::AudioSource>();
  rt::SceneObject& plate = Plate(e, holder, "AnimalCard/Card", def.rect);
  card.card = *plate.GetComponent<rt::RectTransform>();
  const rt::Vec2 size = def.rect.size;
  // For a card of 500 by 200 the picture's side is 170 and the text is 290 wide. The picture runs
  // from 15 to 185 and the text from 195 to 485, which leaves 15 free at the right edge as well.
  const float side = size.y - 30, text = size.x - side - 40;
  // From the top: the heading, the kind's name, its numbers and its tip on two lines each.
  const float f = def.fontSize, line = f * 1.3f, left = side + 25;
  card.picture = Picture(e, plate, "AnimalCard/Picture", kLeft, {15, 0}, {side, side}, 50);
  rt::Text& heading = Label(e, plate, "AnimalCard/Heading", {0, 0}, {left, 10}, {text, line},
                            f * 1.05f, rt::Text::Align::Left);
  heading.text = def.heading;
  heading.color = {1, 0.85f, 0.35f, 1};
  card.title = Label(e, plate, "AnimalCard/Title", {0, 0}, {left, 10 + line}, {text, f * 1.75f},
                     f * 1.6f, rt::Text::Align::Left);
  // With a font of 20 a line is 26, so the numbers start at 72 and take two lines down to 124, and
  // the tip runs from 128 to 180. A larger font needs a taller card, since nothing here shrinks
  // the text to fit.
  const float numbersAt = 10 + line + f * 1.8f;
  card.numbers = Label(e, plate, "AnimalCard/Numbers", {0, 0}, {left, numbersAt}, {text, 2 * line},
                       f, rt::Text::Align::Left);
  card.tip = Label(e, plate, "AnimalCard/Tip", {0, 0}, {left, numbersAt + 2 * line + 4},
                   {text, 2 * line}, f, rt::Text::Align::Left);
}

// Same arrangement as the card: a stretched holder with the component and its sound, and a plate
// below it for what is seen.
void BuildBanner(rt::Engine& e, rt::SceneObject& hud, const GuideContent::Banner& def,
                 const std::array<AnimalFacts, kAnimalKinds>& facts) {
  auto& holder = e.CreateObject("BossBanner", &hud);
  holder.AddComponent<rt::RectTransform>().Stretch();
  auto& banner = holder.AddComponent<BossBanner>();
  banner.facts = facts;
  // The wording is kept on the banner and not written to the label, which is created empty.
  banner.text = def.label.text;
  banner.seconds = def.seconds;
  banner.sound = def.sound;
  banner.audio = holder.AddComponent<rt::AudioSource>();
  rt::SceneObject& plate = Plate(e, holder, "BossBanner/Plate", def.label.rect);
  plate.GetComponent<rt::Image>()->color = {0.55f, 0.12f, 0.1f, 0.92f};
  // No flying number may write over the boss's name.
  plate.AddComponent<rt::Look>().overCues = true;
  // BuildBattleFeedback reaches the plate through this reference and sets givesWay on the Look
  // added just above; without that Look the banner would not be told to wait for open windows.
  banner.banner = plate;
  rt::Text& text =
      Label(e, plate, "BossBanner/Text", kMiddle, {}, def.label.rect.size, def.label.fontSize);
  text.color = {1, 0.92f, 0.6f, 1};
  banner.label = text;
}

// A null button is skipped, so callers may pass a control that a screen lacks. The listener holds
// a Ref and looks the target up at the moment of the press, so a press after the target is gone
// does nothing.
template <class T>
void Bind(rt::Button* button, T& target, void (T::*action)()) {
  if (button)
    button->AddListener([ref = rt::Ref<T>(target), action] {
      if (T* t = ref.get()) (t->*action)();
    });
}

}  // namespace

// Has to run before BuildBattleFeedback, which searches the scene for the BossBanner made here.
// The facts are gathered once and copied to the card and the banner; the preview takes just the
// model names.
void BuildAnimalHud(rt::Engine& e, rt::SceneObject& hud, const Content& content) {
  const auto facts = FactsOf(content.enemies);
  BuildPreview(e, hud, content.guide.preview, facts);
  BuildCard(e, hud, content.guide, facts);
  BuildBanner(e, hud, content.guide.banner, facts);
}

// Builds two layers: the grid of tiles, and a single page that serves every kind. The guide
// component sits on the outer panel and is given references to both.
AnimalGuide& BuildAnimalGuide(rt::Engine& e, rt::SceneObject& canvas, const Content& content) {
  const GuideContent::Guide& def = content.guide.guide;
  auto& panel = BuildDimmedPanel(e, canvas, "AnimalGuide");
  auto& guide = panel.AddComponent<AnimalGuide>();
  guide.facts = FactsOf(content.enemies);
  guide.texts = TextsOf(def);
  // These names are looked up in the soldiers' content, so a soldier renamed there must be renamed
  // here too. The last value of each entry tells the tower from the soldiers.
  for (const char* name : {"Archer", "Rifleman", "Swordman", "Spearman"})
    guide.defenders.push_back({name, content.soldiers.Kind(name).damage, false});
  guide.defenders.push_back({"Tower", content.enemies.tower.damage, true});

  auto& box = UiPanel(e, panel, "Box", kMiddle, {}, def.box);
  box.AddComponent<rt::Image>().sprite = "panel";
  BuildLabel(e, box, def.title);
  rt::Button& close = BuildControl(e, box, def.close);
  Bind(&close, guide, &AnimalGuide::Close);
  guide.close = close.gameObject();
  const float step = def.tile.x + def.gap;
  const int columns = def.columns;
  // Centres the columns on the box's middle: 5 columns with a step of 220 start at -440 and end at
  // 440. Index 7 then falls in column 2 of row 1, at x = 0. The column count is a divisor below,
  // so it must not be 0.
  const float first = -step * static_cast<float>(columns - 1) / 2;
  for (size_t k = 0; k < kAnimalKinds; ++k) {
    const int column = static_cast<int>(k) % columns, row = static_cast<int>(k) / columns;
    rt::Button& tile = UiControl(e, box, "AnimalGuide/Tile." + std::to_string(k + 1), "", kTop,
                                 {first + step * static_cast<float>(column),
                                  def.top + (def.tile.y + def.gap) * static_cast<float>(row)},
                                 def.tile, def.tileFontSize);
    AnimalGuide::Tile& t = guide.tiles[k];
    t.button = tile;
    // The shorter side decides, so the picture stays square: a tile of 200 by 240 gives 170, which
    // leaves 46 for the title's height.
    const float side = std::min(def.tile.x, def.tile.y) - 30;
    t.picture = Picture(e, tile.gameObject(), "Picture", kTop, {0, 12}, {side, side});
    t.title = Label(e, tile.gameObject(), "Title", {0.5f, 1}, {0, -8},
                    {def.tile.x - 16, def.tile.y - side - 24}, def.tileFontSize);
    // OpenPage needs the tile's index, which Bind can't pass, so the listener is written out here;
    // k is captured by value and each tile keeps its own.
    tile.AddListener([ref = rt::Ref<AnimalGuide>(guide), k] {
      if (AnimalGuide* g = ref.get()) g->OpenPage(k);
    });
  }

  // A kind's page, over the grid.
  auto& page = BuildDimmedPanel(e, panel, "AnimalPage");
  guide.page = page;
  auto& pageBox = UiPanel(e, page, "Box", kMiddle, {}, def.pageBox);
  pageBox.AddComponent<rt::Image>().sprite = "panel";
  Bind(&BuildControl(e, pageBox, def.pageClose), guide, &AnimalGuide::ClosePage);
  // Limited by both width and height: a page box of 1000 by 600 allows 400 and 380, so the side is
  // 380. The texts then start at 460 and are 500 wide, ending 40 short of the right edge.
  const float side = std::min(def.pageBox.x * 0.4f, def.pageBox.y - 220);
  guide.pagePicture = Picture(e, pageBox, "AnimalPage/Picture", {0, 0}, {40, 40}, {side, side}, 40);
  // A lighter ground behind the model, so a dark one stands out of the dark box.
  guide.pagePicture->gameObject().GetComponent<rt::Image>()->color = {1, 1, 1, 0.1f};
  const float left = side + 80, width = def.pageBox.x - left - 40, size = def.pageFontSize;
  // Each text starts 0.4 of the font size below the end of the one before: 2.2 + 0.4 = 2.6, 2.6 +
  // 2.6 + 0.4 = 5.6 and 5.6 + 2.8 + 0.4 = 8.8. When one height changes, the offsets after it must
  // follow.
  guide.pageTitle = Label(e, pageBox, "AnimalPage/Title", {0, 0}, {left, 50}, {width, size * 2.2f},
                          size * 1.8f, rt::Text::Align::Left);
  guide.pageNumbers = Label(e, pageBox, "AnimalPage/Numbers", {0, 0}, {left, 50 + size * 2.6f},
                            {width, size * 2.6f}, size, rt::Text::Align::Left);
  guide.pageHits = Label(e, pageBox, "AnimalPage/Hits", {0, 0}, {left, 50 + size * 5.6f},
                         {width, size * 2.8f}, size, rt::Text::Align::Left);
  guide.pageTip = Label(e, pageBox, "AnimalPage/Tip", {0, 0}, {left, 50 + size * 8.8f},
                        {width, size * 3}, size, rt::Text::Align::Left);
  return guide;
}

// May be called for several buttons with the same guide, as each gets its own listener.
void OpensAnimalGuide(rt::Button* button, AnimalGuide& guide) {
  Bind(button, guide, &AnimalGuide::Open);
}

}  // namespace vd
