#pragma once
// Builders of the battle scene's guided first battle, upgrade screen and small controls.
#include "config/ControlsContent.h"
#include "config/TutorialContent.h"
#include "config/UpgradeContent.h"
#include "platform/Engine.h"
#include "scenes/BattlePanels.h"
#include "upgrades/UpgradePreview.h"

namespace vd {

// The tutorial overlay over the HUD.
void BuildTutorial(rt::Engine& engine, const TutorialContent& content, BattlePanels& panels);
// The upgrade screen inside the UpgradeUI panel.
// `bases` (the defenders' stats before any level) lets it show what the next level gives.
void BuildUpgradeScreen(rt::Engine& engine, const UpgradeContent& content, BattlePanels& panels,
                        const UpgradeBases& bases = {});
// The camera's glide and zoom, the drag panel, fast-forward, the interface sounds and the
// developer aids.
void BuildBattleControls(rt::Engine& engine, const ControlsContent& content, BattlePanels& panels);

}  // namespace vd
