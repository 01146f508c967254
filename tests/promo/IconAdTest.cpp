// The icon display: start, refresh, fade, taps, destroy, and failed downloads.
#include <string>
#include <vector>

#include "promo/Builders.h"
#include "promo/IconAd.h"
#include "promo/PromoFixture.h"

namespace {

using vd::Tandril::IconAd;
using vd::Tandril::IconAdLayout;
using vd::Tandril::OvrinAds;
using vdtest::FeedApp;

// Holds the list of apps, which a test may replace before calling Display, and helpers to build,
// describe and tap the icon.
class IconAdTest : public vdtest::PromoTest {
 protected:
  // A feed of apps a, b, c; the cursor is put at a.
  IconAd& Display(IconAdLayout layout = {}) {
    // The order matters: the feed's arrival draws a starting app, so the cursor is set back to 0
    // after loading, and before the display is built, because the display chooses its creative at
    // once when the feed is there.
    server.SetFeed(vdtest::FeedJson(server.base(), apps));
    EXPECT_TRUE(LoadFeed());
    OvrinAds::ads->adIndex = 0;
    IconAd& display = vd::Tandril::BuildIconAd(Panel(), layout);
    return display;
  }
  std::string Shown(const IconAd& d) const {
    // The identifier is set while the picture still loads, so visibility has to be asked first.
    if (!d.visible()) return "hidden";
    return d.identifier();
  }
  // Taps the middle of the display through the event system, as a person would.
  void Tap(const IconAd& d) {
    const rt::Rect r = d.gameObject().GetComponent<rt::RectTransform>()->ScreenRect();
    engine.Post({rt::InputEvent::Kind::PointerDown, r.center()});
    engine.Post({rt::InputEvent::Kind::PointerUp, r.center()});
    Frame();
  }

  std::vector<FeedApp> apps = {{"com.a"}, {"com.b"}, {"com.c"}};
};

TEST_F(IconAdTest, StaysHiddenUntilThePictureArrivesThenShowsItAndOpensTheStore) {
  IconAd& d = Display();
  EXPECT_EQ(d.identifier(), "com.a/button");  // chosen at once, loading
  EXPECT_EQ(Shown(d), "hidden");
  // The creative is already chosen here, but a tap on a hidden display must not open its store
  // page.
  Tap(d);
  EXPECT_TRUE(system.opened.empty());
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  EXPECT_TRUE(d.frame->enabled());
  EXPECT_TRUE(d.icon->enabled());
  ASSERT_TRUE(d.icon->texture);
  EXPECT_EQ(d.icon->texture->width, 192);
  ASSERT_TRUE(d.currentAd->sprite);
  const rt::Sprite& sprite = *d.currentAd->sprite;
  EXPECT_EQ(sprite.texture, d.icon->texture);
  EXPECT_EQ(sprite.pixelsPerUnit, 72);
  EXPECT_EQ(sprite.pivot, (rt::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(sprite.rect.width, 192);
  EXPECT_EQ(sprite.rect.height, 192);
  EXPECT_TRUE(log.Contains(server.base() + "/pictures/farm-button.png"));
  Tap(d);
  EXPECT_EQ(system.opened,
            (std::vector<std::string>{"https://store.example/store/apps/details?id=com.a"}));
}

TEST_F(IconAdTest, TheIconFadesInOnGameTime) {
  IconAd& d = Display();
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  // A half-grey, transparent start lets both the colour and the alpha be seen moving towards
  // opaque white.
  d.icon->color = {0.5f, 0.5f, 0.5f, 0};
  engine.SetTimeScale(0);
  Run(1);
  EXPECT_EQ(d.icon->color, (rt::Color{0.5f, 0.5f, 0.5f, 0}));
  engine.SetTimeScale(1);
  Frame();
  const float t = 1.0f / 60;
  // One frame covers 1/60 of the way to white: red goes from 0.5 to about 0.5083 and alpha from 0
  // to about 0.0167.
  EXPECT_NEAR(d.icon->color.r, 0.5f + 0.5f * t, 1e-5);
  EXPECT_NEAR(d.icon->color.a, t, 1e-5);
  // If each frame closes 1/60 of the gap that is left, 600 more frames leave about 0.00004 of it,
  // well inside the tolerance.
  Run(10);
  EXPECT_NEAR(d.icon->color.a, 1, 1e-3);
}

TEST_F(IconAdTest, WithoutAutoRefreshTheFirstCreativeStays) {
  IconAd& d = Display();
  Run(95);
  EXPECT_EQ(Shown(d), "com.a/button");
  EXPECT_EQ(Count("/pictures/"), 1u);
  // The timer runs even without auto refresh, so it is the refresh itself that has to decline, not
  // the scheduling.
  EXPECT_TRUE(d.IsInvoking("RefreshAd"));
}

TEST_F(IconAdTest, RefreshesEveryRefreshRateSecondsOfGameTime) {
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 30});
  // Stops just short of the 30 s tick; the next 0.2 s cross it and leave a few frames for com.b's
  // picture to load.
  Run(29.9);
  EXPECT_EQ(Shown(d), "com.a/button");
  Run(0.2);
  EXPECT_EQ(Shown(d), "com.b/button");
  engine.SetTimeScale(0);
  // Longer than a whole period, but at time scale 0 the timer stands still. The 30 s after it
  // bring game time to about 60.1 s, just past the second tick.
  Run(40);
  EXPECT_EQ(Shown(d), "com.b/button");
  engine.SetTimeScale(1);
  Run(30);
  EXPECT_EQ(Shown(d), "com.c/button");
  EXPECT_EQ(Count("/pictures/"), 3u);
}

TEST_F(IconAdTest, AnInactiveDisplayIgnoresItsTimer) {
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 10});
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  d.gameObject().SetActive(false);
  // The ticks at 10 s and 20 s both fall while the object is inactive, and neither may fetch a
  // picture.
  Run(25);
  d.gameObject().SetActive(true);
  EXPECT_EQ(Count("/pictures/"), 1u);
  EXPECT_EQ(Shown(d), "com.a/button");
}

