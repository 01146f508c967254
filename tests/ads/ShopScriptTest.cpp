// A player short of energy earns it with the Shop's instant reward and spends it on the
// upgrade screen, by a headless script, with the ad networks off and on.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/Headless.h"
#include "battle/GameStats.h"
#include "promo/PromoSupport.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;

class ShopScriptTest : public ::testing::Test {
 protected:
  ShopScriptTest() = default;
  ~ShopScriptTest() override {
    game.reset();
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }
  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

TEST_F(ShopScriptTest, TheShopsRewardsPayForAnUpgrade) {
  // All in one visit of the Shop, where the battle clock stands still: nothing but the rewards
  // brings energy meanwhile.
  const struct {
    const char* name;
    bool ads;
    int energyBefore;
    const char* inShop;
    int rewarded;  // energy the Shop paid
  } cases[] = {
      {"no ads: the instant reward pays without a video", false, 200, "click showme\n", 100},
      {"ads: both buttons, each video watched and closed", true, 50,
       "click showme\nwait 16\nclick Ad/Close\nwait 3\n"
       "click showvme\nwait 16\nclick Ad/Close\n",
       250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.reset();
    vd::GameOptions options;
    options.ads = c.ads;
    game = vdtest::StartGame(dir.path() / (c.ads ? "ads" : "no-ads"), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->prefs().SetInt("energy", c.energyBefore);
    game->StartLevel(1);

    std::string script = "wait 3\nclick ShowUI.3\nclick Upgrade\nuntil Shop 1\n";
    script += c.inShop;
    script += "click Shop/Close\nclick ShowUI.3\nclick Upgrade\nclick Upgrade/Close\n";
    auto parsed = vd::ParseScript(script, "shop script");
    ASSERT_TRUE(parsed.script) << parsed.error;
    vd::ScriptPlayer player(game->engine(), *parsed.script, 60);
    int energyInShop = 0;
    for (int frame = 0; frame < 60 * 120 && !player.finished(); ++frame) {
      player.BeforeFrame();
      game->engine().Step(1.0 / 60);
      if (vd::CurrentScreen(game->engine()) == "Shop") energyInShop = GameStats::Get().energy;
    }
    player.BeforeFrame();
    game->engine().Step(1.0 / 60);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(energyInShop, c.energyBefore + c.rewarded);
    EXPECT_EQ(game->prefs().GetInt("Archer_healthLevel"), 1);
    EXPECT_EQ(GameStats::Get().energy, c.energyBefore + c.rewarded - 300);
    EXPECT_EQ(game->prefs().GetInt("energy"), GameStats::Get().energy);
    EXPECT_EQ(vd::CurrentScreen(game->engine()), "Play");
    EXPECT_EQ(game->engine().timeScale(), 1.0f);
  }
}

}  // namespace
