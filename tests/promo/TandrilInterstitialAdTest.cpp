// The full-screen display: made from its template, loads the creative for the screen's shape,
// shows, closes by key or control, installs.
#include <string>
#include <vector>

#include "promo/Builders.h"
#include "promo/PromoFixture.h"
#include "promo/TandrilInterstitialAd.h"

namespace {

using vd::Tandril::OvrinAds;
using vd::Tandril::TandrilInterstitialAd;

// Drives the full-screen ad through real frames and a local feed, from creation to removal.
// Prepared gives the provider a two-app feed and creates the display; tests then step frames until
// it has loaded, call Show, and end it by key or control. Several hold a reference that turns
// false once the display is destroyed, which is how closing is observed. What an install opens is
// read from the fixture's recording system.
class InterstitialTest : public vdtest::PromoTest {
 protected:
  // The feed is served before the provider starts, and index 0 pins the choice to com.a. Create
  // comes last with no frame after it, so a test can still act before the display's first frame.
  TandrilInterstitialAd& Prepared() {
    server.SetFeed(vdtest::FeedJson(server.base(), {{"com.a"}, {"com.b"}}));
    EXPECT_TRUE(LoadFeed());
    OvrinAds::ads->adIndex = 0;
    TandrilInterstitialAd* ad = TandrilInterstitialAd::Create();
    EXPECT_TRUE(ad);
    return *ad;
  }
  void Key(rt::Key key) {
    engine.Post({rt::InputEvent::Kind::KeyDown, {}, key});
    Frame();
    engine.Post({rt::InputEvent::Kind::KeyUp, {}, key});
    Frame();
  }
  void Click(const std::string& name) {
    ASSERT_TRUE(vdtest::PressControl(engine, name)) << "no visible control " << name;
    Frame();
  }
};

TEST_F(InterstitialTest, LoadsOffScreenThenShowsAndTheBackKeyClosesIt) {
  TandrilInterstitialAd& ad = Prepared();
  rt::Ref<TandrilInterstitialAd> alive(ad);
  EXPECT_FALSE(ad.canvas->enabled());
  ASSERT_TRUE(RunUntil([&] { return ad.IsLoaded(); }));
  // No screen size is set here, so the fixture's default has to count as wide.
  EXPECT_EQ(ad.currentAd->id, "com.a/landscape");
  ASSERT_TRUE(ad.image->texture);
  EXPECT_EQ(ad.image->texture->width, 1280);
  EXPECT_FALSE(ad.canvas->enabled());
  EXPECT_TRUE(engine.events().VisibleGraphics().empty());
  Key(rt::Key::Escape);  // not on screen: nothing
  ASSERT_TRUE(alive);

  ad.Show();
  EXPECT_TRUE(TandrilInterstitialAd::visible());
  // Loaded means ready to be shown: once on screen, it no longer counts.
  EXPECT_FALSE(ad.IsLoaded());
  EXPECT_TRUE(ad.canvas->enabled());
  Key(rt::Key::Escape);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(TandrilInterstitialAd::visible());
  EXPECT_TRUE(OvrinAds::ads->allDispalys.empty());
  EXPECT_TRUE(system.opened.empty());
}

TEST_F(InterstitialTest, InstallOpensTheStorePageAndCloses) {
  TandrilInterstitialAd& ad = Prepared();
  rt::Ref<TandrilInterstitialAd> alive(ad);
  ASSERT_TRUE(RunUntil([&] { return ad.IsLoaded(); }));
  ad.Show();
  Click("Install");
  // The address joins the store base, the details path and the app's identifier com.a, not the
  // creative's id com.a/landscape.
  EXPECT_EQ(system.opened,
            (std::vector<std::string>{"https://store.example/store/apps/details?id=com.a"}));
  EXPECT_FALSE(alive);
  EXPECT_FALSE(TandrilInterstitialAd::visible());
}

TEST_F(InterstitialTest, TheCloseControlClosesWithoutOpening) {
  TandrilInterstitialAd& ad = Prepared();
  rt::Ref<TandrilInterstitialAd> alive(ad);
  ad.Show();
  Click("Close");
  EXPECT_FALSE(alive);
  EXPECT_TRUE(system.opened.empty());
}

TEST_F(InterstitialTest, ShownBeforeItsPictureItIsEmptyAndInstallStillOnlyCloses) {
  // The 1000 ms delay is beyond the 400 ms transfer limit, so the picture times out. It covers
  // only /pictures/, so the feed still loads.
  Fault("delay:1000@/pictures/");
  TandrilInterstitialAd& ad = Prepared();
  rt::Ref<TandrilInterstitialAd> alive(ad);
  ad.Show();
  EXPECT_TRUE(ad.canvas->enabled());
  EXPECT_FALSE(ad.image->texture);
  EXPECT_FALSE(ad.IsLoaded());
  ad.currentAd = nullptr;  // as when the feed had nothing that fits
  ad.Install();
  Frame();
  EXPECT_FALSE(alive);
  EXPECT_TRUE(system.opened.empty());
}

TEST_F(InterstitialTest, ShortMediaAddressesAndMissingCreativesAreNoAd) {
  const struct Case {
    std::string name;
    std::optional<std::string> media;
    std::vector<std::string> types;
    bool attempted;
  } cases[] = {
      {"3 characters are attempted", "abc", {"landscape"}, true},
      {"2 characters are no ad", "ab", {"landscape"}, false},
      {"no media is no ad", std::nullopt, {"landscape"}, false},
      {"no creative for a wide screen", "abc", {"portrait", "button"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json feed =
        nlohmann::json::parse(vdtest::FeedJson(server.base(), {{"com.a", c.types}}));
    for (auto& ad : feed["apps"][0]["ads"])
      if (c.media)
        ad["media"] = *c.media;
      else
        ad.erase("media");
    server.SetFeed(feed.dump());
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    vd::Tandril::RegisterPromoTemplates(fresh.resources());
    OvrinAds::Init(settings.applicationIdentifier);
    TandrilInterstitialAd* ad = TandrilInterstitialAd::Create();
    // Only what this case's frames log may count, so earlier messages are dropped before the first
    // step.
    log.Clear();
    // Frame() would step the fixture's engine, so the fresh one is stepped and settled by hand.
    for (int i = 0; i < 30; ++i) {
      fresh.Step(1.0 / 60);
      Settle();
    }
    EXPECT_EQ(log.Contains("no ad"), !c.attempted);
    // Exactly one error in 30 frames: a failed address is not tried again each frame.
    EXPECT_EQ(LogCount("ERROR: GET abc"), c.attempted ? 1u : 0u);
    EXPECT_FALSE(ad->IsLoaded());
  }
}

TEST_F(InterstitialTest, TheShapeIsTheScreensWhenTheFeedIsThere) {
  engine.SetScreenSize(1080, 1920);
  TandrilInterstitialAd& ad = Prepared();  // told at its first frame, feed already here
  Frame();
  // Turning the screen after the choice was made must not change it.
  engine.SetScreenSize(1920, 1080);
  ASSERT_TRUE(RunUntil([&] { return ad.IsLoaded(); }));
  EXPECT_EQ(ad.currentAd->id, "com.a/portrait");
  EXPECT_EQ(ad.image->texture->height, 1280);
}

TEST_F(InterstitialTest, SurvivesSceneChangesFromItsFirstFrame) {
  engine.AddScene("A", [](rt::Engine&) {});
  TandrilInterstitialAd& ad = Prepared();
  rt::Ref<TandrilInterstitialAd> alive(ad);
  Frame();
  engine.LoadScene("A");
  Run(0.5);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(ad.IsLoaded());
}

TEST_F(InterstitialTest, WithoutItsTemplateThereIsNone) {
  rt::PrefStore store;
  rt::Engine bare(store);
  // Create takes no engine, and the fixture's own has the template; null shows that the newly
  // built one is used.
  EXPECT_EQ(TandrilInterstitialAd::Create(), nullptr);
  EXPECT_TRUE(log.Contains("no template \"interstitial\""));
}

}  // namespace
