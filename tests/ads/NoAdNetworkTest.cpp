// A game with no ad network, as the window and the page have it: the stand-ins refuse every
// ad at once, nothing offers a video in any scene, and nothing waits for one; the same walk
// on the test network is the control that shows what the check would catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "app/Game.h"
#include "app/Report.h"
#include "battle/GameStats.h"
#include "frontend/SceneDrawer.h"
#include "menus/SceneLoader.h"
#include "promo/PromoSupport.h"
#include "screens/StatsUIController.h"
#include "screens/UIManager.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;
using vd::UIType;

// ---- The stand-ins without a network ----

class NoNetworkSdkTest : public vdtest::AdsTest {};

TEST_F(NoNetworkSdkTest, EveryLoadFailsAtOnceAndTakesNothingFromTheGenerator) {
  rt::AdNetworkOptions options = Quick();
  options.available = false;
  // Neither a latency nor a fill rate drawn from the generator matters without a network.
  options.latencySeconds = 30;
  options.defaultFillRate = 0.5;
  MakeSdks(options);
  EXPECT_TRUE(rt::NoAdNetwork());
  const rt::Random before = engine.random();

  auto interstitial = sdk->CreateInterstitial("unit");
  std::vector<std::string> heard;
  interstitial->OnAdFailedToLoad += [&heard](const std::string& m) { heard.push_back(m); };
  interstitial->LoadAd({});
  sdk->RewardBasedVideo().OnAdFailedToLoad +=
      [&heard](const std::string& m) { heard.push_back(m); };
  sdk->RewardBasedVideo().LoadAd({}, "rewarded");
  video->Initialize("game", false);
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{rt::kNoNetworkMessage, rt::kNoNetworkMessage}));
  RunFor(60);  // the video placements keep asking, and keep being refused
  EXPECT_FALSE(interstitial->IsLoaded());
  EXPECT_FALSE(sdk->RewardBasedVideo().IsLoaded());
  EXPECT_FALSE(video->IsReady());
  EXPECT_FALSE(video->IsReady("rewardedVideo"));
  rt::Random untouched = before;
  EXPECT_EQ(engine.random().Value(), untouched.Value()) << "a draw was taken";
  EXPECT_FALSE(Shown(rt::kAdOverlayName));
}

TEST_F(NoNetworkSdkTest, OnlyAStandInWithoutANetworkCountsAsNone) {
  EXPECT_FALSE(rt::NoAdNetwork()) << "no SDK at all: the flows stay as they are";
  MakeSdks();
  EXPECT_FALSE(rt::NoAdNetwork());
  sdk.reset();
  rt::AdNetworkOptions none = Quick();
  none.available = false;
  sdk = std::make_unique<rt::AdSdk>(engine, none);
  EXPECT_TRUE(rt::NoAdNetwork());
}

TEST(NoNetworkSettings, TheSettingChoosesTheNetwork) {
  const struct {
    const char* network;
    bool available;
  } cases[] = {{"none", false}, {"test", true}};
  for (const auto& c : cases) {
    vd::Settings s;
    s.adNetwork = c.network;
    EXPECT_EQ(vd::AdNetworkOptionsFrom(s).available, c.available) << c.network;
  }
}

// ---- A whole game ----

// Every text the frame draws.
std::vector<std::string> DrawnTexts(rt::Engine& engine) {
  fe::SceneDrawer drawer;
  fe::DrawList list;
  drawer.Build(engine, list);
  std::vector<std::string> texts;
  for (const fe::Command& c : list.commands)
    if (c.kind == fe::CommandKind::Text) texts.push_back(c.text);
  return texts;
}

bool SpeaksOfAds(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("video") != std::string::npos || text.find("advert") != std::string::npos;
}

class NoAdNetworkGameTest : public ::testing::Test {
 protected:
  ~NoAdNetworkGameTest() override { game.reset(); }

  // A player's game as shipped (no network), or the test network filling quickly.
  void Start(bool testNetwork) {
    game.reset();
    vd::GameOptions options;
    options.adNetworkFromSettings = true;
    options.ads = testNetwork;
    if (testNetwork) options.overrides = {"adLatencySeconds=0.5"};
    game = vdtest::StartGame(dir.path() / (testNetwork ? "test" : "none"), options);
    ASSERT_TRUE(game);
  }
  rt::Engine& engine() { return game->engine(); }
  // Frames until `done` holds, at most `limit`; how many it took (limit + 1: never). Every
  // frame's texts are looked at on the way.
  template <class Done>
  int FramesUntil(Done done, int limit) {
    for (int n = 0; n <= limit; ++n) {
      if (done()) return n;
      engine().Step(1.0 / 60);
      if (++frames_ % 6 == 0) Look();  // ten looks a second: every offer stays longer
    }
    return limit + 1;
  }
  void RunFor(double seconds) {
    FramesUntil([] { return false; }, static_cast<int>(seconds * 60));
  }
  void Look() {
    if (engine().Find(rt::kAdOverlayName)) adShown = true;
    for (const std::string& t : DrawnTexts(engine()))
      if (SpeaksOfAds(t)) offers.push_back(vd::SceneLoader::CurrentSceneName() + ": " + t);
  }
  bool Pressable(std::string_view name) {
    return engine().events().PressableControl(name) != nullptr;
  }
  bool Press(std::string_view name) {
    if (!vdtest::PressControl(engine(), name)) return false;
    FramesUntil([] { return false; }, 1);
    return true;
  }
  bool InScene(std::string_view scene) { return vd::SceneLoader::CurrentSceneName() == scene; }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
  std::vector<std::string> offers;  // texts drawn that offer a video or speak of ads
  bool adShown = false;