TEST_F(IconAdTest, ARefreshWithoutACreativeKeepsTheOldOneAndTheNextTriesTheFollowingApp) {
  apps = {{"com.a"}, {"com.b", {"landscape"}}, {"com.c"}};
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 10});
  Run(10.1);  // com.b has no button creative
  EXPECT_EQ(Shown(d), "com.a/button");
  EXPECT_FALSE(d.isLoading);
  // The cursor has moved past com.b although it gave nothing, so the tick at 20 s starts at com.c.
  Run(10);
  EXPECT_EQ(Shown(d), "com.c/button");
}

TEST_F(IconAdTest, EnabledAgainAfterTheFeedItIsToldAgainButStartsOnce) {
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 10});
  Frame();
  d.gameObject().SetActive(false);
  d.gameObject().SetActive(true);
  // Enabling registers the display again, and the provider must still list it once.
  EXPECT_EQ(OvrinAds::ads->allDispalys.size(), 1u);
  Run(5);
  EXPECT_EQ(Count("/pictures/"), 1u);
  Run(5.2);
  EXPECT_EQ(Count("/pictures/"), 2u);  // one timer, not two
}

TEST_F(IconAdTest, DestroyHidesAndMovesOnOnlyWithAutoRefresh) {
  for (const bool autoRefresh : {false, true}) {
    SCOPED_TRACE(autoRefresh);
    server.SetFeed(vdtest::FeedJson(server.base(), apps));
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    fresh.SetSystem(&system);
    auto& canvas = fresh.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    canvas.AddComponent<rt::RectTransform>();
    // Init does nothing while a provider exists, so this relies on the previous pass's provider
    // having gone with its engine.
    OvrinAds::Init(settings.applicationIdentifier);
    auto step = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        fresh.Step(1.0 / 60);
        Settle();
      }
    };
    step(3);
    OvrinAds::ads->adIndex = 0;
    IconAd& d = vd::Tandril::BuildIconAd(canvas, {.autoRefresh = autoRefresh});
    step(3);
    ASSERT_EQ(Shown(d), "com.a/button");
    d.destroy();
    EXPECT_EQ(Shown(d), "hidden");
    EXPECT_FALSE(d.currentAd);
    step(3);
    // With auto refresh the next app follows within three frames of destroy, without waiting for a
    // timer tick; without it the display stays empty.
    EXPECT_EQ(Shown(d), autoRefresh ? "com.b/button" : "hidden");
  }
}

TEST_F(IconAdTest, AFailedRefreshKeepsTheLastGoodCreativeShownAndRetries) {
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 10});
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  const auto picture = d.icon->texture;
  // Set after com.a's picture has arrived, so the failures hit com.b's picture alone.
  Fault("status:503@/pictures/");
  Run(17);
  EXPECT_EQ(Shown(d), "com.a/button");
  EXPECT_EQ(d.icon->texture, picture);
  Tap(d);
  EXPECT_EQ(system.opened,
            (std::vector<std::string>{"https://store.example/store/apps/details?id=com.a"}));
  // com.b's picture at 10 s, and its retry 3 s later; the next comes 6 s after that.
  EXPECT_EQ(Count("/pictures/"), 3u);
  server.ClearFaults();
  // Reaches at least 19.5 s, past the third try at 10 + 3 + 6 = 19 s, which now gets its picture.
  Run(2.5);
  EXPECT_EQ(Shown(d), "com.b/button");
}

