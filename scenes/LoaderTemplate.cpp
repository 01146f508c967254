#include "scenes/LoaderTemplate.h"

#include <string>

#include "menus/SceneLoader.h"
#include "scenes/BattlePanels.h"

namespace vd {
namespace {

constexpr rt::Color kBackdrop{0.06f, 0.07f, 0.1f, 1};

void BuildLoader(rt::SceneObject& root, const LoaderLayout& def) {
  rt::Engine& e = root.engine();
  root.AddComponent<rt::Canvas>().sortingOrder = def.sortingOrder;

  auto& backdrop = e.CreateObject("Backdrop", &root);
  backdrop.AddComponent<rt::RectTransform>().Stretch();
  backdrop.AddComponent<rt::Image>().color = kBackdrop;

  rt::Text& loading = BuildLabel(e, root, def.loading);

  auto& dots = e.CreateObject("Dots", &root);
  dots.AddComponent<rt::RectTransform>().Stretch();
  auto& anim = dots.AddComponent<LoaderAnim>();
  for (int i = 0; i < def.dotCount; ++i) {
    LabelLayout dot = def.dot;
    dot.name += '.';
    dot.name += std::to_string(i);
    dot.rect.position.x += static_cast<float>(i) * def.dotSpacing;
    rt::Text& text = BuildLabel(e, dots, dot);
    text.gameObject().SetActive(false);  // the animation shows them in turn
    anim.texts.emplace_back(text.gameObject());
  }

  auto& loader = root.AddComponent<SceneLoader>();
  loader.loading = loading.gameObject();
}

}  // namespace

rt::Template LoaderTemplate(const LoaderLayout& def) {
  return rt::Template(SceneLoader::kTemplateName,
                      [def](rt::SceneObject& root) { BuildLoader(root, def); });
}

void RegisterLoaderTemplate(rt::Engine& engine, const ScreensContent& content) {
  engine.resources().Register(LoaderTemplate(content.loader));
}

}  // namespace vd
