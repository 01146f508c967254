// Stored values the game cannot use read as their defaults, each said once, and stay in the file.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(StoredValuesTest, UnusableValuesReadAsDefaultsOnceEachAndStayInTheFile) {
  vdtest::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite3";
  const struct {
    const char* key;
    int stored;
    bool usable;
  } cases[] = {
      {"Archer_damageLevel", 5, false},
      {"Tower_healthLevel", -1, false},
      {"Dragon_attackSpeedLevel", 9, false},
      {"levels_played", 1000000, false},
      {"levels_played", 31, false},
      {"tutorial", -1, false},
      {"tutorial", 5, false},
      {"energy", -5, false},
      {"DragonP", 2, false},
      {"s", 1000, false},
      {"Rifleman_attackRangeLevel", 4, true},
      {"Swordman_healthLevel", 0, true},
      {"levels_played", 30, true},
      {"tutorial", 4, true},
      {"energy", 2147483647, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    {
      rt::PrefStore seeded(file);
      seeded.SetInt(c.key, c.stored);
      seeded.SetInt("Spearman_damageLevel", 3);  // a sane neighbour
    }
    rt::LogRecorder log;
    {
      auto game = vdtest::StartGame(dir.path());
      ASSERT_TRUE(game);
      EXPECT_EQ(game->prefs().GetInt(c.key, 0), c.usable ? c.stored : 0);
      EXPECT_EQ(game->prefs().GetInt("Spearman_damageLevel", 0), 3);
      size_t said = 0;
      for (const auto& line : log.lines())
        said += line.text.find("the stored \"" + std::string(c.key) + "\"") != std::string::npos;
      EXPECT_EQ(said, c.usable ? 0u : 1u);
    }
    // Nothing lost: the row is still in the file for someone to look at.
    rt::PrefStore reopened(file);
    EXPECT_EQ(reopened.GetInt(c.key, 0), c.stored);
    EXPECT_EQ(reopened.GetInt("Spearman_damageLevel", 0), 3);
  }
}

// Every stored number the game keeps a range for, as the game's rules state it, at both ends
// (read as stored) and one past each (read as the default, said once, kept in the file). All
// keys at once: each key's verdict is its own.
TEST(StoredValuesTest, EveryRangeAtBothEndsAndOnePast) {
  struct Range {
    std::string key;
    int lo, hi;
  };
  std::vector<Range> ranges = {
      {"levels_played", 0, 30},
      {"tutorial", 0, 4},
      {"energy", 0, INT_MAX},
      {"DragonP", 0, 1},
      {"s", 0, 4},
      {"g", 0, 4},
      {"Dragon_damageLevel", 0, 4},
      {"Dragon_attackSpeedLevel", 0, 4},
  };
  for (const char* who : {"Archer", "Rifleman", "Spearman", "Swordman", "Tower"})
    for (const char* stat : {"damage", "attackSpeed", "attackRange", "health"})
      ranges.push_back({std::string(who) + "_" + stat + "Level", 0, 4});
  vdtest::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite3";
  const struct {
    const char* what;
    int end;  // of the range: -1 one below the lowest, 0 the lowest, 1 the highest, 2 one past
  } sides[] = {{"one below the lowest", -1},
               {"the lowest", 0},
               {"the highest", 1},
               {"one past the highest", 2}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.what);
    const bool usable = side.end == 0 || side.end == 1;
    // The highest int has nothing past it.
    const auto has = [&side](const Range& r) { return side.end != 2 || r.hi != INT_MAX; };
    const auto value = [&side](const Range& r) {
      return side.end == -1 ? r.lo - 1 : side.end == 0 ? r.lo : side.end == 1 ? r.hi : r.hi + 1;
    };
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    {
      rt::PrefStore seeded(file);
      for (const Range& r : ranges)
        if (has(r)) seeded.SetInt(r.key, value(r));
    }
    rt::LogRecorder log;
    {
      auto game = vdtest::StartGame(dir.path());
      ASSERT_TRUE(game);
      for (const Range& r : ranges) {
        if (!has(r)) continue;
        SCOPED_TRACE(r.key);
        EXPECT_EQ(game->prefs().GetInt(r.key, 0), usable ? value(r) : 0);
        size_t said = 0;
        for (const auto& line : log.lines())
          said += line.text.find("the stored \"" + r.key + "\"") != std::string::npos;
        EXPECT_EQ(said, usable ? 0u : 1u);
      }
    }
    rt::PrefStore reopened(file);
    for (const Range& r : ranges)
      if (has(r)) {
        EXPECT_EQ(reopened.GetInt(r.key, 0), value(r)) << r.key << " kept";
      }
  }
}

}  // namespace
