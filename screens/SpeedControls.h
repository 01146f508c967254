#pragma once
// Faster play without holding a key: the HUD's speed control picks the pace the game clock
// rests at (1x, 2x, 3x in turn, shown on the control), and the "next wave now" control brings
// the next wave at once once the current one is all out, paying coins for the seconds it saves
// (shown on the control). A battle that never touches them runs exactly as before.
#include <array>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace vd {

class EnemySpawner;
class FastForward;

class SpeedControl : public rt::Behaviour {
 public:
  static constexpr std::array<float, 3> kSpeeds = {1, 2, 3};

  rt::Ref<FastForward> fastForward;  // the clock's keeper, which rests at the chosen speed
  rt::Ref<rt::Text> label;           // shows the speed chosen
  std::string caption = "Speed";     // the label reads "Speed 2x"
  int chosen = 0;                    // index into kSpeeds

  void Start() override { Show(); }
  // Bound to the control: the next speed, after the last the first again.
  void CycleSpeed();
  float speed() const { return kSpeeds[static_cast<size_t>(chosen)]; }

  std::span<const rt::Operation> Operations() const override { return kOperations; }

 private:
  void Show();
  static constexpr std::array<rt::Operation, 1> kOperations = {
      rt::Op<&SpeedControl::CycleSpeed>("CycleSpeed")};
};

class NextWaveNow : public rt::Behaviour {
 public:
  rt::Ref<rt::Button> button;  // usable only while the call would bring a wave
  rt::Ref<rt::Text> label;     // the caption, followed by the bonus while there is one
  std::string caption = "Next wave";
  float bonusPerSecond = 0;  // coins for every second the call saves

  // Keeps the control's state in step with the battle, from its first frame.
  void Start() override { Update(); }
  void Update() override;
  // Bound to the control: with the current wave all out, the next wave starts on the wave
  // driver's next step instead of when its countdown ends, and the seconds saved are paid.
  void CallNextWave();
  // True when a call would bring a wave now.
  bool Ready() const;
  // The coins a call would pay now: whole coins for the countdown left before the driver would
  // have started the wave itself; 0 when a call would bring nothing.
  int Bonus() const;

  std::span<const rt::Operation> Operations() const override { return kOperations; }

 private:
  EnemySpawner* Spawner() const;
  mutable rt::Ref<EnemySpawner> spawner_;  // the scene's wave driver, found once
  static constexpr std::array<rt::Operation, 1> kOperations = {
      rt::Op<&NextWaveNow::CallNextWave>("CallNextWave")};
};

}  // namespace vd