// Every kind of failed picture: the display stays hidden and opens nothing; a failure that may
// pass is tried again after 3 s (and then 6 s later), one that would repeat is not.
TEST_F(IconAdTest, FailedPicturesLeaveItHiddenAndOnlyPassingFailuresRetry) {
  const struct Case {
    std::string name, fault, media;
    // Seven seconds lie between the retry at 3 s and the one due at 9 s, so a failure that may
    // pass counts 2.
    size_t tries;  // in 7 s
  } cases[] = {
      {"server error", "status:500", "", 2},
      {"cut off", "truncate", "", 2},
      {"broken picture", "broken-picture", "", 1},
      {"missing picture", "status:404", "", 1},
      {"redirect to a file", "redirect:file:///etc/passwd", "", 1},
      {"too wide", "", "/pictures/wide.png", 1},
      {"not a picture format", "", "/pictures/picture.bmp", 1},
      {"a space in the address", "", "/pictures/farm button.png", 1},
      {"not a web address", "", "file:///etc/passwd", 1},
  };
  server.SetPicture("wide.png", vdtest::PngBytes(4097, 1));
  server.SetPicture("picture.bmp", vdtest::BmpBytes(4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    if (!c.fault.empty()) Fault(c.fault + "@/pictures/");
    // Paths are completed with the local server's address; anything else, such as the file
    // address, goes into the feed as it stands.
    const std::string media = c.media.starts_with("/") ? server.base() + c.media : c.media;
    nlohmann::json feed = nlohmann::json::parse(vdtest::FeedJson(server.base(), {{"com.a"}}));
    // Relies on the button creative being the first in the generated list, as that is the one an
    // icon display asks for.
    if (!c.media.empty()) feed["apps"][0]["ads"][0]["media"] = media;
    server.SetFeed(feed.dump());
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    fresh.SetSystem(&system);
    auto& canvas = fresh.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    canvas.AddComponent<rt::RectTransform>();
    OvrinAds::Init(settings.applicationIdentifier);
    IconAd& d = vd::Tandril::BuildIconAd(canvas);
    log.Clear();
    for (int i = 0; i < 7 * 60; ++i) {
      fresh.Step(1.0 / 60);
      Settle();
    }
    EXPECT_FALSE(d.visible());
    EXPECT_FALSE(d.icon->texture);
    // Tries are counted from the log and not from the server's requests, because a file address
    // fails without reaching the server.
    EXPECT_EQ(LogCount("ERROR: GET "), c.tries);
    EXPECT_TRUE(system.opened.empty());
  }
}

TEST_F(IconAdTest, StoreLinksEncodeTheIdentifierFromTheFeed) {
  // Left raw, the & would start a second id parameter and the # would cut the rest off as a
  // fragment.
  apps = {{"com.x y\"z&id=evil#top"}};
  IconAd& d = Display();
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  Tap(d);
  EXPECT_EQ(system.opened,
            (std::vector<std::string>{
                "https://store.example/store/apps/details?id=com.x%20y%22z%26id%3Devil%23top"}));
}

// An app without an identifier has no store page: "...details?id=" alone is not opened.
TEST_F(IconAdTest, AnAppWithoutAnIdentifierOpensNothing) {
  for (const char* identifier : {"", "absent"}) {
    SCOPED_TRACE(identifier);
    // An existing provider keeps the response it has, so without this the second pass would still
    // see the first feed.
    OvrinAds::ads = nullptr;  // a provider of its own for each feed
    system.opened.clear();
    nlohmann::json feed = nlohmann::json::parse(vdtest::FeedJson(server.base(), {{"com.a"}}));
    // Covers both a missing key and an empty value, which must end the same way.
    if (std::string(identifier) == "absent")
      feed["apps"][0].erase("identifier");
    else
      feed["apps"][0]["identifier"] = identifier;
    server.SetFeed(feed.dump());
    ASSERT_TRUE(LoadFeed());
    IconAd& d = vd::Tandril::BuildIconAd(Panel());
    ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
    log.Clear();
    Tap(d);
    EXPECT_TRUE(system.opened.empty());
    EXPECT_TRUE(
        log.Contains("IconAd: the app has no identifier in the feed; no store page opened"));
  }
}

TEST_F(IconAdTest, DeactivatedDuringARefreshItRefreshesAgainLater) {
  IconAd& d = Display({.autoRefresh = true, .RefreshRate = 10});
  ASSERT_TRUE(RunUntil([&] { return d.visible(); }));
  Fault("status:500@/pictures/");
  Run(10.1);
  EXPECT_TRUE(d.isLoading);  // com.b's picture failed; waiting to retry
  d.gameObject().SetActive(false);
  d.gameObject().SetActive(true);
  server.ClearFaults();
  Run(10);
  // The cursor passed com.b when the 10 s refresh chose it, so the tick at 20 s takes com.c. Were
  // the display still held as loading from the failed try, com.a would have stayed.
  EXPECT_EQ(Shown(d), "com.c/button");
}

}  // namespace
