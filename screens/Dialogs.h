#pragma once
// The behaviours of the end-of-battle and pause panels: their controls leave the battle for the
// menu or a new battle, and the victory panel records the level won.
#include <span>

#include "platform/Object.h"

namespace vd {

class VictoryDialog : public rt::Behaviour {
 public:
  bool adOnShow = false;  // the scene binds ShowAd to the panel's appearance

  void ShowAd();
  void Home();
  void Restart();
  void Next();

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
