#pragma once
// The report of a run: the outcome, the times, the economy's counters and every saved key, as
// the headless runner writes it and the web page hands it to its tests.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/Game.h"

namespace vd {

class EnemySpawner;

// The name of the battle screen showing, or "" outside a battle.
std::string_view CurrentScreen(const rt::Engine& engine);

// "quit", "victory" or "defeat" as the game shows it; "running" otherwise.
std::string Outcome(const rt::Engine& engine);

// When enemies come onto the field, in game time: the first one after the battle's clock starts
// (a first battle's starts when its tutorial ends) and the longest stretch with no arrival.
// Call AfterFrame after every frame.
class ArrivalWatch {
 public:
  void AfterFrame(const rt::Engine& engine);
  double first() const { return first_; }  // -1: none yet
  double longest() const { return longest_; }

 private:
  rt::Ref<EnemySpawner> spawner_;
  int released_ = -1;  // enemies still owed after the last frame
  bool started_ = false;
  double last_ = 0, first_ = -1, longest_ = 0;
};

// With `arrivals`, the report also says when enemies came.
nlohmann::ordered_json Report(Game& game, const std::string& outcome,
                              const ArrivalWatch* arrivals = nullptr);

}  // namespace vd
