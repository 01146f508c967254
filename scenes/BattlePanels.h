#pragma once
// The battle's screens: a canvas with the HUD and the five panels over it, the screen switcher
// that shows them, and the dialogs on the end-of-battle and pause panels.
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
rt::Text& BuildLabel(rt::Engine& engine, rt::SceneObject& parent, const LabelSpec& spec);
rt::Button& BuildControl(rt::Engine& engine, rt::SceneObject& parent, const ControlSpec& spec);

}  // namespace vd
