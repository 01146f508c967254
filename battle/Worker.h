#pragma once
// Workers walk between the gold mine and the house and pay coins for every load; the worker
// panel sells faster walking and bigger loads for energy.
#include <span>
#include <vector>

#include "platform/Animator.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/UI.h"

namespace vd {

class Worker : public rt::Behaviour {
 public:
  rt::Ref<rt::Animator> animator;
  rt::Ref<rt::SceneObject> target;  // the mine or the house
  rt::Ref<rt::SceneObject> gold;    // shown exactly while the worker carries a load
  float walkSpeed = 0;
  int digCoins = 0;

  void Start() override;
  void Update() override;

  void UpdateStats();
  void HideGold();  // unloaded: back to the mine, fast
  void ShowGold();  // loaded: to the house, slow

  std::span<const rt::Operation> Operations() const override;
};

// On the mine: loads the workers that reach it and sends them to the house.
class Gold : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> house;

  void OnTriggerEnter(rt::Collider& other) override;
};

// On the house: pays for the loads that reach it and sends the workers back to the mine.
class House : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> gold;

  void OnTriggerEnter(rt::Collider& other) override;
};

// The worker-upgrade panel.
class WrkerUpgrde : public rt::Behaviour {
 public:
  std::vector<rt::Ref<Worker>> arrWrkrs;
  float speed = 0;  // first-run "WalkSpeed"
  int digGold = 0;  // first-run "DigCoins"
  rt::Ref<rt::Text> speedCost;
  rt::Ref<rt::Text> goldCost;
  rt::Ref<rt::Text> txtSpdInc;
  rt::Ref<rt::Text> txtGldInc;
  rt::Ref<rt::SceneObject> goldUpgrdBtn;
  rt::Ref<rt::SceneObject> speedUpgrdBtn;
  float CostSpeed = 0;  // energy price of the next speed level
  int CostDig = 0;      // energy price of the next coins level
  float spdInc = 0;
  int gldInc = 0;
  float spdcstInc = 0;
  int gldcstInc = 0;
  rt::Ref<rt::SceneObject> wrkrUpgrdUI;  // the panel's window
  int gldUpgrLVL = 0;
  int spdUpgrdLVL = 0;
  int lvls = 0;  // the highest level of both upgrades

  void Start() override;

  void UpgrdWalkSpeed();
  void UpgrdDigCoins();
  void Wrkers();

  std::span<const rt::Operation> Operations() const override;

  // One of the two upgrades (walking speed, coins a load): its stored keys and its fields here.
  template <class T>
  struct Upgrade;

 private:
  template <class T>
  void Buy(const Upgrade<T>& upgrade);
  // Its label pair: price and "value+increment", or "Max " and the value alone.
  template <class T>
  void ShowLabels(const Upgrade<T>& upgrade);
  template <class T>
  void ShowMax(const Upgrade<T>& upgrade);
  void ShortOfEnergy();
};

}  // namespace vd
