#pragma once
// What the battle tells the player in passing, heard from the battle's own events: an animal
// near the fence (a warning, its sound once per animal), a kill's energy and a worker's coins on
// their way to their counters, a purchase's ring and its price's rise, a press the purse could
// not pay. Each is a cue for the screen to show and a short sound; none changes the battle.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "platform/Audio.h"
#include "platform/Cues.h"
#include "platform/Signal.h"

namespace vd {

class BattleFeedback : public rt::Behaviour {
 public:
  struct Sounds {
    std::string warning, energy, coins, bought, refused;
  } sounds;
  rt::Ref<rt::CueBoard> board;
  rt::Ref<rt::AudioSource> audio;
  // Where the payouts land, beside their counts; none: just before the count.
  rt::Ref<rt::SceneObject> coinIcon, energyIcon;
  // The line of the panel a refused press opens that says why (the Shop's message).
  rt::Ref<rt::SceneObject> refusalLine;

  // The controls of each purchase, by name, as the player presses them.
  static constexpr std::array<const char*, 6> kControls = {"SpawnArcher",   "SpawnRifleman",
                                                           "SpawnSwordman", "SpawnSpearman",
                                                           "SpawnLabor",    "UnlockDragon"};

  void Awake() override;

 private:
  void Warn(Enemy& enemy);
  void Paid(rt::Cue::Kind kind, rt::Vec3 at, int amount);
  void Bought(Purchase what, int paid);
  void PriceChanged(Purchase what, int price);
  void Refused(rt::SceneObject* control);
  void Play(const std::string& clip);
  void Add(rt::Cue cue);
  rt::SceneObject* Control(Purchase what) const;

  std::array<std::optional<int>, 6> lastPrice_{};  // by Purchase, as last paid or raised
  std::vector<rt::Connection> listening_;
};

}  // namespace vd
