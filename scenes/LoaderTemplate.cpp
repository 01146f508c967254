/*
 * Packs the loading screen into a template: the spec is captured by value, so the builder can run
 * long after the caller's content has changed or gone. It makes the canvas, backdrop, text and
 * dots first, then hands the dots to LoaderAnim and the text to SceneLoader.
 */
#include "scenes/LoaderTemplate.h"

#include <string>

#include "menus/SceneLoader.h"
#include "scenes/BattlePanels.h"

namespace vd {
namespace {

constexpr rt::Color kBackdrop{0.06f, 0.07f, 0.1f, 1};

void BuildLoader(rt::SceneObject& root, const LoaderSpec& spec) {
  rt::Engine& e = root.engine();
  root.AddComponent<rt::Canvas>().sortingOrder = spec.sortingOrder;

  auto& backdrop = e.CreateObject("Backdrop", &root);
  backdrop.AddComponent<rt::RectTransform>().Stretch();
  backdrop.AddComponent<rt::Image>().color = kBackdrop;

  rt::Text& loading = BuildLabel(e, root, spec.loading);

  auto& dots = e.CreateObject("Dots", &root);
  dots.AddComponent<rt::RectTransform>().Stretch();
  auto& anim = dots.AddComponent<LoaderAnim>();
  for (int i = 0; i < spec.dotCount; ++i) {
    // A fresh copy on each pass keeps names and offsets from adding up: with a spacing of 40, dots
    // 0, 1 and 2 are shifted by 0, 40 and 80.
    LabelSpec dot = spec.dot;
    dot.name += '.';
    dot.name += std::to_string(i);
    dot.rect.position.x += static_cast<float>(i) * spec.dotSpacing;
    rt::Text& text = BuildLabel(e, dots, dot);
    text.gameObject().SetActive(false);  // the animation shows them in turn
    anim.texts.emplace_back(text.gameObject());
  }

  auto& loader = root.AddComponent<SceneLoader>();
  loader.loading = loading.gameObject();
}

}  // namespace

rt::Template LoaderTemplate(const LoaderSpec& spec) {
  return rt::Template(SceneLoader::kTemplateName,
                      [spec](rt::SceneObject& root) { BuildLoader(root, spec); });
}

void RegisterLoaderTemplate(rt::Engine& engine, const ScreensContent& content) {
  engine.resources().Register(LoaderTemplate(content.loader));
}

}  // namespace vd
