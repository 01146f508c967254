#include "battle/GameStats.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "battle/BattleState.h"
#include "platform/Engine.h"

namespace vd {
namespace {

rt::PrefStore* Store() {
  rt::Engine* engine = rt::Engine::Current();
  return engine ? &engine->prefs() : nullptr;
}

}  // namespace

int GameStats::StartingCoins(int level) {
  // Not steadily rising: level 5 gives more than 6 and 7, 16 less than 15.
  static constexpr int kCoins[] = {1000, 1000, 1250, 1250, 1800, 1250, 1250, 1800, 1800, 1800,
                                   2000, 2200, 2300, 2400, 2500, 2000, 2250, 2500, 2500};
  if (level >= 1 && level <= 19) return kCoins[level - 1];
  if (level >= 20 && level <= 30) return 3000;
  return 0;
}

int GameStats::Saturated(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

GameStats& GameStats::Get() {
  return rt::Engine::Current()->RunState<GameStats>();
}

void GameStats::AddCoins(int c) {
  ChangePurse(c, std::nullopt);
}

void GameStats::AddEnergy(int e) {
  ChangePurse(std::nullopt, e);
}

void GameStats::ChangePurse(std::optional<int> coins, std::optional<int> energy) {
  GameStats& s = Get();
  if (coins) s.coins = Saturated(s.coins, *coins);
  if (energy) s.energy = Saturated(s.energy, *energy);
  rt::PrefStore* prefs = Store();
  if (prefs) {
    if (coins) prefs->SetInt("coins", s.coins);
    if (energy) prefs->SetInt("energy", s.energy);
    Flush(*prefs);
  }
  BattleState::Current().events.purseChanged.Emit();
}

void GameStats::LoadStats() {
  GameStats& s = Get();
  if (const int start = StartingCoins(s.currentLevel); start > 0) s.myCoins = start;
  rt::PrefStore* prefs = Store();
  if (prefs) s.energy = prefs->GetInt("energy", 0);
  s.coins = s.myCoins;  // every battle starts with the level's coins, whatever was stored
  if (prefs) prefs->SetInt("energy", s.energy);
  BattleState::Current().events.purseChanged.Emit();
}

void GameStats::Reset() {
  Get() = GameStats{};
}

void GameStats::Flush(rt::PrefStore& prefs) {
  GameStats& s = Get();
  if (s.held_ > 0)
    s.heldStore_ = &prefs;
  else
    prefs.Flush();
}

GameStats::OneFlush::OneFlush() {
  ++Get().held_;
}

GameStats::OneFlush::~OneFlush() {
  GameStats& s = Get();
  if (--s.held_ > 0) return;
  s.held_ = 0;
  if (rt::PrefStore* prefs = std::exchange(s.heldStore_, nullptr)) prefs->Flush();
}

}  // namespace vd
