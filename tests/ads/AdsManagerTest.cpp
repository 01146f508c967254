// The ad manager: one for the run, thin operations over the two ad SDKs and the house ad, and
// the rewards it pays.
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "menus/LevelButton.h"
#include "platform/Log.h"
#include "promo/Builders.h"
#include "promo/TandrilInterstitialAd.h"
#include "screens/StatsUIController.h"

namespace {

using rt::ShowResult;
using vd::AdsManager;
using vd::GameStats;

class AdsManagerTest : public vdtest::AdsTest {
 protected:
  // Writes the live counters only, not the preferences, so a later ExpectStored shows that the
  // payment itself stored the new amounts.
  void SetCounters(int coins, int energy) {
    GameStats::Get().coins = coins;
    GameStats::Get().energy = energy;
  }
  // Live and stored amounts must agree. The -1 default makes a key that was not written fail
  // against any amount used here.
  void ExpectStored(int coins, int energy) {
    EXPECT_EQ(GameStats::Get().coins, coins);
    EXPECT_EQ(GameStats::Get().energy, energy);
    EXPECT_EQ(prefs.GetInt("coins", -1), coins);
    EXPECT_EQ(prefs.GetInt("energy", -1), energy);
  }
};

// The shipped instant reward is 100 of each, so 40 coins and 7 energy become 140 and 107 with or
// without a video to show.
TEST_F(AdsManagerTest, OncoinpPaysAtOnceWhetherOrNotAVideoShows) {
  for (const bool ready : {false, true}) {
    SCOPED_TRACE(ready ? "video ready" : "no video");
    MakeSdks(Quick(ready ? rt::AdOutcome::Natural : rt::AdOutcome::NoFill));
    AdsManager& m = StartedManager();
    ASSERT_EQ(video->IsReady("rewardedVideo"), ready);
    SetCounters(40, 7);
    m.oncoinp();
    // No frame has been stepped since the call, so the payment cannot have come from a video's
    // result.
    ExpectStored(140, 107);  // before any result
    Frames(1);
    EXPECT_EQ(Shown(rt::kAdOverlayName), ready);
    // The manager and both SDKs go before the next pass builds new ones. Clearing _instance
    // matters too: a manager that wakes while another is registered removes itself.
    m.gameObject().SetActive(false);
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    AdsManager::_instance = nullptr;
  }
}

// The handler is called directly, so no ad has to load. From 10 coins, only Finished leads to 510,
// and energy stays at 3 in every case.
TEST_F(AdsManagerTest, TheFiveHundredCoinVideoPaysOnlyWhenFinished) {
  MakeSdks();
  AdsManager& m = Manager();
  const struct {
    ShowResult result;
    int coins;
  } cases[] = {{ShowResult::Failed, 10}, {ShowResult::Skipped, 10}, {ShowResult::Finished, 510}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::ShowResultName(c.result));
    SetCounters(10, 3);
    // With the preferences emptied for each case, HasKey tells whether this very result stored
    // anything.
    prefs.DeleteAll();
    m.HandleShowResult1(c.result);
    EXPECT_EQ(GameStats::Get().coins, c.coins);
    EXPECT_EQ(GameStats::Get().energy, 3);
    if (c.result == ShowResult::Finished)
      ExpectStored(510, 3);
    else
      EXPECT_FALSE(prefs.HasKey("coins"));
  }
}

