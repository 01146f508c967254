#pragma once
// The first battle's guided overlay: one instruction and an arrow per step, the step reached
// kept under "tutorial". The waves and the buy buttons hold back until it reaches 4.
#include <span>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class Tutorial : public rt::Behaviour {
 public:
  static constexpr int kFinished = 4;  // "tutorial" from here on: the waves run

  bool forceShow = false;  // clears the whole store when the battle starts
  int currentIndex = -1;   // the step last shown; the start shows the one after it
  std::vector<std::string> texts;
  rt::Ref<rt::Text> textLabel;
  rt::Ref<rt::RectTransform> arrow;
  std::vector<rt::Vec2> positions;  // the arrow's place per step, indexed like texts
  rt::Ref<rt::SceneObject> dialog;  // shown at step 3
  rt::Ref<rt::SceneObject> clrsGO;  // a second text whose colour is noted

  // The scene's overlay, shown or not; none once it has removed itself.
  static Tutorial* InScene(const rt::Engine& engine);

  void StepForward();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  std::span<const rt::Operation> Operations() const override;

 private:
  void ShowStep();

  rt::Color clr{};
};

}  // namespace vd
