// The ad stand-ins behave like networks: loads take time, events come on the main loop, a
// shown ad is an overlay whose controls a person presses, and forced outcomes reach every path.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ads/AdsFixture.h"

namespace {

using rt::AdOutcome;
using rt::ShowResult;

// Adds nothing of its own: the engine, `sdk`, `video` and the helpers come from AdsTest. MakeSdks
// has to run before `sdk` or `video` is used.
class AdSdkTest : public vdtest::AdsTest {};

TEST_F(AdSdkTest, ALoadAnswersAfterTheLatencyOnTheMainLoop) {
  MakeSdks();
  auto ad = sdk->CreateInterstitial("unit");
  int loaded = 0;
  ad->OnAdLoaded += [&] { ++loaded; };
  ad->LoadAd({});
  EXPECT_EQ(loaded, 0);  // never from inside the call
  // The default latency lies between these two checks: not loaded at 0.4 s, loaded at 0.6 s.
  RunFor(0.4);
  EXPECT_FALSE(ad->IsLoaded());
  RunFor(0.2);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(loaded, 1);
}

TEST_F(AdSdkTest, ForcedOutcomesReachEveryPath) {
  // An empty `loadError` means that the load succeeds. The first two outcomes strike at the load,
  // so the later show has nothing to play and fails; the last two load normally and decide how the
  // show ends.
  const struct {
    const char* name;
    AdOutcome outcome;
    std::optional<std::string> loadError;   // of an interstitial
    std::optional<ShowResult> videoResult;  // of a ready video shown and left alone
    bool rewarded;                          // the ad SDK's video paid its reward
  } cases[] = {
      {"no fill", AdOutcome::NoFill, "No fill", ShowResult::Failed, false},
      {"load failure", AdOutcome::LoadFailure, "Timeout", ShowResult::Failed, false},
      {"skipped", AdOutcome::Skipped, std::nullopt, ShowResult::Skipped, false},
      {"finished", AdOutcome::Finished, std::nullopt, ShowResult::Finished, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::AdNetworkOptions options = Quick(c.outcome);
    // Set for all the rows but expected just for the load failure: no fill keeps its own text, "No
    // fill".
    options.failMessage = "Timeout";
    MakeSdks(options);

    auto ad = sdk->CreateInterstitial("unit");
    // Stays empty unless the event fires, so one comparison checks both whether the load failed
    // and with which text.
    std::optional<std::string> error;
    ad->OnAdFailedToLoad += [&](const std::string& m) { error = m; };
    ad->LoadAd({});
    video->Initialize("game", false);
    rt::RewardBasedVideoAd& rewarded = sdk->RewardBasedVideo();
    bool paid = false;
    rewarded.OnAdRewarded += [&](const rt::AdReward&) { paid = true; };
    rewarded.LoadAd({}, "rewarded");
    // One run covers all three loads started above: the interstitial, the video network's own and
    // the rewarded video.
    RunFor(1);
    EXPECT_EQ(error, c.loadError);

    std::vector<ShowResult> results;
    video->Show("rewardedVideo", {[&](ShowResult r) { results.push_back(r); }});
    rewarded.Show();
    RunFor(0.5);  // forced shows end on their own; a failed load leaves nothing to show
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], *c.videoResult);
    EXPECT_EQ(paid, c.rewarded);
    EXPECT_FALSE(Shown(rt::kAdOverlayName));
    // The networks go while `error`, `paid` and `results`, which their handlers write to, are
    // still alive. The next row then builds new ones with its own outcome.
    video.reset();
    sdk.reset();
    Frames(1);
  }
}

TEST_F(AdSdkTest, AVideoIsSkippedOrWatchedByItsControls) {
  MakeSdks();
  video->Initialize("game", false);
  RunFor(1);
  ASSERT_TRUE(video->IsReady("rewardedVideo"));
  std::vector<ShowResult> results;
  // Both shows below append to the same list, so its final content also proves that neither show
  // reported twice.
  const rt::ShowOptions record{[&](ShowResult r) { results.push_back(r); }};

  video->Show("rewardedVideo", record);
  Frames(1);
  EXPECT_TRUE(Shown(rt::kAdOverlayName));
  EXPECT_FALSE(Shown(rt::kAdSkipName));  // not in the first second
  RunFor(1.1);
  ASSERT_TRUE(Click(rt::kAdSkipName));
  Frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
  EXPECT_FALSE(video->IsReady("rewardedVideo"));  // the next one is on its way

  // The network loads the next video by itself after a show; nothing here asks for it.
  RunFor(1);
  ASSERT_TRUE(video->IsReady("rewardedVideo"));
  video->Show("rewardedVideo", record);
  // Close is missing at 2 s and there at 3.1 s, so the video's end lies between the two; by then
  // Skip has gone.
  RunFor(2);
  EXPECT_FALSE(Click(rt::kAdCloseName));  // no Close before the end
  RunFor(1.1);
  EXPECT_FALSE(Shown(rt::kAdSkipName));
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(1);
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}));
  EXPECT_FALSE(Shown(rt::kAdOverlayName));
}