// Guards against subscribing again on each reload: one extra set of handlers per close would leave
// six of each after five closes, and one close would then start several loads.
TEST_F(AdsManagerTest, FiveClosesLeaveOneHandlerOfEachKindAndEachLoadsOneVideo) {
  MakeSdks();
  AdsManager& m = StartedManager();
  rt::RewardBasedVideoAd& v = sdk->RewardBasedVideo();
  rt::LogRecorder log;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(m.checkrewardedvidoe());
    // Counted before the show, so the difference checked below covers the whole cycle of showing,
    // closing and reloading.
    const int loads = v.loadCalls();
    m.ShowRewardBasedVideo();
    // The video lasts three seconds, so after 3.2 it has run out and Close, rather than Skip, is
    // the control to press.
    RunFor(3.2);
    ASSERT_TRUE(Click(rt::kAdCloseName));
    Frames(1);
    EXPECT_EQ(v.loadCalls(), loads + 1);
    // Loading takes half a second, so the next round's readiness check finds the replacement video
    // loaded.
    RunFor(1);
  }
  EXPECT_EQ(v.OnAdLoaded.handlerCount(), 1u);
  EXPECT_EQ(v.OnAdFailedToLoad.handlerCount(), 1u);
  EXPECT_EQ(v.OnAdOpening.handlerCount(), 1u);
  EXPECT_EQ(v.OnAdStarted.handlerCount(), 1u);
  EXPECT_EQ(v.OnAdRewarded.handlerCount(), 1u);
  EXPECT_EQ(v.OnAdClosed.handlerCount(), 1u);
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoClosed event received"));
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoRewarded event received for 1 reward"));
  EXPECT_EQ(prefs.GetString("GetReward"), "true");
}

// The recorder is made before the manager because the failure message is logged during start-up.
// The later show then makes exactly one new request and leaves GetReward unset, as nothing was
// watched.
TEST_F(AdsManagerTest, ARewardedVideoNotReadyIsAskedForAndSaysSo) {
  MakeSdks(Quick(rt::AdOutcome::LoadFailure));
  rt::LogRecorder log;
  AdsManager& m = StartedManager();
  EXPECT_TRUE(log.Contains(
      "HandleRewardBasedVideoFailedToLoad event received with message: Network error"));
  const int loads = sdk->RewardBasedVideo().loadCalls();
  m.ShowRewardBasedVideo();
  EXPECT_EQ(sdk->RewardBasedVideo().loadCalls(), loads + 1);
  EXPECT_TRUE(log.Contains("Reward based video ad is not ready yet."));
  EXPECT_FALSE(prefs.HasKey("GetReward"));
}

// The Next scene builds a manager of its own, so loading it checks two things: the first manager
// survives the scene change, and the newcomer gives way to it.
TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAndTheFirstStaysForTheRun) {
  MakeSdks();
  engine.AddScene("Next",
                  [](rt::Engine& e) { e.CreateObject("AdsManager").AddComponent<AdsManager>(); });
  AdsManager& first = Manager();
  EXPECT_EQ(AdsManager::Instance(), &first);
  auto& second = engine.CreateObject("AdsManager 2").AddComponent<AdsManager>();
  // A Ref reads as empty once its object is destroyed, which a plain reference could not show.
  const rt::Ref<rt::SceneObject> secondObject(second.gameObject());
  Frames(1);
  EXPECT_FALSE(secondObject);
  engine.LoadScene("Next");
  Frames(2);
  EXPECT_EQ(AdsManager::Instance(), &first);
  EXPECT_EQ(engine.FindObjectsOfType<AdsManager>(true).size(), 1u);
}

// The lookup has to search the scene, inactive objects included. Next is empty, so finding the
// same manager after the load means that the object itself was kept.
TEST_F(AdsManagerTest, InstanceFindsTheManagerInTheSceneAndKeepsIt) {
  engine.AddScene("Next", [](rt::Engine&) {});
  auto& o = engine.CreateObject("AdsManager");
  o.SetActive(false);  // not woken: nothing has registered it yet
  auto& m = o.AddComponent<AdsManager>();
  EXPECT_EQ(AdsManager::Instance(), &m);
  engine.LoadScene("Next");
  Frames(1);
  EXPECT_EQ(AdsManager::Instance(), &m);
}

// The flag records that a show was asked for, not that one happened: it is set although nothing
// filled, and stays set until HidePalloxInterstitial clears it.
TEST_F(AdsManagerTest, ShowInterstitailWithNothingLoadedStillAsksForANewOne) {
  MakeSdks(Quick(rt::AdOutcome::NoFill));
  AdsManager& m = StartedManager();
  const auto before = m.interstitial;
  const int loads = sdk->network().loadsRequested();
  m.ShowInterstitail();
  EXPECT_TRUE(m.showPalloxInsterstitial);
  EXPECT_NE(m.interstitial, before);
  EXPECT_EQ(sdk->network().loadsRequested(), loads + 1);
  m.HidePalloxInterstitial();
  EXPECT_FALSE(m.showPalloxInsterstitial);
}

