/*
 * Builds the loading screen and registers it under the name SceneLoader looks it up by. The
 * canvas, labels, bar and dots are created first; SceneLoader is then added to the root and handed
 * the pieces it drives, while LoaderAnim gets the list of dots.
 */
#include "scenes/LoaderTemplate.h"

#include <string>

#include "menus/SceneLoader.h"
#include "scenes/BattlePanels.h"

namespace vd {
namespace {

constexpr rt::Color kBackdrop{0.06f, 0.07f, 0.1f, 1};
constexpr rt::Color kTipColor{0.85f, 0.87f, 0.92f, 1};
constexpr rt::Color kBarTrack{0.2f, 0.22f, 0.3f, 1};
constexpr rt::Color kBarFill{0.96f, 0.76f, 0.26f, 1};

// The progress bar: a dark track and the fill that grows over it from the left.
rt::Image& BuildBar(rt::Engine& e, rt::SceneObject& root, const RectLayout& r) {
  auto& track = e.CreateObject("ProgressBar", &root);
  track.AddComponent<rt::RectTransform>().Place(r.anchor, r.position, r.size);
  auto& back = track.AddComponent<rt::Image>();
  back.color = kBarTrack;
  back.raycastTarget = false;
  auto& inner = e.CreateObject("ProgressFill", &track);
  // The fill covers the whole track and fillAmount decides how much of it shows: at 0.25 a bar 400
  // wide shows 100.
  inner.AddComponent<rt::RectTransform>().Stretch();
  auto& fill = inner.AddComponent<rt::Image>();
  fill.color = kBarFill;
  fill.fillMethod = rt::Image::Fill::Horizontal;
  fill.fillAmount = 0;
  fill.raycastTarget = false;
  return fill;
}

void BuildLoader(rt::SceneObject& root, const LoaderLayout& def) {
  rt::Engine& e = root.engine();
  root.AddComponent<rt::Canvas>().sortingOrder = def.sortingOrder;

  auto& backdrop = e.CreateObject("Backdrop", &root);
  backdrop.AddComponent<rt::RectTransform>().Stretch();
  // Unlike the bar's images this one keeps its raycast setting, because it has to catch presses
  // meant for the scene beneath.
  backdrop.AddComponent<rt::Image>().color = kBackdrop;

  // Steady while the loader waits, so the screen is never empty: what comes, and a tip.
  rt::Text& title = BuildLabel(e, root, def.title);
  rt::Text& tip = BuildLabel(e, root, def.tip);
  tip.color = kTipColor;
  rt::Image& bar = BuildBar(e, root, def.bar);

  rt::Text& loading = BuildLabel(e, root, def.loading);

  auto& dots = e.CreateObject("Dots", &root);
  dots.AddComponent<rt::RectTransform>().Stretch();
  auto& anim = dots.AddComponent<LoaderAnim>();
  for (int i = 0; i < def.dotCount; ++i) {
    // A fresh copy for each dot, so the offsets don't add up: from x = 100 with a spacing of 30
    // the dots stand at 100, 130 and 160, and their names end in .0, .1 and .2.
    LabelLayout dot = def.dot;
    dot.name += '.';
    dot.name += std::to_string(i);
    dot.rect.position.x += static_cast<float>(i) * def.dotSpacing;
    rt::Text& text = BuildLabel(e, dots, dot);
    text.gameObject().SetActive(false);  // the animation shows them in turn
    anim.texts.emplace_back(text.gameObject());
  }

  // Comes last because it takes references to objects that must already exist.
  auto& loader = root.AddComponent<SceneLoader>();
  loader.loading = loading.gameObject();
  loader.title = title;
  loader.tip = tip;
  loader.bar = bar;
  loader.texts = def.texts;
  loader.waitWithoutAdNetwork = def.waitWithoutAdNetwork;
}

}  // namespace

// The layout is captured by value, so the template doesn't depend on the caller's content staying
// alive.
rt::Template LoaderTemplate(const LoaderLayout& def) {
  return rt::Template(SceneLoader::kTemplateName,
                      [def](rt::SceneObject& root) { BuildLoader(root, def); });
}

void RegisterLoaderTemplate(rt::Engine& engine, const ScreensContent& content) {
  engine.resources().Register(LoaderTemplate(content.loader));
}

}  // namespace vd
