/*
 * Fills the battle's upgrade panel with two rows of tabs, an info area and a buy button, all
 * driven by one UpgradeController on the panel. A tab press passes its number to one of the
 * controller's setters, and the buy button calls Upgrade. The builder hands the controller the
 * labels, the picture and the button it made, so the controller and its costs come first, then the
 * tabs, then the info area. Listeners hold Refs to the controller and do nothing once it is gone.
 */
#include <array>
#include <string>

#include "scenes/BattleExtras.h"
#include "scenes/Looks.h"
#include "scenes/UiParts.h"
#include "upgrades/UpgradeController.h"

namespace vd {

namespace {

constexpr rt::Vec2 kTop{0.5f, 0};
constexpr float kGap = 20;

// Tabs of one row, centred in the box; the tab bound with argument n is "<operation>.<n>".
template <size_t N>
std::array<rt::Button*, N> TabRow(rt::Engine& e, rt::SceneObject& box, const std::string& operation,
                                  const std::array<std::string, N>& captions, float y,
                                  const UpgradeContent::Layout& l) {
  // Takes the number of tabs from the captions array, so the row's length is fixed at compile
  // time.
  std::array<rt::Button*, N> tabs{};
  const float step = l.tabWidth + kGap;
  for (size_t i = 0; i < N; ++i) {
    // Spreads the tabs evenly around x 0. With a tab width of 180 the step is 200: three tabs land
    // at -200, 0 and 200, four at -300, -100, 100 and 300.
    const float x = (static_cast<float>(i) - static_cast<float>(N - 1) / 2) * step;
    std::string name = operation;
    name += '.';
    // Numbered from 1, to agree with the argument BindTabs passes for the same tab.
    name += std::to_string(i + 1);
    tabs[i] = &UiControl(e, box, std::move(name), captions[i], kTop, {x, y},
                         {l.tabWidth, l.tabHeight}, 32);
  }
  return tabs;
}

using TypeSetter = void (UpgradeController::*)(int);

// Serves both rows; the setter given is what tells them apart. Each listener captures its own
// number, so the first tab calls the setter with 1, not 0.
template <size_t N>
void BindTabs(const std::array<rt::Button*, N>& tabs, UpgradeController& controller,
              TypeSetter set) {
  for (size_t i = 0; i < N; ++i) {
    tabs[i]->AddListener(
        [ref = rt::Ref<UpgradeController>(controller), set, type = static_cast<int>(i + 1)] {
          if (UpgradeController* c = ref.get()) (c->*set)(type);
        });
    rt::SceneObject& tab = tabs[i]->gameObject();
    auto& look = tab.AddComponent<UpgradeTabLook>();
    look.screen = controller;
    // True for the defenders' row only, found by comparing the setter, so each look knows which of
    // the two choices its value belongs to.
    look.defender = set == &UpgradeController::SetDefenceType;
    look.value = static_cast<int>(i + 1);
  }
}

// The picture on the left, the title, the level, the price and the buy control on its right.
void InfoPanel(rt::Engine& e, rt::SceneObject& box, const UpgradeContent::Layout& l,
               UpgradeController& c, UpgradePreview& preview) {
  // Picture and text are laid out as one block around the box's centre. With a picture size of
  // 300, `left` is -380, the picture is placed at x -230 and the texts at x 160.
  const float side = l.pictureSize;
  const float left = -(side + 460) / 2;
  const float textX = left + side + kGap + 220;
  auto& picture = UiPanel(e, box, "InfoPicture", kTop, {left + side / 2, l.infoY}, {side, side});
  c.image = picture.AddComponent<rt::Image>();
  c.image->raycastTarget = false;
  c.titleLabel = UiLabel(e, box, "InfoTitle", "", kTop, {textX, l.infoY}, {480, 70}, 44);
  auto& stat = UiLabel(e, box, "InfoStat", "", kTop, {textX, l.infoY + l.infoStatY}, {480, 60}, 40);
  stat.color = {0.7f, 0.95f, 1, 1};
  // The preview shares the stat label and reads from the same controller; its bases are set by the
  // caller.
  preview.label = stat;
  preview.controller = c;
  c.upgradeLevel =
      UiLabel(e, box, "InfoLevel", "", kTop, {textX, l.infoY + l.infoLevelY}, {480, 55}, 36);
  c.upgradeLevel->gameObject().AddComponent<rt::Look>();  // reads "Level 2/4"
  c.costLabel =
      UiLabel(e, box, "InfoCost", "", kTop, {textX, l.infoY + l.infoCostY}, {480, 55}, 40);
  c.costLabel->gameObject().AddComponent<rt::Look>().badge = "energy";
  // Placed by the picture's size rather than by the text rows: with infoY 200 and a picture of 300
  // it goes to y 540.
  c.upgradeButton =
      UiControl(e, box, "Upgrade", "Upgrade", kTop, {0, l.infoY + side + 40}, {300, 100});
  // Both the button and the cost label are dereferenced here, so they have to be assigned first.
  SpendingLook(c.upgradeButton->gameObject(), &c.costLabel->gameObject(), c.upgradeCost, true);
  c.upgradeButton->AddListener([ref = rt::Ref<UpgradeController>(c)] {
    if (UpgradeController* u = ref.get()) u->Upgrade();
  });
}

}  // namespace

void BuildUpgradeScreen(rt::Engine& e, const UpgradeContent& content, BattlePanels& panels,
                        const UpgradeBases& bases) {
  // Without the panel or its "Box" child nothing is built, and no controller is added.
  if (!panels.UpgradeUI) return;
  rt::SceneObject* box = panels.UpgradeUI->FindChild("Box");
  if (!box) return;
  const UpgradeContent::Layout& l = content.layout;
  if (auto* rect = box->GetComponent<rt::RectTransform>())
    rect->sizeDelta = {l.boxWidth, l.boxHeight};
  // The panel's placeholder line gives way to the screen itself.
  if (rt::SceneObject* message = box->FindChild("Message")) message->SetActive(false);

  // On the panel, so the first refresh comes when the panel is first shown.
  auto& controller = panels.UpgradeUI->AddComponent<UpgradeController>();
  // Content is copied in before any tab or label is made; the four dragon lists go to separate
  // fields in index order.
  controller.images = content.images;
  controller.upgradeCosts = content.upgradeCosts;
  controller.DragonUpgradeCosts_1 = content.dragonUpgradeCosts[0];
  controller.DragonUpgradeCosts_2 = content.dragonUpgradeCosts[1];
  controller.DragonUpgradeCosts_3 = content.dragonUpgradeCosts[2];
  controller.DragonUpgradeCosts_4 = content.dragonUpgradeCosts[3];
  controller.unavailable = content.unavailable;
  controller.towerUnavailable = content.towerUnavailable;

  const auto defenders = TabRow(e, *box, "SetDefenceType", content.defenceTabs, l.defenceTabsY, l);
  const auto stats = TabRow(e, *box, "SetUpgradeType", content.upgradeTabs, l.upgradeTabsY, l);
  BindTabs(defenders, controller, &UpgradeController::SetDefenceType);
  BindTabs(stats, controller, &UpgradeController::SetUpgradeType);
  // The controller keeps the stat tabs' objects along with the same step TabRow spaced them by.
  // LayOutStatTabs is called only once both are in place.
  for (size_t i = 0; i < stats.size(); ++i)
    controller.statTabs[i] = stats[i]->gameObject();
  controller.statTabStep = l.tabWidth + kGap;
  controller.LayOutStatTabs();
  auto& preview = panels.UpgradeUI->AddComponent<UpgradePreview>();
  preview.bases = bases;
  InfoPanel(e, *box, l, controller, preview);
}

}  // namespace vd
