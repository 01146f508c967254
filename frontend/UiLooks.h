#pragma once
// How the interface's pictures look, all drawn in code by sprite name: buttons in their four
// looks, panels, the reload ring and the cooldown, the tutorial's arrow, the upgrade screen's
// 22 pictures, toggles and key badges.
#include <string_view>
#include <vector>

#include "frontend/DrawList.h"

namespace fe {

enum class ButtonLook { Normal, Hover, Pressed, Disabled };

// A button's face in rect `r`; `scale` is the canvas scale (screen pixels per canvas unit).
void DrawButton(DrawList& out, rt::Rect r, ButtonLook look, rt::Color tint, float scale,
                const rt::SceneObject* source);
// An image by its sprite name, with its fill; an unknown name draws a plain tinted panel so
// new screens show before they get their own looks.
void DrawSprite(DrawList& out, std::string_view sprite, rt::Rect r, rt::Color tint, int fillMethod,
                float fillAmount, float scale, const rt::SceneObject* source);
// Where this frame's texts are drawn (screen pixels): the backdrop's stars keep clear of them,
// so no star reads as a dot on a letter.
void KeepBackdropClearOf(std::vector<rt::Rect> areas);
// Picture `index` (0..21) of the upgrade screen: the defender and the stat it raises.
void DrawUpgradePicture(DrawList& out, int index, rt::Rect r, const rt::SceneObject* source);
// Sprites that replace a button's face (the rating stars, the consent's check box): the button
// draws the sprite, brighter when hovered, pushed in when pressed, faded when disabled.
bool IsButtonFace(std::string_view sprite);
void DrawButtonFace(DrawList& out, std::string_view sprite, rt::Rect r, ButtonLook look,
                    rt::Color tint, float scale, const rt::SceneObject* source);
void DrawCheckbox(DrawList& out, rt::Rect r, bool on, bool enabled, float scale,
                  const rt::SceneObject* source);
// Where a control's key badge sits: inside its top right corner. A dimmed badge (on a control
// that is disabled or covered) steps back with its control.
rt::Rect KeyBadgeRect(rt::Rect control, std::string_view key, float scale);
void DrawKeyBadge(DrawList& out, rt::Rect control, std::string_view key, float scale,
                  const rt::SceneObject* source, bool dimmed = false);
inline constexpr rt::Color kBadgePlate{0.1f, 0.1f, 0.14f, 0.78f};
inline constexpr rt::Color kBadgeKey{1, 1, 1, 0.95f};
inline constexpr rt::Color kDimBadgePlate{0.1f, 0.1f, 0.14f, 0.5f};
inline constexpr rt::Color kDimBadgeKey{1, 1, 1, 0.66f};

// The colours the battlefield's ground is drawn in; the lane's is what a player follows.
inline constexpr rt::Color kGrass{0.36f, 0.62f, 0.27f, 1};
inline constexpr rt::Color kLane{0.78f, 0.62f, 0.4f, 1};

}  // namespace fe
