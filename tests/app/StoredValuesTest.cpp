// Stored values the game cannot use read as their defaults, each said once, and stay in the file.
#include <filesystem>
#include <string>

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

}  // namespace