 private:
  int frames_ = 0;
};

TEST_F(NoAdNetworkGameTest, FromTheConsentToTheFirstBattleNothingWaitsAndNothingOffersAVideo) {
  Start(false);
  game->OpenFirstScene();
  // Every scene is looked at once it shows, besides the looks on the way.
  ASSERT_LE(FramesUntil([&] { return Pressable("ontoglevaluechange"); }, 10), 10);
  Look();
  Press("ontoglevaluechange");
  Press("onnextlevelnew");
  // The start-up ad is refused at once: the menu follows within frames.
  EXPECT_LE(FramesUntil([&] { return Pressable("Play"); }, 60), 5);
  Look();
  Press("Play");
  Look();  // the loading screen
  // The loading screen stays half a second (the content's), then the load's own frames.
  const int toSelection = FramesUntil([&] { return Pressable("OnClick.1"); }, 300);
  EXPECT_GE(toSelection, 28);
  EXPECT_LE(toSelection, 40);
  Look();
  Press("OnClick.1");
  const int toBattle = FramesUntil([&] { return InScene("PlayScene"); }, 300);
  EXPECT_LE(toBattle, 40);
  FramesUntil([] { return false; }, 2);
  Look();
  EXPECT_TRUE(engine().Find("Tutorial")) << "the first battle's tutorial is on";
  EXPECT_GT(engine().prefs().GetInt("Removeadsss"), 0);
  EXPECT_FALSE(adShown);
  EXPECT_EQ(offers, std::vector<std::string>{});
}

TEST_F(NoAdNetworkGameTest, InABattleNoControlOffersAVideoAndNoPanelWaits) {
  const struct {
    const char* name;
    bool testNetwork;
  } cases[] = {{"no network", false}, {"test network, the control", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.testNetwork);
    offers.clear();
    adShown = false;
    game->prefs().SetInt("tutorial", 4);
    game->prefs().SetInt("energy", 10);
    game->StartLevel(2);
    RunFor(1);

    // Short of energy: the Shop opens with what it has.
    ASSERT_TRUE(Press("ShowUI.3"));
    ASSERT_TRUE(Press("Upgrade"));
    ASSERT_EQ(vd::CurrentScreen(engine()), "Shop");
    EXPECT_EQ(Pressable("showvme"), c.testNetwork);
    ASSERT_TRUE(Pressable("showme"));
    if (!c.testNetwork) {
      // Paid at once: no video to wait for, and the clock stays stopped behind the Shop.
      Press("showme");
      EXPECT_EQ(GameStats::Get().energy, 110);
      EXPECT_EQ(engine().timeScale(), 0.0f);
    }
    EXPECT_TRUE(Press("Shop/Close"));

    // The HUD's timer comes to its offer of a video (every minute of the battle).
    vd::StatsUIController* hud = vd::StatsUIController::instance().get();
    ASSERT_NE(hud, nullptr);
    hud->currentTime = 0;
    RunFor(0.5);
    EXPECT_EQ(engine().Find("WatchVideo") != nullptr, c.testNetwork);
    EXPECT_EQ(Pressable("WatchVideo"), c.testNetwork);

    vd::UIManager* ui = vd::UIManager::defaultManager().get();
    ASSERT_NE(ui, nullptr);
    for (const UIType end : {UIType::Pause, UIType::Victory, UIType::Defeat}) {
      SCOPED_TRACE(vd::UITypeName(end));
      ui->ShowUI(end, true);
      RunFor(0.5);
      const char* way = end == UIType::Pause     ? "Resume"
                        : end == UIType::Victory ? "Next"
                                                 : "Defeat/Restart";
      // With no network the panel's way on takes a press at once; a video covers it otherwise.
      if (!c.testNetwork) {
        EXPECT_TRUE(Pressable(way));
      }
    }
    if (c.testNetwork) {
      EXPECT_TRUE(adShown) << "the control walk shows an ad somewhere";
      EXPECT_FALSE(offers.empty()) << "the control walk offers a video";
    } else {
      EXPECT_FALSE(adShown);
      EXPECT_EQ(offers, std::vector<std::string>{});
    }
  }
}

}  // namespace
