#pragma once
// The battle HUD's buy buttons: four soldier kinds and a worker, bought for coins at the
// barracks (this behaviour's position) behind the tutorial's gate.
#include <span>

#include "battle/BattleState.h"
#include "platform/Object.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace vd {

class SoldierSpwaner : public rt::Behaviour {
 public:
  // Current prices; a soldier kind's rises by priceStep with every purchase in the battle.
  int cost_archer = 0;
  int cost_swordman = 0;
  int cost_rifleman = 0;
  int cost_spearman = 0;
  int cost_labor = 0;  // fixed
  // Each has a text label among its children showing the kind's price.
  rt::Ref<rt::Button> button_archer;
  rt::Ref<rt::Button> button_swordman;
  rt::Ref<rt::Button> button_rifleman;
  rt::Ref<rt::Button> button_spearman;
  rt::Template archer;
  rt::Template swordman;
  rt::Template rifleman;
  rt::Template spearman;
  rt::Template labor;  // the worker

  int priceStep = 0;

  void SpawnArcher();
  void SpawnRifleman();
  void SpawnSwordman();
  void SpawnSpearman();
  void SpawnLabor();

  std::span<const rt::Operation> Operations() const override;

 private:
  void BuySoldier(Purchase what, int& cost, const rt::Ref<rt::Button>& button,
                  const rt::Template& prefab);
  bool PassesTutorialGate(int allowedStep) const;
  bool CanAfford(Purchase what, int price) const;
};

}  // namespace vd
