#include "battle/GameStats.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "battle/StatsUIController.h"
#include "platform/Engine.h"

namespace vd {
namespace {

rt::PrefStore* Store() {
  rt::Engine* engine = rt::Engine::Current();
  return engine ? &engine->prefs() : nullptr;
}

}  // namespace

int GameStats::StartingCoins(int level) {
  if (level < 1 || level > static_cast<int>(startingCoins.size())) return 0;
  return startingCoins[static_cast<size_t>(level - 1)];
}

int GameStats::Saturated(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void GameStats::AddCoins(int c) {
  coins = Saturated(coins, c);
  if (rt::PrefStore* prefs = Store()) {
    prefs->SetInt("coins", coins);
    Flush(*prefs);
  }
  StatsUIController::UpdateUI();
}

void GameStats::AddEnergy(int e) {
  energy = Saturated(energy, e);
  if (rt::PrefStore* prefs = Store()) {
    prefs->SetInt("energy", energy);
    Flush(*prefs);
  }
  StatsUIController::UpdateUI();
}

void GameStats::LoadStats() {
  if (const int start = StartingCoins(currentLevel); start > 0) myCoins = start;
  rt::PrefStore* prefs = Store();
  if (prefs) energy = prefs->GetInt("energy", 0);
  coins = myCoins;  // every battle starts with the level's coins, whatever was stored
  if (prefs) prefs->SetInt("energy", energy);
  StatsUIController::UpdateUI();
}

void GameStats::Reset() {
  currentLevel = 1;
  enemiesToKill = 0;
  coins = 0;
  energy = 0;
  myCoins = 0;
  startingCoins.clear();
  energyEarned = 0;
  enemiesInBattle = 0;
  held_ = 0;
  heldStore_ = nullptr;
}

void GameStats::Flush(rt::PrefStore& prefs) {
  if (held_ > 0)
    heldStore_ = &prefs;
  else
    prefs.Flush();
}

GameStats::OneFlush::OneFlush() {
  ++held_;
}

GameStats::OneFlush::~OneFlush() {
  if (--held_ > 0) return;
  held_ = 0;
  if (rt::PrefStore* prefs = std::exchange(heldStore_, nullptr)) prefs->Flush();
}

}  // namespace vd
