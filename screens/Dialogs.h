#pragma once
// The behaviours of the end-of-battle and pause panels: their controls leave the battle for the
// menu or a new battle, and the victory panel records the level won.
#include <span>

#include <string>

#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace vd {

class VictoryDialog : public rt::Behaviour {
 public:
  bool adOnShow = false;                   // the scene binds ShowAd to the panel's appearance
  rt::Ref<rt::Text> summaryLabel;          // this battle's kills, energy and time
  rt::Ref<rt::SceneObject> nextControl;    // not offered after the last level
  rt::Ref<rt::SceneObject> campaignPanel;  // shown over the panel after the last level
  // The panel's row of controls with their authored x; the ones shown are centred as a group,
  // so Home and Restart do not sit beside Next's empty slot after the last level.
  std::vector<rt::Ref<rt::RectTransform>> row;
  std::vector<float> rowX;
  // The campaign's last level (the content's count): its win closes the campaign and Next plays
  // it again. 0: not known, every level has a next.
  int lastLevel = 0;
  // The stars the win earned, lit one by one (in real time: the clock stands still behind the
  // panel), each with its chime.
  std::vector<rt::Ref<rt::Image>> stars;
  std::string starOn = "star_on", starOff = "star_off";
  float starSeconds = 0.4f;
  rt::Ref<rt::AudioSource> audio;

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
  rt::Routine LightStars(int earned, bool thenCampaign);
  void CentreRow();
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
