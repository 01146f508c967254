#pragma once
// The workers' part of the battle scene: the mine and the house they walk between, the worker
// template and the worker-upgrade panel.
#include "battle/Worker.h"
#include "config/ScreensContent.h"
#include "config/WorkerContent.h"
#include "platform/Engine.h"

namespace vd {

struct MineAndHouse {
  Gold& mine;
  House& house;
};

// "GoldMine" (tag "Gold", with Gold) and "House" (tag "House", with House), each with a trigger
// box of the given size standing on the ground at its position, and each pointing at the other.
MineAndHouse BuildMineAndHouse(rt::Engine& engine, rt::Vec3 minePosition, rt::Vec3 mineSize,
                               rt::Vec3 housePosition, rt::Vec3 houseSize);

// The worker a purchase copies: "Worker" with a trigger sphere, its animator and Worker, and
// the child "gold" it carries (hidden while empty).
rt::Template WorkerTemplate(const WorkerContent& content);

// The worker-upgrade panel: "WrkerUpgrde" (a scene object of its own, so that the panel's
// values are seeded when the scene starts, whether the panel is shown or not) with the panel's
// behaviour, and under `hud` the control "ShowWorkerPanel" that opens the window and the window
// "WorkerPanel" (hidden at first) with "UpgrdWalkSpeed", "UpgrdDigCoins" and
// "WorkerPanel/Close". Returns the window, which the screen switcher hides as `wrkrUI`. The
// control stands where `control` puts it on the HUD.
rt::SceneObject& BuildWorkerPanel(rt::Engine& engine, const WorkerContent& content,
                                  rt::SceneObject& hud,
                                  const RectLayout& control = HudLayout{}.workersControl);

}  // namespace vd
