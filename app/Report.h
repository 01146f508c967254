#pragma once
// The report of a run: the outcome, the times, the economy's counters and every saved key, as
// the headless runner writes it and the web page hands it to its tests.
#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"

namespace vd {

// The name of the battle screen showing, or "" outside a battle.
std::string CurrentScreen(const rt::Engine& engine);

// "quit", "victory" or "defeat" as the game shows it; "running" otherwise.
std::string Outcome(const rt::Engine& engine);

nlohmann::ordered_json Report(Game& game, const std::string& outcome);

}  // namespace vd
