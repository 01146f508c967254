// The built-in players who stand for people: what each will and will not do, and that their
// choices repeat with the run's seed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Game.h"
#include "app/Report.h"
#include "battle/BattleState.h"
#include "platform/UI.h"
#include "support/GameStart.h"

namespace {

class PeopleBotsTest : public vdtest::GameTest {
 protected:
  // A battle of `level` played by `name` for `seconds`, from a store past the tutorial.
  void Play(const char* name, int level, double seconds, uint64_t seed = 1, int energy = 0) {
    game.reset();
    std::filesystem::remove_all(dir.path());
    vd::GameOptions options;
    options.seed = seed;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->prefs().SetInt("levels_played", 29);
    game->prefs().SetInt("energy", energy);
    std::string error;
    bot = vd::MakeBot(name, engine(), error);
    ASSERT_TRUE(bot) << error;
    game->StartLevel(level);
    for (int frame = 0; frame < seconds * 60; ++frame) {
      bot->BeforeFrame();
      engine().Step(1.0 / 60);
    }
  }
  // The price a buy control shows, as the player reads it.
  int Shown(const std::string& control) {
    std::vector<rt::Text*> texts;
    engine().Find(control)->GetComponentsInChildren(texts);
    for (rt::Text* t : texts)
      if (const size_t digit = t->text.find_first_of("0123456789"); digit != std::string::npos)
        return std::stoi(t->text.substr(digit));
    return -1;
  }
  std::unique_ptr<vd::Bot> bot;
};

TEST_F(PeopleBotsTest, EachShopsAndFreesTheDragonAsItsSkillSays) {
  const struct {
    const char* bot;
    bool freesDragon;
    bool upgrades;
  } cases[] = {
      {"novice", false, false},
      {"casual", true, true},
      {"expert", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bot);
    Play(c.bot, 20, 60, 1, 1000);  // level 20's starting coins pay for the dragon at once
    EXPECT_EQ(game->prefs().GetInt("DragonP", 0), c.freesDragon ? 1 : 0);
    int levels = 0;
    for (const char* kind : {"Archer", "Rifleman", "Swordman", "Spearman", "Tower", "Dragon"})
      for (const char* stat :
           {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel", "_healthLevel"})
        levels += game->prefs().GetInt(std::string(kind) + stat, 0);
    EXPECT_EQ(levels > 0, c.upgrades) << levels << " levels bought";
  }
}

// The novice keeps to one kind: only that kind's price has risen. Which kind it is comes from
// the seed: the same seed gives the same run, report for report; other seeds pick other kinds.
TEST_F(PeopleBotsTest, TheNoviceKeepsToOneKindChosenByTheSeed) {
  const char* const kinds[] = {"SpawnArcher", "SpawnRifleman", "SpawnSwordman", "SpawnSpearman"};
  std::set<std::string> favourites;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    Play("novice", 3, 60, seed);
    std::vector<int> first;
    std::vector<std::string> risen;
    for (const char* kind : kinds) {
      const int price = Shown(kind);
      first.push_back(price);
      if (price != game->content().soldiers.Kind(std::string(kind).substr(5)).price)
        risen.push_back(kind);
    }
    ASSERT_EQ(risen.size(), 1u) << "bought one kind only";
    favourites.insert(risen.front());
    const std::string report = vd::Report(*game, "running").dump();
    Play("novice", 3, 60, seed);
    EXPECT_EQ(vd::Report(*game, "running").dump(), report) << "the same seed, the same run";
  }
  EXPECT_GE(favourites.size(), 2u) << "the kind is drawn, not fixed";
}

// A whole battle's stars: the animals' nearest approach, measured as they run, against the
// level's lines, saved with the win.
TEST_F(PeopleBotsTest, AWinsStarsComeFromHowNearTheAnimalsCame) {
  Play("casual", 1, 300);
  const auto report = vd::Report(*game, vd::Outcome(engine()));
  ASSERT_EQ(report["outcome"], "victory");
  const float closest = report["closestApproach"].get<float>();
  EXPECT_GT(closest, 0);
  EXPECT_LT(closest, 140) << "the animals ran some way down the lane";
  const int stars = vd::StarsFor(closest, game->content().Level(1)->stars);
  EXPECT_EQ(report["stars"], stars);
  EXPECT_EQ(game->prefs().GetInt("stars_1", 0), stars);
}

}  // namespace
