// The shipped wave tables keep the shape the balance rests on (content/README.md): every kind
// shows up, the first levels are gentle, no boss comes in the five levels every player must
// win, the levels' common animals grow level by level, and the energy that winning every level
// once can pay buys every upgrade only past the first third of the campaign.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/Content.h"

namespace {

// The enemy kind each of a wave's counts releases, in the order of kWaveCountNames.
constexpr std::array<const char*, 10> kKinds = {"wolf",     "wolfboss",    "rhino", "rhinoboss",
                                                "cheetah",  "cheetahboss", "bear",  "bearboss",
                                                "elephant", "elephantboss"};

bool IsBoss(size_t i) {
  return std::string(kKinds[i]).ends_with("boss");
}

class LevelsContent : public ::testing::Test {
 protected:
  LevelsContent() {
    auto loaded = vd::LoadContent(vd::DefaultContentDir());
    if (!loaded.content) ADD_FAILURE() << loaded.error;
    content = std::move(*loaded.content);
  }
  // Health of every enemy of the level: the energy it can pay is this ÷ (5 to 7), less hits.
  long Health(const vd::LevelDef& level) const {
    long health = 0;
    for (const vd::WaveDef& wave : level.waves)
      for (size_t i = 0; i < kKinds.size(); ++i)
        health += static_cast<long>(wave.counts[i]) * content.enemies.Kind(kKinds[i]).health;
    return health;
  }
  vd::Content content;
};

TEST_F(LevelsContent, EveryKindComesAndNoBossInTheFirstFiveLevels) {
  ASSERT_EQ(content.levels.size(), 30u);
  std::array<int, 10> firstLevel{};
  for (const vd::LevelDef& level : content.levels)
    for (const vd::WaveDef& wave : level.waves)
      for (size_t i = 0; i < kKinds.size(); ++i)
        if (wave.counts[i] > 0 && firstLevel[i] == 0) firstLevel[i] = level.level;
  for (size_t i = 0; i < kKinds.size(); ++i) {
    EXPECT_GT(firstLevel[i], 0) << kKinds[i] << " never comes";
    // Levels 1 to 5 are won with one kind of soldier and no upgrade; a boss outranges all but
    // the Archers and Riflemen.
    if (IsBoss(i)) {
      EXPECT_GE(firstLevel[i], 6) << kKinds[i];
    }
  }
  for (int l : {1, 2}) {  // gentle: wolves and a rhino or two, nothing that hits hard
    const vd::LevelDef& level = *content.Level(l);
    for (const vd::WaveDef& wave : level.waves)
      for (size_t i = 0; i < kKinds.size(); ++i)
        if (std::string(kKinds[i]) != "wolf" && std::string(kKinds[i]) != "rhino") {
          EXPECT_EQ(wave.counts[i], 0) << "level " << l << " brings a " << kKinds[i];
        }
  }
}

TEST_F(LevelsContent, UpgradesAreEarnedOverTheWholeCampaign) {
  // Every stat's four levels: 16 soldier stats and 4 tower stats, the dragon's two.
  long upgrades = 0;
  for (int price : content.upgrades.upgradeCosts)
    upgrades += 20 * price;
  for (int price : content.upgrades.dragonUpgradeCosts)
    upgrades += 2 * price;
  long health = 0, firstThird = 0;
  long previous = 0;
  for (const vd::LevelDef& level : content.levels) {
    // The level's size: its common animals grow from a level to the next. Its test (the
    // crowd of heavy kinds in its first or last wave) is measured with the built-in players,
    // so what it pays goes up and down with it.
    long commons = 0;
    for (const vd::WaveDef& wave : level.waves)
      for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i] == std::string("wolf") || kKinds[i] == std::string("rhino") ||
            kKinds[i] == std::string("cheetah"))
          commons += static_cast<long>(wave.counts[i]) * content.enemies.Kind(kKinds[i]).health;
    EXPECT_GE(commons, previous * 9 / 10)
        << "level " << level.level << " is much smaller than the one before";
    previous = commons;
    health += Health(level);
    if (level.level <= static_cast<int>(content.levels.size()) / 3) firstThird = health;
  }
  // The best draw (÷ 5) with no hits is the most winning once can ever pay: the first third of
  // the campaign cannot buy every upgrade, so the defence keeps growing past it; the worst
  // draw (÷ 7) over the whole campaign can, so a player who never watches a video can reach a
  // full defence by playing.
  EXPECT_LT(firstThird / 5, upgrades);
  EXPECT_GT(health / 7, upgrades);
  // The first battle pays for a first upgrade (300) even at the worst draw and a few hits a kill.
  const vd::LevelDef& first = *content.Level(1);
  int kills = 0;
  for (const vd::WaveDef& wave : first.waves)
    for (int n : wave.counts)
      kills += n;
  EXPECT_GE(Health(first) / 7 - 4 * kills, 300);
}

// A wave's countdown starts with the wave before it, whose first enemy comes a second or more
// after that start and the next wave's first at most 4 s after its own start: a wait of 17.5 s
// or less keeps every stretch without an arrival under 20 s.
TEST_F(LevelsContent, NoWaitLeavesTheFieldQuietForLong) {
  for (const vd::LevelDef& level : content.levels)
    for (size_t i = 1; i < level.waves.size(); ++i)
      EXPECT_LE(level.waves[i].wait, 17.5f) << "level " << level.level << " wave " << i + 1;
}

}  // namespace
