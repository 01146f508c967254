/*
 * Every element starts as a UiPanel, which creates the child object and places its RectTransform;
 * labels and buttons then add their own components to it. UiControl joins an image, a button and a
 * UiLabel.
 */
#include "scenes/UiParts.h"

namespace vd {

rt::SceneObject& UiPanel(rt::Engine& e, rt::SceneObject& parent, std::string name, rt::Vec2 anchor,
                         rt::Vec2 at, rt::Vec2 size) {
  auto& o = e.CreateObject(std::move(name), &parent);
  o.AddComponent<rt::RectTransform>().Place(anchor, at, size);
  return o;
}

rt::Text& UiLabel(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string text,
                  rt::Vec2 anchor, rt::Vec2 at, rt::Vec2 size, float fontSize) {
  auto& label = UiPanel(e, parent, std::move(name), anchor, at, size).AddComponent<rt::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.raycastTarget = false;
  return label;
}

rt::Button& UiControl(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string caption,
                      rt::Vec2 anchor, rt::Vec2 at, rt::Vec2 size, float fontSize) {
  auto& o = UiPanel(e, parent, std::move(name), anchor, at, size);
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  // The caption spans the whole control, but a UiLabel is no raycast target, so it does not take
  // presses meant for the button.
  UiLabel(e, o, "Caption", std::move(caption), {0.5f, 0.5f}, {}, size, fontSize);
  return button;
}

}  // namespace vd
