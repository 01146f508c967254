#pragma once
// The small pieces every scene's UI is made of.
#include <string>

#include "platform/Engine.h"

namespace vd {

// An empty element placed at a fixed size, anchored at one point of its parent.
rt::SceneObject& UiPanel(rt::Engine& e, rt::SceneObject& parent, std::string name, rt::Vec2 anchor,
                         rt::Vec2 at, rt::Vec2 size);
// A text that lets the pointer through.
rt::Text& UiLabel(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string text,
                  rt::Vec2 anchor, rt::Vec2 at, rt::Vec2 size, float fontSize = 36);
// A button with its caption; its object name is the operation it is bound to.
rt::Button& UiControl(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string caption,
                      rt::Vec2 anchor, rt::Vec2 at, rt::Vec2 size, float fontSize = 36);

}  // namespace vd
