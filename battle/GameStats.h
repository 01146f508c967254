#pragma once
// The battle's economy and the level being played: process-wide counters shared by every scene.
#include <vector>

namespace rt {
class PrefStore;
}

namespace vd {

struct GameStats {
  static inline int currentLevel = 1;
  static inline int enemiesToKill = 0;
  static inline int coins = 0;
  static inline int energy = 0;
  static inline int myCoins = 0;  // the current level's starting coins
  // Energy paid by the current battle's kills, for its victory panel; not saved.
  static inline int energyEarned = 0;
  // Every enemy of the current battle's waves, as counted at its start; not saved.
  static inline int enemiesInBattle = 0;

  // Adds (or, negative, spends) coins; stores "coins", flushes and refreshes the HUD.
  static void AddCoins(int c);
  // Adds energy; stores "energy", flushes and refreshes the HUD.
  static void AddEnergy(int e);
  // a + b, stopping at the ends of an int: a purse never wraps round, whatever was stored.
  static int Saturated(int a, int b);
  // Prepares the counters for a battle of currentLevel.
  static void LoadStats();

  // The starting coins of every level, the first level's first: the levels' content, given to
  // the game when it is read.
  static inline std::vector<int> startingCoins;
  // The starting coins of a level; 0 for a level outside the table (which LoadStats leaves
  // alone).
  static int StartingCoins(int level);
  // Back to the values the process starts with (tests); the table of starting coins too.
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
  static inline int held_ = 0;
  static inline rt::PrefStore* heldStore_ = nullptr;  // asked to flush while held
};

}  // namespace vd