TEST_F(AdSdkTest, ShowsThatCannotPlayFailExactlyOnce) {
  MakeSdks();
  std::vector<ShowResult> results;
  const rt::ShowOptions record{[&](ShowResult r) { results.push_back(r); }};
  video->Show(record);  // not initialised: nothing is ready
  Frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
  video->Initialize("game", false);
  RunFor(1);
  // This show takes the screen and is left running, so it reports nothing yet. The second Failed
  // below belongs to the show after it, which is turned away without disturbing the first.
  video->Show(record);
  video->Show("rewardedVideo", record);  // one ad on the screen at a time
  Frames(1);
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed}));
  EXPECT_TRUE(Shown(rt::kAdOverlayName));
}

TEST_F(AdSdkTest, TheRewardComesOnlyWhenTheVideoPlayedToItsEnd) {
  MakeSdks();
  rt::RewardBasedVideoAd& v = sdk->RewardBasedVideo();
  // One list for all the events, so the comparisons check their order as well as their number.
  std::vector<std::string> events;
  v.OnAdOpening += [&] { events.push_back("opening"); };
  v.OnAdStarted += [&] { events.push_back("started"); };
  v.OnAdRewarded += [&](const rt::AdReward&) { events.push_back("rewarded"); };
  v.OnAdClosed += [&] { events.push_back("closed"); };
  v.LoadAd({}, "rewarded");
  RunFor(1);
  v.Show();
  // Long enough for Skip to appear, well short of the video's end.
  RunFor(1.1);
  ASSERT_TRUE(Click(rt::kAdSkipName));
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "started", "closed"}));

  // `v` is the same object for both rounds, so its handlers stay attached and must not be added
  // again; the ad itself has to be loaded anew after a show.
  events.clear();
  v.LoadAd({}, "rewarded");
  RunFor(1);
  v.Show();
  // Past the end of the video, so the reward is due; it has to come before the closing event.
  RunFor(3.1);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "started", "rewarded", "closed"}));
}

TEST_F(AdSdkTest, AnInterstitialClosesOnlyByItsCloseAfterTheCountdown) {
  MakeSdks();
  auto ad = sdk->CreateInterstitial("unit");
  int closed = 0;
  ad->OnAdClosed += [&] { ++closed; };
  ad->LoadAd({});
  RunFor(1);
  ad->Show();
  Frames(2);
  EXPECT_FALSE(Click(rt::kAdCloseName));
  // Close is absent two frames into the show and there a second later, so the countdown ends
  // within that second.
  RunFor(1);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ad->IsLoaded());  // an ad shows once
}

TEST_F(AdSdkTest, TheOverlayLiesOverEveryOtherCanvasAndSurvivesASceneChange) {
  MakeSdks();
  // A rival for the top place: a full-screen image on a canvas with the high sorting order 1000.
  engine.AddScene("A", [](rt::Engine& e) {
    auto& c = e.CreateObject("Loader");
    c.AddComponent<rt::Canvas>().sortingOrder = 1000;
    auto& full = e.CreateObject("Cover", &c);
    full.AddComponent<rt::RectTransform>().Stretch();
    full.AddComponent<rt::Image>();
  });
  engine.LoadScene("A");
  Frames(1);
  video->Initialize("game", false);
  RunFor(1);
  video->Show();
  Frames(1);
  // The reload replaces the first scene's objects and builds a new Cover while the ad is up, so
  // the overlay must neither go with the old scene nor end up under the new one.
  engine.LoadScene("A");
  Frames(1);
  // Cover is stretched over the same point, so getting the ad's shade back proves that the overlay
  // lies above it and takes the press.
  rt::SceneObject* hit = engine.events().Hit({960, 540});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name, "Ad/Shade");
}

TEST_F(AdSdkTest, PartialFillIsDrawnFromTheSeededGenerator) {
  // The same seed gives the same fills; whole rates take nothing from the generator.
  const auto fills = [this](double rate) {
    rt::AdNetworkOptions o = Quick();
    o.defaultFillRate = rate;
    // Seeded on each call, so that two calls with the same rate start from the same state.
    engine.random().Seed(5);
    rt::AdNetwork network(engine, o);
    // One character a load, in order: + for a fill (an empty error), - for a refusal. The frame
    // run below delivers the answers while this string and the network still exist.
    std::string got;
    for (int i = 0; i < 12; ++i)
      network.Load(
          "u", [&got](const std::string& e) { got += e.empty() ? '+' : '-'; }, 0);
    Frames(1);
    return got;
  };
  const std::string half = fills(0.5);
  EXPECT_EQ(half, fills(0.5));
  // Twelve loads at a rate of one half have to show both results; a rate treated as all or nothing
  // would fail one of these two checks.
  EXPECT_NE(half.find('+'), std::string::npos);
  EXPECT_NE(half.find('-'), std::string::npos);
  EXPECT_EQ(fills(0), std::string(12, '-'));
  // `next` is the first value after seed 5. fills(1) seeds with 5 again, so the generator gives
  // `next` once more just if the twelve loads drew nothing from it.
  engine.random().Seed(5);
  const float next = engine.random().Value();
  fills(1);
  EXPECT_EQ(engine.random().Value(), next);
}

}  // namespace
