/*
 * Handles the purchases of the battle. Each soldier button passes its own price, button and
 * template to BuySoldier, while the worker has a shorter path with a fixed price. Both ask the
 * tutorial gate first and the purse second, then create the unit, take the coins through GameStats
 * and announce the purchase through the battle's events.
 */
#include "battle/SoldierSpwaner.h"

#include <string>

#include "battle/GameStats.h"
#include "platform/Engine.h"

namespace vd {
namespace {

// The tutorial's steps that allow a purchase: first a worker, then one soldier.
constexpr int kWorkerStep = 0;
constexpr int kSoldierStep = 1;
// Stored steps 0 to 3 are the tutorial; from 4 on each purchase passes the gate, and
// EnemySpawner::Update starts at the same value.
constexpr int kLastTutorialStep = 3;

constexpr rt::Operation kOperations[] = {
    rt::Op<&SoldierSpwaner::SpawnArcher>("SpawnArcher"),
    rt::Op<&SoldierSpwaner::SpawnRifleman>("SpawnRifleman"),
    rt::Op<&SoldierSpwaner::SpawnSwordman>("SpawnSwordman"),
    rt::Op<&SoldierSpwaner::SpawnSpearman>("SpawnSpearman"),
    rt::Op<&SoldierSpwaner::SpawnLabor>("SpawnLabor"),
};

}  // namespace

std::span<const rt::Operation> SoldierSpwaner::Operations() const {
  return kOperations;
}

// The price goes by reference, so BuySoldier raises this kind's own field and leaves the other
// kinds' prices alone.
void SoldierSpwaner::SpawnArcher() {
  BuySoldier(Purchase::Archer, cost_archer, button_archer, archer);
}
void SoldierSpwaner::SpawnRifleman() {
  BuySoldier(Purchase::Rifleman, cost_rifleman, button_rifleman, rifleman);
}
void SoldierSpwaner::SpawnSwordman() {
  BuySoldier(Purchase::Swordman, cost_swordman, button_swordman, swordman);
}
void SoldierSpwaner::SpawnSpearman() {
  BuySoldier(Purchase::Spearman, cost_spearman, button_spearman, spearman);
}

void SoldierSpwaner::SpawnLabor() {
  if (!PassesTutorialGate(kWorkerStep)) return;
  if (!CanAfford(Purchase::Worker, cost_labor)) return;
  engine().Instantiate(labor, gameObject().position(), gameObject().rotation());
  GameStats::AddCoins(-cost_labor);
  BattleState::Of(engine()).events.bought.Emit(Purchase::Worker, cost_labor);
}

void SoldierSpwaner::BuySoldier(Purchase what, int& cost, const rt::Ref<rt::Button>& button,
                                const rt::Template& prefab) {
  if (!PassesTutorialGate(kSoldierStep)) return;
  if (!CanAfford(what, cost)) return;
  engine().Instantiate(prefab, gameObject().position(), gameObject().rotation());
  GameStats::AddCoins(-cost);
  // Kept because the price rises next: at 50 with a step of 10, bought reports 50, while the label
  // and priceChanged show 60.
  const int paid = cost;
  cost += priceStep;
  if (button)
    if (auto* label = button->gameObject().GetComponentInChildren<rt::Text>(true))
      label->text = std::to_string(cost);
  BattleEvents& events = BattleState::Of(engine()).events;
  events.bought.Emit(what, paid);
  events.priceChanged.Emit(what, cost);
}

// Steps 2 and 3 match neither purchase, so nothing can be bought during them. A missing key reads
// as 0, which asks for the worker.
bool SoldierSpwaner::PassesTutorialGate(int allowedStep) const {
  const int step = engine().prefs().GetInt("tutorial", 0);
  if (step > kLastTutorialStep) return true;
  // During the tutorial only the press its current step asks for goes through; that press is
  // what moves the tutorial on, before the price is tested.
  if (step != allowedStep) return false;
  BattleState::Of(engine()).events.tutorialPressDone.Emit();
  return true;
}

bool SoldierSpwaner::CanAfford(Purchase what, int price) const {
  // An exact match is enough: 50 coins buy at 50 and leave 0. Nothing is deducted here; the caller
  // pays after creating the unit.
  if (GameStats::Get().coins >= price) return true;
  BattleState::Of(engine()).events.shortOfCoins.Emit(what, price);
  return false;
}

}  // namespace vd