// Showing hands the loaded ad to the screen and puts a new, still loading one in m.interstitial at
// once, so a second call straight away would find nothing ready.
TEST_F(AdsManagerTest, TheLevelInterstitialShowsOnlyWhenLoadedAndIsReplaced) {
  MakeSdks();
  AdsManager& m = StartedManager();
  ASSERT_TRUE(m.PalloxAvailable());
  const auto shown = m.interstitial;
  m.onloadinggame();
  Frames(1);
  EXPECT_TRUE(Shown(rt::kAdOverlayName));
  EXPECT_NE(m.interstitial, shown);
  EXPECT_FALSE(m.inad());  // the next one is loading
  // Long enough for both waits: Close appears after one second, and the replacement loads in half
  // a second.
  RunFor(1.1);
  ASSERT_TRUE(Click(rt::kAdCloseName));  // the dropped one still closes
  const auto waiting = m.interstitial;
  m.onloadinggame();  // now loaded again: shows
  EXPECT_NE(m.interstitial, waiting);
}

// Covers the path from a menu press to the manager: the button's OnClick alone must bring up the
// ad and start loading its replacement.
TEST_F(AdsManagerTest, ALevelButtonShowsTheLoadedInterstitialOnTheWayToItsBattle) {
  MakeSdks();
  AdsManager& m = StartedManager();
  ASSERT_TRUE(m.PalloxAvailable());
  auto& button = engine.CreateObject("OnClick.1").AddComponent<vd::LevelButton>();
  Frames(1);
  rt::LogRecorder log;  // no loader template in this scene: the load itself is refused
  button.OnClick();
  Frames(1);
  EXPECT_TRUE(Shown(rt::kAdOverlayName));
  EXPECT_FALSE(m.inad()) << "the next one is asked for";
}

TEST_F(AdsManagerTest, TheBannerSitsAtTheTopLeftOnlyWhenAskedAndStartsHidden) {
  MakeSdks();
  for (const bool left : {true, false}) {
    // Set before initPalloxBanner because the side is fixed when the banner is made. This manager
    // runs without adInitialize, which would set the flag to true.
    AdsManager::BannerAtLeft() = left;
    AdsManager& m = StartedManager();
    m.initPalloxBanner("banner");
    RunFor(1);
    ASSERT_TRUE(m.bannerView);
    EXPECT_EQ(m.bannerView->position(), left ? rt::AdPosition::TopLeft : rt::AdPosition::TopRight);
    EXPECT_FALSE(Shown(rt::kAdBannerName));
    m.showBanner();
    ASSERT_TRUE(Shown(rt::kAdBannerName));
    const rt::Rect r =
        engine.Find(rt::kAdBannerName)->GetComponent<rt::RectTransform>()->ScreenRect();
    // Both positions touch the top edge, so y is 0 either way; only the left one has x at 0.
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.x == 0, left);
    m.hideBanner();
    EXPECT_FALSE(Shown(rt::kAdBannerName));
    engine.Destroy(m.gameObject());
    Frames(1);
    AdsManager::_instance = nullptr;
  }
}

