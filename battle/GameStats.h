#pragma once
// The battle's economy and the level being played: one record for the whole run, shared by
// every scene. A level button sets the level and loads the purse before the battle scene exists,
// and the counters stay as the battle left them once it is gone; a new run (a new engine) starts
// from the values below.
#include <optional>
#include <vector>

namespace rt {
class PrefStore;
}

namespace vd {

struct GameStats {
  int currentLevel = 1;
  int enemiesToKill = 0;
  int coins = 0;
  int energy = 0;
  int myCoins = 0;  // the current level's starting coins

  // The running engine's record.
  static GameStats& Get();

  // Adds (or, negative, spends) coins; stores "coins", flushes and refreshes the HUD.
  static void AddCoins(int c);
  // Adds energy; stores "energy", flushes and refreshes the HUD.
  static void AddEnergy(int e);
  // The one way the purse changes: adds each amount given (negative: spends it) and stores its
  // counter, then flushes once and tells the battle the purse changed.
  static void ChangePurse(std::optional<int> coins, std::optional<int> energy);
  // a + b, stopping at the ends of an int: a purse never wraps round, whatever was stored.
  static int Saturated(int a, int b);
  // Prepares the counters for a battle of currentLevel.
  static void LoadStats();

  // The starting coins of every level, the first level's first: the levels' content, given to
  // the run when the game starts. Content, not progress: a reset of the progress keeps it.
  std::vector<int> startingCoins;
  // The starting coins of a level; 0 for a level outside the table (which LoadStats leaves
  // alone).
  static int StartingCoins(int level);
  // Back to the values a run starts with (the settings' reset of the progress).
  static void Reset();

  // Flushes the store at once, or, while a OneFlush lives, when the last one ends.
  static void Flush(rt::PrefStore& prefs);

  // Holds the store's flushes (AddCoins', AddEnergy's, the upgrades') while it lives and makes
  // them one when it ends: what a purchase pays and what it buys, or a win and the progress it
  // unlocks, reach the file together or not at all.
  class OneFlush {
   public:
    OneFlush();
    ~OneFlush();
    OneFlush(const OneFlush&) = delete;
    OneFlush& operator=(const OneFlush&) = delete;
  };

 private:
  int held_ = 0;
  rt::PrefStore* heldStore_ = nullptr;  // asked to flush while held
};

}  // namespace vd
