/*
 * Builds the battle's user interface as one object tree: a canvas with the HUD, dimmed panels over
 * it, and a separate object for the screen switcher. Content layouts supply positions and texts,
 * and the control names in them decide which operation a press calls. Panel builds each panel
 * hidden with its box and controls, then BuildBattlePanels adds the dialogs, binds the controls by
 * name and hands labels and objects to the components that need them. The switcher is activated
 * last, when its references are filled. Press handlers hold checked references, so a press after
 * the target is gone does nothing.
 */
#include "scenes/BattlePanels.h"

#include <charconv>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/GameStats.h"
#include "config/Content.h"
#include "platform/AdSdk.h"
#include "platform/Log.h"
#include "scenes/UiParts.h"
#include "screens/CampaignPanel.h"

namespace vd {
namespace {

// Black at six tenths opacity, so the battle still shows through behind an open panel.
constexpr rt::Color kDim{0, 0, 0, 0.6f};

// What Panel returns: the panel object, which is set even when the content has no layout for it,
// and its buttons in content order. These are plain pointers for use while building; handlers that
// outlive the build take an rt::Ref instead.
struct BuiltPanel {
  rt::SceneObject* panel = nullptr;
  std::vector<rt::Button*> controls;
};

// "ShowUI.3" is bound to ShowUI(3).
int ArgumentOf(std::string_view controlName) {
  // Stays -1 when no number can be read, since from_chars leaves its output untouched on failure.
  // A name without a dot is parsed from its first character: npos + 1 wraps to 0, so "Resume"
  // gives -1.
  int argument = -1;
  const std::string_view digits = controlName.substr(controlName.find('.') + 1);
  std::from_chars(digits.data(), digits.data() + digits.size(), argument);
  return argument;
}

// An operation a button can call: a member function without arguments or result.
template <class T>
using Action = void (T::*)();

// A press calls the operation while its behaviour lives.
template <class T>
void Bind(rt::Button& button, T& target, Action<T> action) {
  // The reference is tested at press time, because the button can outlive the behaviour it calls.
  button.AddListener([ref = rt::Ref<T>(target), action] {
    if (T* t = ref.get()) (t->*action)();
  });
}

// Compares each control of the panel with the names in the list and binds the matches. Names must
// be equal to the letter. A control that matches nothing simply gets no listener here, and a
// listed name without a control is passed over, neither with a log line. T is named at the call,
// so operations inherited from a base class convert to Action<T>.
template <class T>
void BindAll(const BuiltPanel& built, T& target,
             std::initializer_list<std::pair<std::string_view, Action<T>>> bindings) {
  for (rt::Button* button : built.controls)
    for (const auto& [name, action] : bindings)
      if (button->gameObject().name == name) Bind(*button, target, action);
}

// The HUD and the battle's panels lay themselves out on a canvas of their own, which stands
// larger than the plain fit on a small screen.
void LargerOnSmallScreens(rt::SceneObject& o, const HudLayout& hud) {
  // A least scale of zero or below turns this off: the object gets no canvas of its own and
  // follows the fit of the main one.
  if (hud.leastScale <= 0) return;
  auto& canvas = o.AddComponent<rt::Canvas>();
  canvas.leastScale = hud.leastScale;
  canvas.leastSize = hud.leastSize;
}

// A dimmed panel over the HUD with a box of its labels and controls.
BuiltPanel Panel(rt::Engine& e, rt::SceneObject& canvas, const ScreensContent& content,
                 std::string_view name) {
  // The box and its controls are built only if the content has a layout of this name. Otherwise
  // the error is logged and the panel comes back without a "Box" child and with no controls, which
  // is why the code below tests for the box before looking inside it.
  BuiltPanel built;
  built.panel = &BuildDimmedPanel(e, canvas, std::string(name));
  const PanelLayout* def = content.Panel(name);
  if (!def) {
    std::string line = "screens content has no panel \"";
    line += name;
    line += '"';
    rt::Log::Error(line);
    return built;
  }
  auto& box = BuildPanelBox(e, *built.panel, *def);
  for (const ControlLayout& control : def->controls)
    built.controls.push_back(&BuildControl(e, box, control));
  return built;
}

// Where no ad network is there the Shop offers no video: the video row goes, the reward left
// moves to the middle, and the message speaks of no video.
void OfferNoVideos(const BuiltPanel& shop, const ScreensContent& content) {
  // Rows are hidden or moved, not destroyed, so references and listeners already given to these
  // controls stay valid.
  rt::SceneObject* box = shop.panel->FindChild("Box");
  if (!box) return;
  for (const char* name : {"showvme", "VideoReward"})
    if (rt::SceneObject* o = box->FindChild(name)) o->SetActive(false);
  for (const char* name : {"showme", "InstantReward"})
    if (rt::SceneObject* o = box->FindChild(name))
      if (auto* rect = o->GetComponent<rt::RectTransform>()) rect->anchoredPosition.x = 0;
  if (rt::SceneObject* message = box->FindChild("Message"))
    if (auto* text = message->GetComponent<rt::Text>())
      text->text = content.shopMessageWithoutAdNetwork;
}

// The campaign's closing panel: its labels of the stars and of the levels short of three.
void BuildCampaignPanel(rt::SceneObject& panel, int mostShown) {
  // Label texts are copied as they stand in the content, before anything is shown. A label that is
  // absent leaves its pair of fields at their defaults.
  auto& campaign = panel.AddComponent<CampaignPanel>();
  campaign.mostShown = mostShown;
  rt::SceneObject* box = panel.FindChild("Box");
  if (!box) return;
  auto text = [box](const char* name) -> rt::Text* {
    rt::SceneObject* o = box->FindChild(name);
    return o ? o->GetComponent<rt::Text>() : nullptr;
  };
  if (rt::Text* stars = text("CampaignStars")) {
    campaign.starsLabel = stars;
    campaign.starsText = stars->text;
  }
  if (rt::Text* missing = text("ShortOfThree")) {
    campaign.shortLabel = missing;
    campaign.shortText = missing->text;
  }
  campaign.allThree = box->FindChild("AllThree");
}

// The victory panel's row of stars, "VictoryStar.1" from the left, all unlit until it shows.
void BuildVictoryStars(rt::Engine& e, rt::SceneObject& box, const ScreensContent& content,
                       VictoryDialog& victory) {
  // The row is centred on its anchor: stars stand one width plus one gap apart, and the first lies
  // half the row's span to the left. With 3 stars of width 100 and a gap of 20 the step is 120 and
  // the centres fall at -120, 0 and 120; with 4 they fall at -180, -60, 60 and 180.
  const StarsLayout& row = content.victoryStars;
  victory.starOn = row.on;
  victory.starOff = row.off;
  victory.starSeconds = content.victoryStarSeconds;
  victory.audio = &box.AddComponent<rt::AudioSource>();
  const float step = row.size.x + row.gap;
  const float first = -step * static_cast<float>(row.count - 1) / 2;
  for (int i = 0; i < row.count; ++i) {
    auto& star = UiPanel(e, box, "VictoryStar." + std::to_string(i + 1), {0.5f, 0.5f},
                         {first + step * static_cast<float>(i), row.y}, row.size);
    auto& image = star.AddComponent<rt::Image>();
    image.sprite = row.off;
    // The stars are only decoration, so they must not catch presses meant for a control beneath
    // them.
    image.raycastTarget = false;
    victory.stars.emplace_back(image);
  }
}

}  // namespace

rt::Text& BuildLabel(rt::Engine& e, rt::SceneObject& parent, const LabelLayout& def) {
  const RectLayout& r = def.rect;
  return UiLabel(e, parent, def.name, def.text, r.anchor, r.position, r.size, def.fontSize);
}

// The name from the content becomes the object's name, and the panel code finds and binds controls
// by it. Renaming a control in the content therefore cuts it off from its operation unless the
// name is changed here too.
rt::Button& BuildControl(rt::Engine& e, rt::SceneObject& parent, const ControlLayout& def) {
  const RectLayout& r = def.rect;
  return UiControl(e, parent, def.name, def.caption, r.anchor, r.position, r.size, def.fontSize);
}

rt::SceneObject& BuildDimmedPanel(rt::Engine& e, rt::SceneObject& parent, std::string name) {
  auto& panel = e.CreateObject(std::move(name), &parent);
  panel.SetActive(false);
  panel.AddComponent<rt::RectTransform>().Stretch();
  panel.AddComponent<rt::Image>().color = kDim;
  return panel;
}

rt::SceneObject& BuildPanelBox(rt::Engine& e, rt::SceneObject& panel, const PanelLayout& def) {
  auto& box = e.CreateObject("Box", &panel);
  box.AddComponent<rt::RectTransform>().Place({0.5f, 0.5f}, {}, def.box);
  box.AddComponent<rt::Image>().sprite = "panel";
  for (const LabelLayout& label : def.labels)
    BuildLabel(e, box, label);
  return box;
}

BattlePanels BuildBattlePanels(rt::Engine& e, const ScreensContent& content) {
  BattlePanels out;
  // The switcher's object stays inactive until the panels are set, so that its creation step
  // sees them however the scene is being built.
  auto& managerObject = e.CreateObject("UIManager");
  managerObject.SetActive(false);
  UIManager& ui = managerObject.AddComponent<UIManager>();
  out.manager = &ui;

  auto& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  out.canvas = &canvas;

  auto& hud = e.CreateObject("PlayUI", &canvas);
  hud.AddComponent<rt::RectTransform>().Stretch();
  LargerOnSmallScreens(hud, content.hud);
  out.PlayUI = &hud;
  out.waveTimeLabel = &BuildLabel(e, hud, content.hud.waveLabel);
  if (content.hud.levelLabel)
    BuildLabel(e, hud, *content.hud.levelLabel).text =
        "Level " + std::to_string(GameStats::Get().currentLevel);
  for (const ControlLayout& control : content.hud.controls) {
    rt::Button& button = BuildControl(e, hud, control);
    // Worked out once while building and captured by value, so a press does no parsing. A HUD
    // control without a number in its name calls ShowUI(-1).
    const int type = ArgumentOf(control.name);
    button.AddListener([ref = rt::Ref<UIManager>(ui), type] {
      if (UIManager* m = ref.get()) m->ShowUI(type);
    });
  }

  // Drawn in this order, so a later panel lies over an earlier one.
  const BuiltPanel upgrade = Panel(e, canvas, content, "UpgradeUI");
  const BuiltPanel shop = Panel(e, canvas, content, "ShopUI");
  for (const BuiltPanel* closable : {&upgrade, &shop})
    for (rt::Button* close : closable->controls) {
      // Both panels have other controls too, so only the two close controls are picked out; each
      // returns to the HUD through the switcher.
      const std::string& name = close->gameObject().name;
      if (name != "Upgrade/Close" && name != "Shop/Close") continue;
      close->AddListener([ref = rt::Ref<UIManager>(ui)] {
        if (UIManager* m = ref.get()) m->ShowUI(static_cast<int>(UIType::Play));
      });
    }
  // The Shop's rewards for videos.
  out.rewards = &shop.panel->AddComponent<RewardPanel>();
  // The panel keeps the two reward controls as objects, apart from the press bindings made just
  // below.
  for (rt::Button* b : shop.controls) {
    if (b->gameObject().name == "showvme") out.rewards->vme = b->gameObject();
    if (b->gameObject().name == "showme") out.rewards->intme = b->gameObject();
  }
  BindAll<RewardPanel>(shop, *out.rewards,
                       {{"showvme", &RewardPanel::showvme}, {"showme", &RewardPanel::showme}});
  if (rt::NoAdNetwork()) OfferNoVideos(shop, content);
  const BuiltPanel pause = Panel(e, canvas, content, "PauseUI");
  const BuiltPanel defeat = Panel(e, canvas, content, "DefeatUI");
  const BuiltPanel victory = Panel(e, canvas, content, "VictoryUI");
  const BuiltPanel campaign = Panel(e, canvas, content, "CampaignWon");
  // The upgrade screen keeps the plain fit: its box is as tall as the reference canvas.
  for (const BuiltPanel* p : {&shop, &pause, &defeat, &victory, &campaign})
    LargerOnSmallScreens(*p->panel, content.hud);
  BuildCampaignPanel(*campaign.panel, content.campaignShortMostShown);
  // Every control on this panel closes it. It is hidden directly and not through the switcher,
  // which is never given this panel; whatever screen lies beneath stays as it was.
  for (rt::Button* close : campaign.controls)
    close->AddListener([p = rt::Ref<rt::SceneObject>(*campaign.panel)] {
      if (p) p->SetActive(false);
    });
  out.UpgradeUI = upgrade.panel;
  out.ShopUI = shop.panel;
  out.PauseUI = pause.panel;
  out.DefeatUI = defeat.panel;
  out.VictoryUI = victory.panel;

  out.pause = &pause.panel->AddComponent<PauseDialog>();
  BindAll<PauseDialog>(pause, *out.pause,
                       {{"Pause/Home", &PauseDialog::Home},
                        {"Pause/Restart", &PauseDialog::Restart},
                        {"Resume", &PauseDialog::Resume}});
  out.defeat = &defeat.panel->AddComponent<DefeatDialog>();
  // Set for the defeat and victory dialogs; the pause dialog has no such line.
  out.defeat->adOnShow = true;
  BindAll<DefeatDialog>(
      defeat, *out.defeat,
      {{"Defeat/Home", &DefeatDialog::Home}, {"Defeat/Restart", &DefeatDialog::Restart}});
  if (rt::SceneObject* box = defeat.panel->FindChild("Box")) {
    auto label = [box](const char* name) -> rt::Text* {
      rt::SceneObject* o = box->FindChild(name);
      return o ? o->GetComponent<rt::Text>() : nullptr;
    };
    DefeatDialog& d = *out.defeat;
    // The authored texts are the patterns the panel fills each time it shows.
    d.messageLabel = label("Message");
    d.waveLabel = label("Defeat/Wave");
    d.summaryLabel = label("Defeat/Summary");
    d.hintLabel = label("Defeat/Hint");
    // Copied now, while the labels still hold the authored wording. Once a label has been filled
    // its pattern could not be read back from it. The summary label has no pattern to keep.
    if (d.messageLabel) d.message = d.messageLabel->text;
    if (d.waveLabel) d.waveText = d.waveLabel->text;
    if (d.hintLabel) d.hint = d.hintLabel->text;
  }
  out.victory = &victory.panel->AddComponent<VictoryDialog>();
  out.victory->adOnShow = true;
  BindAll<VictoryDialog>(victory, *out.victory,
                         {{"Victory/Home", &VictoryDialog::Home},
                          {"Victory/Restart", &VictoryDialog::Restart},
                          {"Next", &VictoryDialog::Next}});
  if (rt::SceneObject* box = victory.panel->FindChild("Box"))
    if (rt::SceneObject* summary = box->FindChild("Summary"))
      out.victory->summaryLabel = summary->GetComponent<rt::Text>();
  for (rt::Button* b : victory.controls) {
    if (b->gameObject().name == "Next") out.victory->nextControl = b->gameObject();
    // row and rowX grow together, so rowX[i] is the authored x of row[i]. Keep the two pushes
    // paired, or the positions would belong to the wrong controls.
    if (rt::RectTransform* r = b->gameObject().GetComponent<rt::RectTransform>()) {
      out.victory->row.push_back(r);
      out.victory->rowX.push_back(r->anchoredPosition.x);
    }
  }
  // The victory dialog is the one holder of the campaign panel outside its own handlers, as
  // BattlePanels has no field for it.
  out.victory->campaignPanel = *campaign.panel;
  if (rt::SceneObject* box = victory.panel->FindChild("Box"))
    BuildVictoryStars(e, *box, content, *out.victory);

  ui.waveTimeLabel = *out.waveTimeLabel;
  ui.PlayUI = hud;
  ui.DefeatUI = *out.DefeatUI;
  ui.VictoryUI = *out.VictoryUI;
  ui.UpgradeUI = *out.UpgradeUI;
  ui.ShopUI = *out.ShopUI;
  ui.PauseUI = *out.PauseUI;
  // Must stay after the assignments above: activating the object earlier would let the switcher
  // start with empty references.
  managerObject.SetActive(true);
  return out;
}

}  // namespace vd