// The two ads exclude each other: a house ad with its picture shows and is replaced, while one
// without stays prepared and the video network shows instead.
TEST_F(AdsManagerTest, QuittingALevelShowsTheHouseAdWhenItHasItsPictureElseTheVideo) {
  MakeSdks();
  vd::Tandril::RegisterPromoTemplates(engine.resources());
  for (const bool housePicture : {true, false}) {
    SCOPED_TRACE(housePicture ? "house ad loaded" : "house ad without picture");
    AdsManager& m = StartedManager();
    m.tandrilInterstitial = vd::Tandril::TandrilInterstitialAd::Create();
    ASSERT_TRUE(m.tandrilInterstitial);
    // Set by hand in place of a picture's arrival, so the case does not depend on a download.
    m.tandrilInterstitial->loaded = housePicture;
    auto* before = m.tandrilInterstitial.get();
    m.onlevelquitnew();
    Frames(1);
    EXPECT_EQ(vd::Tandril::TandrilInterstitialAd::visible(), housePicture);
    EXPECT_EQ(m.tandrilInterstitial.get() != before, housePicture);  // a fresh one prepared
    EXPECT_EQ(video->network().showing(), !housePicture);
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    // This flag is static, so the first pass's true is cleared before the second pass expects
    // false.
    vd::Tandril::TandrilInterstitialAd::visible() = false;
    Frames(1);
    AdsManager::_instance = nullptr;
    MakeSdks();
  }
}

// With the Finished outcome the video reports its result without a press. Even a full watch leaves
// the coins at 5, unlike HandleShowResult1, which pays for the same result.
TEST_F(AdsManagerTest, TheSharedResultHandlerLogsWithoutPaying) {
  MakeSdks(Quick(rt::AdOutcome::Finished));
  AdsManager& m = StartedManager();
  rt::LogRecorder log;
  SetCounters(5, 5);
  m.showRewardedVidnet();
  Frames(2);
  EXPECT_TRUE(log.Contains("Watched full Video . Result was :: Finished"));
  EXPECT_EQ(GameStats::Get().coins, 5);
  RunFor(1);
  m.onlevelpausenew();
  EXPECT_TRUE(log.Contains("hi"));
}

TEST_F(AdsManagerTest, TheDialogsVideosShowTheRewardedPlacementWithoutReward) {
  MakeSdks(Quick(rt::AdOutcome::Finished));
  AdsManager& m = StartedManager();
  SetCounters(5, 5);
  for (auto step : {&AdsManager::onlevelFailnew, &AdsManager::onlevelcompletenew}) {
    ASSERT_TRUE(video->IsReady("rewardedVideo"));
    (m.*step)();
    // The placement stops being ready as soon as its video is taken, which shows that this step
    // used the rewarded one. The second that follows lets it load again for the next step.
    EXPECT_FALSE(video->IsReady("rewardedVideo"));
    RunFor(1);
  }
  EXPECT_EQ(GameStats::Get().coins, 5);
  EXPECT_EQ(GameStats::Get().energy, 5);
}

// MakeSdks is not called, so each operation must cope with a missing SDK. The instant reward
// depends on none: 1 coin becomes 101.
TEST_F(AdsManagerTest, WithoutAnySdkEveryOperationDoesNothing) {
  AdsManager& m = Manager();
  SetCounters(1, 1);
  m.initm();
  m.requestInterstitial();
  m.RequestRewardBasedVideo("");
  m.onloadinggame();
  m.ShowInterstitail();
  m.showVidnet();
  m.onlevelFailnew();
  m.ShowRewardBasedVideo();
  m.onlevelquitnew();
  m.initPalloxBanner("b");
  m.showBanner();
  EXPECT_FALSE(m.checkrewardedvidoe());
  EXPECT_FALSE(m.rewardvidnet());
  m.oncoinp();  // still pays
  EXPECT_EQ(GameStats::Get().coins, 101);
}

