// The start scene (build index 0): the privacy consent on the first run, a loading panel, the
// run's ad manager and the ads' start-up. The start-up interstitial flow moves on to the scene
// with build index 1.
#include "ads/AdsManager.h"
#include "ads/BackgroundChecker.h"
#include "ads/privacyscripts.h"
#include "platform/Log.h"
#include "scenes/BattlePanels.h"
#include "scenes/Scenes.h"
#include "scenes/UiParts.h"
#include "screens/SmallControls.h"

namespace vd {
namespace {

// The panels veil the backdrop rather than hide it; they still take every press.
constexpr rt::Color kShade{0.04f, 0.04f, 0.08f, 0.55f};

struct StartPanel {
  rt::SceneObject* panel = nullptr;
  rt::SceneObject* box = nullptr;
  std::vector<rt::Button*> controls;
};

// A full-screen panel with a box of labels and controls from the screens content; hidden.
StartPanel BuildPanel(rt::Engine& e, rt::SceneObject& canvas, const ScreensContent& content,
                      std::string_view name) {
  StartPanel built;
  auto& panel = e.CreateObject(std::string(name), &canvas);
  panel.SetActive(false);
  panel.AddComponent<rt::RectTransform>().Stretch();
  panel.AddComponent<rt::Image>().color = kShade;
  built.panel = &panel;
  const PanelLayout* def = content.Panel(name);
  if (!def) {
    rt::Log::Error(std::string("screens content has no panel \"").append(name) + "\"");
    return built;
  }
  auto& box = e.CreateObject("Box", &panel);
  box.AddComponent<rt::RectTransform>().Place({0.5f, 0.5f}, {}, def->box);
  box.AddComponent<rt::Image>().sprite = "panel";
  built.box = &box;
  for (const LabelLayout& label : def->labels)
    BuildLabel(e, box, label);
  for (const ControlLayout& control : def->controls)
    built.controls.push_back(&BuildControl(e, box, control));
  return built;
}

rt::Button* Named(const StartPanel& panel, std::string_view name) {
  for (rt::Button* b : panel.controls)
    if (b->gameObject().name == name) return b;
  return nullptr;
}

// What shows inside the consent's check box: the tick mark, or (unticked) nothing.
rt::SceneObject& Tick(rt::Engine& e, rt::SceneObject& check, std::string name,
                      std::string_view sprite) {
  const auto* rect = check.GetComponent<rt::RectTransform>();
  auto& o = UiPanel(e, check, std::move(name), {0.5f, 0.5f}, {},
                    rect ? rect->sizeDelta : rt::Vec2{90, 90});
  auto& image = o.AddComponent<rt::Image>();
  image.sprite = std::string(sprite);
  image.raycastTarget = false;
  if (sprite.empty()) image.color.a = 0;
  return o;
}

}  // namespace

void BuildStartScene(rt::Engine& e, const Content& content) {
  // The run's ad manager; in a later visit of this scene it is a duplicate that removes itself.
  e.CreateObject("AdsManager").AddComponent<AdsManager>().rewards = content.rewards;
  e.CreateObject("adInitialize").AddComponent<adInitialize>();
  if (!e.FindObjectOfType<BackgroundChecker>(true))
    e.CreateObject("BackgroundChecker").AddComponent<BackgroundChecker>();

  auto& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  auto& backdrop = e.CreateObject("Backdrop", &canvas);
  backdrop.AddComponent<rt::RectTransform>().Stretch();
  backdrop.AddComponent<rt::Image>().sprite = "backdrop";

  const StartPanel consent = BuildPanel(e, canvas, content.screens, "ConsentUI");
  const StartPanel loading = BuildPanel(e, canvas, content.screens, "StartLoadingUI");

  // The consent toggle sits with its behaviour; the check control in the box flips it.
  auto& privacy = e.CreateObject("Privacy", &canvas);
  auto& toggle = privacy.AddComponent<rt::Toggle>();
  auto& scripts = privacy.AddComponent<privacyscripts>();
  scripts.privacypanelgo = consent.panel;
  scripts.loadingpanelnew = loading.panel;

  rt::Button* check = Named(consent, "ontoglevaluechange");
  rt::Button* next = Named(consent, "onnextlevelnew");
  rt::Button* link = Named(consent, "privacypolicyread");
  if (check) {
    // The control itself is drawn as the empty box.
    if (auto* face = check->gameObject().GetComponent<rt::Image>()) face->sprite = "checkbox";
    scripts.tickbtnon = Tick(e, check->gameObject(), "TickOn", "tick");
    scripts.tickbtnoff = Tick(e, check->gameObject(), "TickOff", "");
    scripts.tickbtnon->SetActive(false);
    check->AddListener([t = rt::Ref<rt::Toggle>(toggle)] {
      if (t) t->SetIsOn(!t->isOn);
    });
  }
  if (next) {
    scripts.continuebtngo = next->gameObject();
    next->interactable = false;  // continuing needs the tick
    next->AddListener([s = rt::Ref<privacyscripts>(scripts)] {
      if (s) s->onnextlevelnew();
    });
  }
  if (link)
    link->AddListener([s = rt::Ref<privacyscripts>(scripts)] {
      if (s) s->privacypolicyread();
    });
  // The scene's wiring of the toggle: the tick marks and the continue button follow it.
  toggle.onValueChanged.push_back([s = rt::Ref<privacyscripts>(scripts)](bool on) {
    privacyscripts* p = s.get();
    if (!p) return;
    p->ontoglevaluechange();
    p->tooglechangednew(on);
    if (p->tickbtnon) p->tickbtnon->SetActive(on);
    if (p->tickbtnoff) p->tickbtnoff->SetActive(!on);
    if (p->continuebtngo)
      if (auto* b = p->continuebtngo->GetComponent<rt::Button>()) b->interactable = on;
  });
}

}  // namespace vd
