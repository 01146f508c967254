// The battle's ad moments, in the battle scene the game builds: the end-of-battle dialogs, the
// pause, and the HUD's video button with its reward.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdsManager.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Headless.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "promo/PromoSupport.h"
#include "promo/TandrilInterstitialAd.h"
#include "screens/StatsUIController.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;
using vd::UIManager;
using vd::UIType;

class AdMomentsTest : public ::testing::Test {
 protected:
  AdMomentsTest() {
    vd::GameOptions options;
    options.ads = true;
    options.overrides = {"adLatencySeconds=0.5", "adVideoSeconds=2", "adSkipAfterSeconds=1"};
    game = vdtest::StartGame(dir.path(), options);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(1);
    Frames(60);  // every ad has loaded
  }
  ~AdMomentsTest() override {
    game.reset();
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }
  rt::Engine& engine() { return game->engine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine().Step(1.0 / 60);
  }
  bool Overlay() { return engine().Find(rt::kAdOverlayName) != nullptr; }
  bool Click(std::string_view name) {
    if (!vdtest::PressControl(engine(), name)) return false;
    Frames(1);
    return true;
  }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

TEST_F(AdMomentsTest, TheEndOfBattlePanelsShowTheRewardedPlacementWithoutReward) {
  for (const UIType end : {UIType::Victory, UIType::Defeat}) {
    SCOPED_TRACE(vd::UITypeName(end));
    const int coins = GameStats::Get().coins, energy = GameStats::Get().energy;
    EXPECT_FALSE(Overlay());
    UIManager::defaultManager()->ShowUI(end, true);
    Frames(1);
    ASSERT_TRUE(Overlay());
    Frames(150);
    ASSERT_TRUE(Click(rt::kAdCloseName));
    Frames(1);
    EXPECT_EQ(GameStats::Get().coins, coins);
    EXPECT_EQ(GameStats::Get().energy, energy);
    UIManager::defaultManager()->ShowUI(UIType::Play, true);
    Frames(60);
  }
}

TEST_F(AdMomentsTest, PausingAndTheSwitchersAdStepOfferTheDefaultVideo) {
  UIManager& ui = *UIManager::defaultManager();
  ui.pause(false);
  Frames(1);
  EXPECT_FALSE(Overlay());  // only a pause that stops the clock offers one
  ui.pause(true);
  Frames(1);
  EXPECT_TRUE(Overlay());
  EXPECT_EQ(engine().timeScale(), 0.0f);
  Frames(70);
  ASSERT_TRUE(Click(rt::kAdSkipName));
  Frames(60);
  ui.showad();
  Frames(1);
  EXPECT_TRUE(Overlay());
}

TEST_F(AdMomentsTest, TheHudVideoPaysFiveHundredWhenWatchedAndTheBattleGoesOn) {
  const struct {
    const char* name;
    const char* leave;  // the overlay's control the player presses
    int paid;
  } cases[] = {{"watched", rt::kAdCloseName, 500}, {"skipped", rt::kAdSkipName, 0}};
  vd::StatsUIController& hud = *vd::StatsUIController::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int coins = GameStats::Get().coins;
    hud.WatchVideo();
    hud.PlayRewardVideo();
    Frames(1);
    EXPECT_EQ(engine().timeScale(), 0.0f);
    ASSERT_TRUE(Overlay());
    Frames(c.paid ? 150 : 70);
    ASSERT_TRUE(Click(c.leave));
    Frames(1);
    EXPECT_EQ(GameStats::Get().coins, coins + c.paid);
    EXPECT_EQ(game->prefs().GetInt("coins"), GameStats::Get().coins);
    EXPECT_EQ(engine().timeScale(), 1.0f);
    Frames(60);
  }
}

// The HUD's video button pressed when no video can be had: the battle must not stay frozen.
TEST(HudVideoButton, WithNoVideoReadyThePressLeavesTheBattleRunning) {
  vdtest::TempDir dir;
  {
    vd::GameOptions options;
    options.ads = false;  // no ad network fills
    auto game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(1);
    rt::Engine& engine = game->engine();
    for (int i = 0; i < 60; ++i)
      engine.Step(1.0 / 60);
    vd::StatsUIController& hud = *vd::StatsUIController::instance();
    hud.currentTime = 0;  // the offer comes now rather than a minute into the battle
    engine.Step(1.0 / 60);
    ASSERT_TRUE(hud.adButton->activeSelf());
    const int coins = GameStats::Get().coins;
    ASSERT_TRUE(vdtest::PressControl(engine, "WatchVideo"));
    for (int i = 0; i < 3; ++i)
      engine.Step(1.0 / 60);
    EXPECT_FALSE(hud.adButton->activeSelf());
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(UIManager::defaultManager()->ActiveScreenName(), "Play");
    EXPECT_EQ(engine.Find(rt::kAdOverlayName), nullptr);
    EXPECT_EQ(GameStats::Get().coins, coins);
  }
  vd::Tandril::UsePromoSettings(vd::Settings{});
}