// The start-up of a run: the ad SDK started, the banner to the left, both interstitials' and
// the rewarded video's first loads, the video SDK out of test mode, and a display that never
// sleeps; a second start-up in the same run changes nothing.
TEST_F(AdsManagerTest, TheStartUpStartsEverySdkOnceAndKeepsTheDisplayAwake) {
  MakeSdks();
  // The settings start at values the start-up must change; otherwise the checks below could pass
  // without it doing anything.
  AdsManager::BannerAtLeft() = false;
  engine.sleepTimeout = 30;
  engine.SetTimeScale(0);
  auto& o = engine.CreateObject("AdsManager");
  AdsManager& m = o.AddComponent<AdsManager>();
  // Added after the manager. The checks that follow run before any frame, so the work is done
  // while the component is being added.
  o.AddComponent<vd::adInitialize>();
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_TRUE(AdsManager::BannerAtLeft());
  EXPECT_TRUE(sdk->initialized());
  EXPECT_TRUE(video->isInitialized());
  EXPECT_FALSE(video->testMode());
  EXPECT_EQ(engine.sleepTimeout, -1);
  RunFor(1);
  EXPECT_TRUE(m.inad()) << "the game moments' interstitial";
  EXPECT_TRUE(m.checkrewardedvidoe());

  // Put back to the old values, so a second start-up that did its work again would be noticed.
  AdsManager::BannerAtLeft() = false;
  engine.sleepTimeout = 30;
  engine.CreateObject("Again").AddComponent<vd::adInitialize>();
  EXPECT_FALSE(AdsManager::BannerAtLeft()) << "once a run";
  EXPECT_EQ(engine.sleepTimeout, 30);

  // A manager that starts without the start-up starts the video SDK itself on its first frame.
  engine.Destroy(o);
  Frames(1);
  AdsManager::_instance = nullptr;
  // The old video SDK is already initialised, so only a new one can show that the manager starts
  // it.
  video.reset();
  sdk.reset();
  MakeSdks();
  Manager();
  EXPECT_TRUE(video->isInitialized());
  EXPECT_FALSE(video->testMode());
}

// The start-up ad loads while another ad covers the screen: the SDK will not show it, so the
// start scene moves on rather than wait for a close that never comes.
TEST_F(AdsManagerTest, AStartUpAdTheSdkRefusesToShowStillLeavesTheStartScene) {
  engine.AddScene("Start", [](rt::Engine&) {});
  engine.AddScene("Second", [](rt::Engine&) {});
  engine.LoadScene(0);
  Frames(1);
  MakeSdks();
  AdsManager& m = StartedManager();
  m.onloadinggame();  // a game moment's interstitial is up
  Frames(1);
  ASSERT_TRUE(sdk->network().showing());
  // This load ends after half a second, while the first interstitial still covers the screen
  // because nobody presses its Close.
  m.RequestInterstitial1();
  RunFor(1);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(AdsManagerTest, IsloadmeLoadsTheSceneAfterTheStartScene) {
  engine.AddScene("Start", [](rt::Engine&) {});
  engine.AddScene("Second", [](rt::Engine&) {});
  engine.LoadScene(0);
  Frames(1);
  AdsManager& m = Manager();
  // The manager reads this flag as frames pass, loads the next scene and clears it. Reading m
  // afterwards works because the manager outlives the scene change.
  m.isloadme = true;
  Frames(2);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_FALSE(m.isloadme);
}

}  // namespace

namespace {

class AdsManagerSdkTest : public vdtest::AdsTest {};

// Rewardedvideo1 logs its line and calls the SDK whether or not a video is ready. Without one no
// reward follows, so coins stay at 0; a watched one brings 500.
TEST_F(AdsManagerSdkTest, UncheckedShowsLeaveTheRefusalToTheSdk) {
  const struct {
    const char* name;
    rt::AdOutcome outcome;
    int coins;
  } cases[] = {{"nothing ready", rt::AdOutcome::NoFill, 0},
               {"a video watched", rt::AdOutcome::Finished, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSdks(Quick(c.outcome));
    auto& m = engine.CreateObject("AdsManager").AddComponent<vd::AdsManager>();
    m.rewards = vdtest::ShippedRewards();
    // Called before the first frame, since a manager's first frame otherwise starts the video SDK
    // with test mode off. The check below shows that test mode stays on.
    m.InitVidnetadd("test-game");
    RunFor(1);
    EXPECT_TRUE(video->testMode());
    vd::GameStats::Get().coins = 0;
    rt::LogRecorder log;
    m.Rewardedvideo1();
    Frames(2);
    EXPECT_TRUE(log.Contains("hjk"));
    EXPECT_EQ(vd::GameStats::Get().coins, c.coins);
    m.showapalloxme();  // an interstitial not loaded is refused by the SDK
    Frames(1);
    EXPECT_FALSE(sdk->network().showing());
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    vd::AdsManager::_instance = nullptr;
  }
}

}  // namespace
