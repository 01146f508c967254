#pragma once
// The battle's screens: a canvas with the HUD and the five panels over it, the screen switcher
// that shows them, and the dialogs on the end-of-battle and pause panels.
#include <string>

#include "ads/RewardPanel.h"
#include "config/ScreensContent.h"
#include "platform/Engine.h"
#include "screens/Dialogs.h"
#include "screens/UIManager.h"

namespace vd {

struct BattlePanels {
  rt::SceneObject* canvas = nullptr;
  rt::SceneObject* PlayUI = nullptr;  // the HUD root: the HUD's other controls go under it
  rt::SceneObject* DefeatUI = nullptr;
  rt::SceneObject* VictoryUI = nullptr;
  rt::SceneObject* UpgradeUI = nullptr;
  rt::SceneObject* ShopUI = nullptr;
  rt::SceneObject* PauseUI = nullptr;
  rt::Text* waveTimeLabel = nullptr;
  UIManager* manager = nullptr;  // on its own object "UIManager"; set its wrkrUI
  VictoryDialog* victory = nullptr;
  DefeatDialog* defeat = nullptr;
  PauseDialog* pause = nullptr;
  RewardPanel* rewards = nullptr;  // on the Shop panel
};

// Builds everything at the root of the scene being built ("Canvas", "UIManager") with the
// panels other than the HUD hidden, and binds each control to its operation.
BattlePanels BuildBattlePanels(rt::Engine& engine, const ScreensContent& content);

// UI pieces from content: a text label, and a control (RectTransform, Image "button", Button,
// and a "Caption" text child).
rt::Text& BuildLabel(rt::Engine& engine, rt::SceneObject& parent, const LabelLayout& def);
rt::Button& BuildControl(rt::Engine& engine, rt::SceneObject& parent, const ControlLayout& def);
// A panel dims the whole screen, which also keeps the pointer off what lies beneath. It is
// hidden before anything is added, so no panel behaviour takes it as shown.
rt::SceneObject& BuildDimmedPanel(rt::Engine& engine, rt::SceneObject& parent, std::string name);
// The panel's box with the labels its content names; the controls are the caller's to build.
rt::SceneObject& BuildPanelBox(rt::Engine& engine, rt::SceneObject& panel, const PanelLayout& def);

}  // namespace vd
