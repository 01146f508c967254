/*
 * Assembles the scene objects of the promo displays in code: an icon ad, a native ad slot and an
 * interstitial with its buttons. The first two are created at once under a given parent, kept
 * inactive until their display component has its settings, and returned by reference. The
 * interstitial is a template instead, whose function fills the root object handed to it, and
 * RegisterPromoTemplates adds it to the resources.
 */
#include "promo/Builders.h"

namespace vd::Tandril {
namespace {

rt::RectTransform& Place(rt::SceneObject& o, rt::Vec2 anchor, rt::Vec2 position, rt::Vec2 size) {
  auto& rect = o.AddComponent<rt::RectTransform>();
  rect.Place(anchor, position, size);
  return rect;
}

// A button that calls `operation` on the display, named after it.
void AddButton(rt::Engine& engine, rt::SceneObject& parent, TandrilInterstitialAd& display,
               const char* operation, const char* label, rt::Vec2 anchor, rt::Vec2 position,
               rt::Vec2 size) {
  // The operation string serves twice, as the object's name and as the argument of CallOperation,
  // so renaming a button also changes what it calls.
  auto& o = engine.CreateObject(operation, &parent);
  Place(o, anchor, position, size);
  o.AddComponent<rt::Image>().sprite = "promo_button";
  auto& button = o.AddComponent<rt::Button>();
  // The listener keeps this Ref and tests it on each call, as a plain reference could dangle.
  rt::Ref<TandrilInterstitialAd> target(display);
  button.AddListener([target, op = std::string(operation)] {
    if (target) target->CallOperation(op);
  });
  auto& text = engine.CreateObject("Label", &o);
  text.AddComponent<rt::RectTransform>().Stretch();
  auto& t = text.AddComponent<rt::Text>();
  t.text = label;
  t.raycastTarget = false;
}

// Builds with the object inactive, so the display wakes only once everything it reads is set.
template <class Build>
void Inactive(rt::SceneObject& o, Build&& build) {
  o.SetActive(false);
  // Runs before this function returns, so builders may capture locals by reference, and the
  // display pointer they set can be read right afterwards.
  build();
  o.SetActive(true);
}

}  // namespace

IconAd& BuildIconAd(rt::SceneObject& parent, const IconAdLayout& layout) {
  rt::Engine& engine = parent.engine();
  auto& root = engine.CreateObject(layout.name, &parent);
  IconAd* display = nullptr;
  Inactive(root, [&] {
    Place(root, layout.anchor, layout.position, layout.size);
    auto& frameObject = engine.CreateObject("frame", &root);
    frameObject.AddComponent<rt::RectTransform>().Stretch();
    auto& frame = frameObject.AddComponent<rt::Image>();
    frame.sprite = layout.frameSprite;
    auto& iconObject = engine.CreateObject("icon", &root);
    iconObject.AddComponent<rt::RectTransform>().Stretch(12, 12, 12, 12);
    auto& icon = iconObject.AddComponent<rt::RawImage>();
    icon.color = {1, 1, 1, 0};
    // Hidden from the start, not only from the first frame: nothing empty flashes up.
    frame.SetEnabled(false);
    icon.SetEnabled(false);
    // Added after the frame and icon, because it is given pointers to both.
    display = &root.AddComponent<IconAd>();
    display->autoRefresh = layout.autoRefresh;
    display->RefreshRate = layout.RefreshRate;
    display->frame = &frame;
    display->icon = &icon;
  });
  return *display;
}

NativeAd& BuildNativeAd(rt::SceneObject& parent, const NativeAdLayout& layout) {
  rt::Engine& engine = parent.engine();
  auto& root = engine.CreateObject(layout.name, &parent);
  NativeAd* slot = nullptr;
  Inactive(root, [&] {
    Place(root, layout.anchor, layout.position, layout.size);
    root.AddComponent<rt::RawImage>();
    slot = &root.AddComponent<NativeAd>();
    slot->placementID = layout.placement;
  });
  return *slot;
}

rt::Template InterstitialTemplate() {
  // Captures nothing: all objects are reached through root, so each run wires up its own canvas,
  // picture and buttons.
  return rt::Template("interstitial", [](rt::SceneObject& root) {
    rt::Engine& engine = root.engine();
    auto& canvas = root.AddComponent<rt::Canvas>();
    canvas.sortingOrder = 100;  // above every screen of the game
    canvas.SetEnabled(false);
    root.AddComponent<rt::RectTransform>();
    auto& display = root.AddComponent<TandrilInterstitialAd>();
    display.canvas = &canvas;

    // The shade takes the taps meant for the screen below.
    auto& shade = engine.CreateObject("Shade", &root);
    shade.AddComponent<rt::RectTransform>().Stretch();
    // Black at 0.85 opacity, so 15 percent of the screen below still shows through.
    shade.AddComponent<rt::Image>().color = {0, 0, 0, 0.85f};

    auto& picture = engine.CreateObject("image", &root);
    picture.AddComponent<rt::RectTransform>().Stretch(60, 60, 60, 180);
    display.image = &picture.AddComponent<rt::RawImage>();

    // Offsets lead inward from the anchor: at y anchor 1 this button moves back by 90, while
    // Close, anchored at {1, 0}, moves in by 70 on both axes.
    AddButton(engine, root, display, "Install", "Install", {0.5f, 1}, {0, -90}, {420, 110});
    AddButton(engine, root, display, "Close", "X", {1, 0}, {-70, 70}, {100, 100});
  });
}

void RegisterPromoTemplates(rt::Resources& resources) {
  resources.Register(InterstitialTemplate());
}

}  // namespace vd::Tandril
