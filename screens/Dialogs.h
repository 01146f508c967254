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

// Tells what lost the battle from what the battle recorded: the animal that reached the house
// (its name in place of the message's "An animal"), the wave reached ("{wave}" and "{waves}" in
// the wave label), the victory's figures line, and a hint for that animal or the general one.
class DefeatDialog : public rt::Behaviour {
 public:
  bool adOnShow = false;  // the scene binds ShowAd to the panel's appearance
  rt::Ref<rt::Text> messageLabel, waveLabel, summaryLabel, hintLabel;
  // The labels' authored texts, read once at build: the message names no animal, the hint is
  // the general one.
  std::string message, waveText, hint;
  // By kind, in the content's order: the guide's name and the hint ("" for the general one).
  std::vector<std::string> titles, hints;

  void ShowAd();
  void Home();
  void Restart();

  // "A Rhino reached the house." for the kind's `title` in `message` ("An animal reached the
  // house."); the message as it is without a title.
  static std::string Message(std::string message, const std::string& title);
  // "Wave 4 of 9" from "Wave {wave} of {waves}", the wave counted from 0.
  static std::string WaveLine(std::string text, int wave, int waves);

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
