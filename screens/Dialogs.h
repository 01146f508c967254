#pragma once
// The behaviours of the end-of-battle and pause panels: their controls leave the battle for the
// menu or a new battle, and the victory panel records the level won.
#include <span>

#include <string>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

// Where the best stars won on a level are kept.
std::string StarsKey(int level);

class VictoryDialog : public rt::Behaviour {
 public:
  bool adOnShow = false;                   // the scene binds ShowAd to the panel's appearance
  rt::Ref<rt::Text> summaryLabel;          // this battle's kills, energy and time
  rt::Ref<rt::SceneObject> nextControl;    // not offered after the last level
  rt::Ref<rt::SceneObject> campaignPanel;  // shown over the panel after the last level

  void ShowAd();
  void Home();
  void Restart();
  void Next();
  // "Kills: 42   Energy earned: 1234   Time: 2:05", from what the battle counted.
  static std::string Summary(const rt::Engine& engine);

  // Each time the panel shows: the level won raises the stored progress.
  void OnEnable() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  void RecordProgress();
};

class DefeatDialog : public rt::Behaviour {
 public:
  bool adOnShow = false;  // the scene binds ShowAd to the panel's appearance

  void ShowAd();
  void Home();
  void Restart();

  void OnEnable() override;

  std::span<const rt::Operation> Operations() const override;
};

class PauseDialog : public rt::Behaviour {
 public:
  void showads() {}
  void ShowAd() {}
  void Home();
  void Restart();
  void Resume();

  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
