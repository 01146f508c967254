#include "screens/BackKey.h"

#include <array>

#include "platform/Engine.h"

namespace vd {
namespace {

constexpr std::array kSteps = {
    // An ad covers everything; it closes only once it offers its own close.
    BackStep{"Ad", "Ad/Close"},
    BackStep{"ResetConfirm", "ResetConfirm/No"},
    BackStep{"SettingsPanel", "Settings/Close"},
    // The animals' guide: a kind's page, then the grid.
    BackStep{"AnimalPage", "AnimalPage/Close"},
    BackStep{"AnimalGuide", "AnimalGuide/Close"},
    BackStep{"CampaignWon", "CampaignWon/Close"},
    // The battle: its panels over the HUD, then the HUD itself.
    BackStep{"UpgradeUI", "Upgrade/Close"},
    BackStep{"ShopUI", "Shop/Close"},
    BackStep{"WorkerPanel", "WorkerPanel/Close"},
    BackStep{"DrgnUnlkPnl", "DrgnUnlkPnl/Close"},
    BackStep{"VictoryUI", ""},
    BackStep{"DefeatUI", ""},
    BackStep{"PauseUI", "Resume"},
    BackStep{"PlayUI", "ShowUI.5"},
    // The menus.
    BackStep{"MorePanel", "moreno"},
    BackStep{"RatePanel", "RatePanel/Close"},
    BackStep{"SharePanel", "SharePanel/Close"},
    BackStep{"LevelSelection", "Back"},
};

}  // namespace

std::span<const BackStep> BackSteps() {
  return kSteps;
}

const BackStep* BackKey::Back(rt::Engine& engine) {
  for (const BackStep& step : kSteps) {
    if (!engine.Find(step.panel)) continue;
    // A control that does not take a press (not offered yet, or covered) leaves it at that.
    if (!step.control.empty()) engine.events().PressControl(step.control);
    return &step;
  }
  return nullptr;
}

void BackKey::Update() {
  if (engine().input().GetKeyDown(rt::Key::Escape)) Back(engine());
}

}  // namespace vd