// The run's ad manager, made by the first scene or by a battle started at once, pays what
// content/rewards.json says.
TEST(RunsAdManager, PaysTheContentsRewardsWhicheverSceneMadeIt) {
  for (const bool firstScene : {true, false}) {
    SCOPED_TRACE(firstScene ? "the first scene's" : "a battle's started at once");
    vdtest::TempDir dir;
    const auto content = dir.path() / "content";
    std::filesystem::copy(vd::DefaultContentDir(), content,
                          std::filesystem::copy_options::recursive);
    std::ofstream(content / "rewards.json", std::ios::trunc) << R"({
      "shop": {"video": {"coins": 1, "energy": 2, "restSeconds": 3},
               "instant": {"coins": 11, "energy": 22, "restSeconds": 3}},
      "watchedVideo": {"coins": 777, "energy": 5}})";
    vd::GameOptions options;
    options.contentDir = content;
    auto game = vdtest::StartGame(dir.path() / "data", options);
    ASSERT_TRUE(game);
    if (firstScene)
      game->OpenFirstScene();
    else
      game->StartLevel(1);
    game->engine().Step(1.0 / 60);
    vd::AdsManager* ads = vd::AdsManager::Instance();
    ASSERT_TRUE(ads);
    const int coins = GameStats::Get().coins, energy = GameStats::Get().energy;
    ads->HandleShowResult1(rt::ShowResult::Finished);
    ads->oncoinp();
    EXPECT_EQ(GameStats::Get().coins, coins + 777 + 11);
    EXPECT_EQ(GameStats::Get().energy, energy + 5 + 22);
    game.reset();
  }
  vd::Tandril::UsePromoSettings(vd::Settings{});
}

TEST_F(AdMomentsTest, TheBotClosesAVideoThatCoversTheBattle) {
  std::string error;
  auto bot = vd::MakeBot("basic", engine(), error);
  ASSERT_TRUE(bot);
  UIManager::defaultManager()->showad();
  for (int i = 0; i < 60 * 20 && Overlay(); ++i) {
    bot->BeforeFrame();
    engine().Step(1.0 / 60);
  }
  EXPECT_FALSE(Overlay());
}

// Leaving a level through the pause panel's Home is the full-screen house ad's moment: the
// prepared one shows if its picture has come (and a fresh one is prepared), otherwise the
// video network's default ad is asked for. A run without house ads shows nothing there.
TEST(HouseAdMoment, HomeFromThePausePanelShowsTheHouseAdWhenHouseAdsRun) {
  const struct {
    bool houseAds, picture;
    bool houseAdShown, videoShown;
  } cases[] = {
      {false, false, false, false},
      {true, true, true, false},
      {true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.houseAds) + " " + std::to_string(c.picture));
    vdtest::TempDir dir;
    vd::GameOptions options;
    options.ads = true;
    options.houseAds = c.houseAds;
    options.overrides = {"adLatencySeconds=0.5", "promoServer=http://127.0.0.1:9/"};
    // The shipped settings leave them off until a promotion server is set.
    if (c.houseAds) options.overrides.push_back("houseAds=true");
    auto game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    rt::Engine& engine = game->engine();
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(1);
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i)
        engine.Step(1.0 / 60);
    };
    frames(60);  // every ad has loaded
    vd::AdsManager* ads = vd::AdsManager::Instance();
    ASSERT_TRUE(ads);
    ASSERT_EQ(static_cast<bool>(ads->tandrilInterstitial), c.houseAds);
    if (c.picture) ads->tandrilInterstitial->loaded = true;
    const auto* prepared = ads->tandrilInterstitial.get();
    ASSERT_TRUE(vdtest::PressControl(engine, "ShowUI.5"));
    frames(1);
    ASSERT_TRUE(vdtest::PressControl(engine, "Pause/Home"));
    frames(1);
    EXPECT_EQ(vd::Tandril::TandrilInterstitialAd::visible(), c.houseAdShown);
    EXPECT_EQ(engine.Find(rt::kAdOverlayName) != nullptr, c.videoShown);
    if (c.houseAdShown) {
      EXPECT_NE(ads->tandrilInterstitial.get(), prepared) << "a fresh one is prepared";
    }
    game.reset();
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }
}

}  // namespace
