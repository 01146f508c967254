/*
 * Keeps the purse and level counters of the running engine. Purse changes go through ChangePurse,
 * which updates the record, stores it, asks for a flush and then tells the battle. OneFlush
 * objects share a count in the record, and while it is above zero Flush only remembers the store.
 */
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
  const std::vector<int>& table = Get().startingCoins;
  // Levels count from 1: level 3 reads table[2].
  if (level < 1 || level > static_cast<int>(table.size())) return 0;
  return table[static_cast<size_t>(level - 1)];
}

int GameStats::Saturated(int a, int b) {
  // Added in long long because an int sum could overflow before the clamp: 2147483600 + 100 gives
  // 2147483647.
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
  // The test is for presence, not value: an amount of 0 is still stored, while a missing one
  // leaves counter and key alone.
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
  GameStats& s = Get();
  // Moved out first, since the assignment below replaces the whole record.
  std::vector<int> table = std::move(s.startingCoins);  // content, not progress: it stays
  s = GameStats{};
  s.startingCoins = std::move(table);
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
  // A Reset during a guard's life zeroes held_, so the decrement can reach -1; this keeps the next
  // guard's count right.
  s.held_ = 0;
  if (rt::PrefStore* prefs = std::exchange(s.heldStore_, nullptr)) prefs->Flush();
}

}  // namespace vd
