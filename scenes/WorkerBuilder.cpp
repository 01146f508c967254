/*
 * Builds the workers' share of the scene from content values: a mine and a house that refer to
 * each other, a template for worker objects, and an upgrade window with its controls. Each builder
 * creates objects first, then adds components and hands them references, so whatever a component
 * points at already exists. The panel's behaviour lives on its own object outside the window, and
 * the buttons reach both through rt::Ref handles tested at the press.
 */
#include "scenes/WorkerBuilder.h"

#include <memory>
#include <string>

#include "config/LayersContent.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "scenes/Looks.h"
#include "scenes/UiParts.h"

namespace vd {

namespace {

// A trigger box standing on the ground at the object's position.
void GroundBox(rt::SceneObject& o, rt::Vec3 size, std::string_view layer) {
  auto& box = o.AddComponent<rt::BoxCollider>();
  PutOnLayer(box, layer);
  box.size = size;
  // The box is centred on its middle, so it is raised by half its height: a size.y of 4 gives a
  // centre at 2 and a box from 0 to 4.
  box.center = {0, size.y / 2, 0};
}

// Non-owning pointers to one row's parts, used just while the panel is being built;
// BuildWorkerPanel passes them on to the behaviour.
struct Row {
  rt::Text* value;  // "2+0.5"
  rt::Text* cost;   // "Energy: 150"
  rt::Button* buy;
};

// One upgrade on the panel: what it is, its value and step, its price and its buy control.
Row UpgradeRow(rt::Engine& e, rt::SceneObject& window, std::string_view what, std::string buy,
               float top) {
  // Serves both as the caption and as the start of the labels' object names: "Walk speed" gives
  // "Walk speedTitle", "Walk speedValue" and "Walk speedCost".
  const std::string prefix(what);
  UiLabel(e, window, prefix + "Title", prefix, {0, 0}, {40, top}, {300, 80}).alignment =
      rt::Text::Align::Left;
  auto& value = UiLabel(e, window, prefix + "Value", "", {0, 0}, {360, top}, {200, 80});
  auto& cost = UiLabel(e, window, prefix + "Cost", "", {0, 0}, {570, top}, {220, 80});
  auto& button = UiControl(e, window, std::move(buy), "Upgrade", {1, 0}, {-40, top}, {160, 80});
  SpendingLook(button.gameObject(), &cost.gameObject(), -1, true);  // its price: the panel's
  return {&value, &cost, &button};
}

}  // namespace

MineAndHouse BuildMineAndHouse(rt::Engine& e, rt::Vec3 minePosition, rt::Vec3 mineSize,
                               rt::Vec3 housePosition, rt::Vec3 houseSize) {
  auto& mineObject = e.CreateObject("GoldMine");
  mineObject.tag = "Gold";
  mineObject.localPosition = minePosition;
  GroundBox(mineObject, mineSize, layer::kMine);
  auto& houseObject = e.CreateObject("House");
  houseObject.tag = "House";
  houseObject.localPosition = housePosition;
  GroundBox(houseObject, houseSize, layer::kHouse);

  // Added after both objects exist, because each component is given the other's object.
  auto& mine = mineObject.AddComponent<Gold>();
  mine.house = houseObject;
  auto& house = houseObject.AddComponent<House>();
  house.gold = mineObject;
  AddLook(mineObject, rt::Look::Shape::Prop, "GoldMine");
  AddLook(houseObject, rt::Look::Shape::Prop, "House").lane = rt::Look::Lane::End;
  return {mine, house};
}

rt::Template WorkerTemplate(const WorkerContent& content) {
  // The controller is made once and shared by the workers built from the template. The lambda
  // captures it and the other values by copy, so it does not need `content` after this function
  // returns.
  auto controller = std::make_shared<const rt::AnimatorController>(content.animator);
  const float radius = content.radius;
  const rt::Vec3 goldOffset = content.goldOffset;
  return rt::Template("Worker", [controller, radius, goldOffset](rt::SceneObject& root) {
    auto& collider = root.AddComponent<rt::SphereCollider>();
    collider.radius = radius;
    PutOnLayer(collider, layer::kWorkers);
    root.AddComponent<rt::Animator>().controller = controller;
    // A child of the worker, so goldOffset is measured from the worker and the gold moves with it.
    auto& gold = root.engine().CreateObject("gold", &root);
    gold.localPosition = goldOffset;
    gold.SetActive(false);  // a new worker comes empty
    root.AddComponent<Worker>().gold = gold;
    // BattleFeedback looks for ringOnArrival to find the object a purchase has just brought.
    AddLook<WorkerLook>(root, rt::Look::Shape::Worker, "Worker").ringOnArrival = true;
    AddLook(gold, rt::Look::Shape::Prop, "gold").ownScale = false;
  });
}

rt::SceneObject& BuildWorkerPanel(rt::Engine& e, const WorkerContent& c, rt::SceneObject& hud,
                                  const RectLayout& control) {
  // Above the dragon's lock as the camera sees it, so a press on the window never taps it.
  auto& window = UiPanel(e, hud, "WorkerPanel", {0.5f, 0.5f}, {0, -120}, {1000, 520});
  window.AddComponent<rt::Image>().sprite = "panel";
  UiLabel(e, window, "Title", "Workers", {0.5f, 0}, {0, 30}, {600, 80}, 48);
  // Rows are 80 high, so tops at 150 and 280 leave 50 between them.
  const Row speed = UpgradeRow(e, window, "Walk speed", "UpgrdWalkSpeed", 150);
  const Row gold = UpgradeRow(e, window, "Coins per trip", "UpgrdDigCoins", 280);
  // BackKey finds the window and presses this control by their names, so a rename here must be
  // matched in its list of steps.
  auto& close = UiControl(e, window, "WorkerPanel/Close", "Close", {0.5f, 1}, {0, -30}, {300, 90});

  auto& holder = e.CreateObject("WrkerUpgrde");
  auto& panel = holder.AddComponent<WrkerUpgrde>();
  panel.speed = c.speed;
  panel.digGold = c.digGold;
  panel.speedCost = *speed.cost;
  panel.goldCost = *gold.cost;
  panel.txtSpdInc = *speed.value;
  panel.txtGldInc = *gold.value;
  panel.goldUpgrdBtn = gold.buy->gameObject();
  panel.speedUpgrdBtn = speed.buy->gameObject();
  panel.CostSpeed = c.CostSpeed;
  panel.CostDig = c.CostDig;
  panel.spdInc = c.spdInc;
  panel.gldInc = c.gldInc;
  panel.spdcstInc = c.spdcstInc;
  panel.gldcstInc = c.gldcstInc;
  panel.wrkrUpgrdUI = window;
  panel.lvls = c.lvls;

  // The listeners hold a handle instead of the local reference, so a press after the behaviour is
  // gone does nothing.
  const rt::Ref<WrkerUpgrde> p(panel);
  speed.buy->AddListener([p] {
    if (p) p->UpgrdWalkSpeed();
  });
  gold.buy->AddListener([p] {
    if (p) p->UpgrdDigCoins();
  });
  const rt::Ref<rt::SceneObject> w(window);
  close.AddListener([w] {
    if (w) w->SetActive(false);
  });
  // Placed on the HUD and not in the window, since a hidden window could not offer the control
  // that shows it.
  UiControl(e, hud, "ShowWorkerPanel", "Workers", control.anchor, control.position, control.size)
      .AddListener([w] {
        if (w) w->SetActive(true);
      });
  window.SetActive(false);
  return window;
}

}  // namespace vd
