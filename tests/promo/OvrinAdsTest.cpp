// The promotion feed: the request, the mapping, the shared cursor, registration of displays,
// retries, and what every kind of bad answer leaves behind.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/JsonRecord.h"
#include "promo/IconAd.h"
#include "promo/OvrinAds.h"
#include "promo/PromoFixture.h"
#include "promo/TandrilInterstitialAd.h"

namespace {

using vd::Tandril::Ad;
using vd::Tandril::OvrinAds;
using vd::Tandril::OvrinResponse;
using vdtest::CountingDisplay;
using vdtest::FeedApp;
using vdtest::FeedJson;

// Shorthands for a feed whose addresses point at the local server and for the current provider,
// which must exist before Provider is called.
class PromoFeedTest : public vdtest::PromoTest {
 protected:
  std::string Feed(const std::vector<FeedApp>& apps) { return FeedJson(server.base(), apps); }
  OvrinAds& Provider() { return *OvrinAds::ads; }
};

// Keeps two outcomes apart: no creative chosen gives "none", while a chosen one whose feed entry
// lacks an id gives "(no id)".
std::string IdOf(const std::shared_ptr<Ad>& ad) {
  return ad ? ad->id.value_or("(no id)") : "none";
}

TEST_F(PromoFeedTest, AsksOnceWithTheExactAddressAndInitTwiceChangesNothing) {
  ASSERT_TRUE(LoadFeed());
  // A second Init with another identifier must neither send a request nor replace the first
  // identifier; the five seconds leave time for a stray request to show up.
  OvrinAds::Init("other.identifier");
  Run(5);
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{
                "/get_ads.php?platform=Android&identifier=com.varandel.lanedefence"}));
  EXPECT_EQ(Provider().identifier, "com.varandel.lanedefence");
  EXPECT_EQ(Provider().gameObject().name, "OvrinAdsProvider");
  EXPECT_EQ(engine.FindObjectsOfType<OvrinAds>().size(), 1u);
  EXPECT_TRUE(log.Contains(server.base() + "/get_ads.php?platform=Android&identifier="));
  ASSERT_TRUE(Provider().response->apps);
  EXPECT_EQ(Provider().response->apps->size(), 3u);
}

TEST_F(PromoFeedTest, ProviderSurvivesSceneChanges) {
  engine.AddScene("A", [](rt::Engine&) {});
  // The scene's builder is empty, so nothing in it could make a new provider: the one found
  // afterwards is the one from before the change.
  engine.AddScene("B", [](rt::Engine&) {});
  ASSERT_TRUE(LoadFeed());
  engine.LoadScene("B");
  Run(0.1);
  EXPECT_TRUE(OvrinAds::ads);
}

TEST_F(PromoFeedTest, MapsByExactNameAndTakesWrongKindsAsAbsent) {
  // Mixes wrong kinds at each level. The null message, the differently cased "Message" and the
  // unknown "extra" are passed over without a note, so none of them appears in the problems below.
  const std::string text = R"({
    "status": 1, "Message": "case differs", "message": null, "extra": {"x": 1},
    "apps": [
      {"identifier": "com.a", "id": ["x"], "app_name": "A", "ads": {"id": "not an array"}},
      7,
      {"identifier": "com.b", "ads": [{"id": "b1", "type": "button", "media": 5}, "x",
                                     {"type": "portrait", "id": "b2"}]}
    ]})";
  std::vector<std::string> problems;
  const std::optional<OvrinResponse> r = OvrinResponse::FromJson(text, problems);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->status);
  EXPECT_FALSE(r->message);
  ASSERT_TRUE(r->apps);
  // Three elements came in and the 7 was dropped, so com.b sits at index 1 here.
  ASSERT_EQ(r->apps->size(), 2u);
  const auto& a = (*r->apps)[0];
  EXPECT_EQ(a.identifier, "com.a");
  EXPECT_FALSE(a.id);
  EXPECT_EQ(a.app_name, "A");
  EXPECT_TRUE(a.ads.empty());
  const auto& b = (*r->apps)[1];
  ASSERT_EQ(b.ads.size(), 2u);
  EXPECT_EQ(b.ads[0].id, "b1");
  EXPECT_FALSE(b.ads[0].media);
  EXPECT_EQ(b.ads[1].id, "b2");
  EXPECT_EQ(b.ads[1].type, "portrait");
  // Notes use positions in the answer, not in the result: com.b is apps[2] here although it was
  // read above as element 1. That lets a note be matched to the feed's text.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "status is a number, not a string; taken as absent",
                          "apps[0].id is an array, not a string; taken as absent",
                          "apps[0].ads is an object, not an array; taken as absent",
                          "apps[1] is a number, not an object; left out",
                          "apps[2].ads[0].media is a number, not a string; taken as absent",
                          "apps[2].ads[1] is a string, not an object; left out",
                      }));

  // The strings with a NUL pass their length explicitly, since the constructor would otherwise
  // stop at the NUL: {"apps": []} has 12 characters, so 13 takes in the NUL and 20 the word after
  // it as well. The long run of brackets checks that deep nesting ends in a refusal like any
  // other.
  const std::string bad[] = {
      "", "[]", "\"apps\"", "{\"apps\": [", "null", "{} {}", std::string(100000, '['),
      // An answer is its whole length: a valid one and a NUL are not that answer.
      std::string("{\"apps\": []}\0", 13), std::string("{\"apps\": []}\0garbage", 20),
      std::string("\0{\"apps\": []}", 13), std::string("123\0", 4)};
  for (const std::string& answer : bad) {
    problems.clear();
    EXPECT_FALSE(OvrinResponse::FromJson(answer, problems)) << rt::LogSafe(answer, 20);
    EXPECT_EQ(problems.size(), 1u);
    // The expected offset is worked out from the answer itself, for example 12 of 13 for the NUL
    // right after a valid object and 0 of 13 for the one in front.
    if (const size_t nul = answer.find('\0'); nul != std::string::npos) {
      EXPECT_EQ(problems.front(), "the answer is not JSON: it holds a NUL byte at offset " +
                                      std::to_string(nul) + " of " + std::to_string(answer.size()));
    }
  }

  // A feed of many wrong elements: the first notes and a count, not one note each.
  problems.clear();
  std::string many = "{\"apps\": [";
  for (int i = 0; i < 5000; ++i)
    many += i ? ",1" : "1";
  ASSERT_TRUE(OvrinResponse::FromJson(many + "]}", problems));
  // Of 5000 wrong elements the first 10 are noted one by one and the last line counts the other
  // 4990, so the list stays at 11 entries however long the feed is.
  ASSERT_EQ(problems.size(), rt::JsonFields::kMaxNotes + 1);
  EXPECT_EQ(problems.front(), "apps[0] is a number, not an object; left out");
  EXPECT_EQ(problems.back(), "and 4990 more problems");
}

// Each case: a feed, which apps are installed, the screen, and a run of choices from cursor 0,
// written "icon:<expected id>" or "full:<expected id>".
TEST_F(PromoFeedTest, ChoosesInTurnSkippingInstalledAppsAndFittingTheScreen) {
  const rt::Vec2 wide{1920, 1080}, square{1080, 1080}, tall{1080, 1920};
  const struct Case {
    std::string name;
    std::vector<FeedApp> apps;
    std::vector<std::string> installed;
    rt::Vec2 screen;
    std::vector<std::string> choices;
    // One check is made for each app a choice examines. With com.a and com.b installed out of
    // three, a choice asks about all three, takes com.c and wraps to com.a, so two choices make 6
    // checks.
    int queries;  // installed checks the whole run makes
  } cases[] = {
      {"one app: every choice examines it",
       {{"com.a"}},
       {},
       wide,
       {"icon:com.a/button", "icon:com.a/button", "full:com.a/landscape"},
       3},
      {"two apps alternate",
       {{"com.a"}, {"com.b"}},
       {},
       wide,
       {"icon:com.a/button", "icon:com.b/button", "icon:com.a/button"},
       3},
      {"icons and full-screen share the cursor",
       {{"com.a"}, {"com.b"}},
       {},
       wide,
       {"icon:com.a/button", "full:com.b/landscape", "icon:com.a/button"},
       3},
      {"installed apps are skipped",
       {{"com.a"}, {"com.b"}, {"com.c"}},
       {"com.a", "com.b"},
       wide,
       {"icon:com.c/button", "icon:com.c/button"},
       6},
      {"all installed: none after examining each once",
       {{"com.a"}, {"com.b"}},
       {"com.a", "com.b"},
       wide,
       {"icon:none", "full:none"},
       4},
      {"no button creative: none, and the next call starts after it",
       {{"com.a", {"landscape"}}, {"com.b"}},
       {},
       wide,
       {"icon:none", "icon:com.b/button"},
       2},
      {"a square screen asks for portrait", {{"com.a"}}, {}, square, {"full:com.a/portrait"}, 1},
      {"a wide screen asks for landscape", {{"com.a"}}, {}, wide, {"full:com.a/landscape"}, 1},
      {"a tall screen asks for portrait", {{"com.a"}}, {}, tall, {"full:com.a/portrait"}, 1},
      {"types match exactly",
       {{"com.a", {"Button", "landscape "}}},
       {},
       wide,
       {"icon:none", "full:none"},
       2},
      {"an empty feed gives none", {}, {}, wide, {"icon:none", "full:none"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    fresh.SetSystem(&system);
    fresh.SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    system.installed = c.installed;
    system.installedQueries = 0;
    server.SetFeed(Feed(c.apps));
    // Init has to come after the feed, the installed list and the query count are set, so that the
    // run starts from this case's values.
    OvrinAds::Init("com.varandel.lanedefence");
    for (int i = 0; i < 60 && !OvrinAds::ads->response; ++i) {
      fresh.Step(1.0 / 60);
      Settle();
    }
    ASSERT_TRUE(OvrinAds::ads->response);
    // The arriving feed sets a drawn starting point, so the cursor can be put at 0 only once the
    // response is there.
    OvrinAds::ads->adIndex = 0;
    for (const std::string& choice : c.choices) {
      const bool icon = choice.starts_with("icon:");
      const auto ad = icon ? OvrinAds::GetIconAd() : OvrinAds::GetInterstitialAd();
      // Both prefixes, "icon:" and "full:", are five characters long, so the rest is the expected
      // id.
      EXPECT_EQ(IdOf(ad), choice.substr(5));
      if (ad) {
        ASSERT_TRUE(ad->app);
        // Generated ids have the form "com.a/button", so the part before the slash must name the
        // app the creative points back to.
        EXPECT_EQ(ad->app->identifier, ad->id->substr(0, ad->id->find('/')));
      }
      // The cursor has to be a valid index after each choice, even one that found nothing, because
      // the next choice starts from it. With no apps it stays at 0.
      const int count = static_cast<int>(c.apps.size());
      EXPECT_TRUE(count == 0 ? OvrinAds::ads->adIndex == 0
                             : OvrinAds::ads->adIndex >= 0 && OvrinAds::ads->adIndex < count);
    }
    EXPECT_EQ(system.installedQueries, c.queries);
  }
}

TEST_F(PromoFeedTest, InstalledAppsAreLoggedAndAskedAfreshEachTime) {
  server.SetFeed(Feed({{"com.a"}, {"com.b"}}));
  system.installed = {"com.a"};
  ASSERT_TRUE(LoadFeed());
  Provider().adIndex = 0;
  EXPECT_EQ(IdOf(OvrinAds::GetIconAd()), "com.b/button");
  EXPECT_TRUE(log.Contains("bawu: com.a"));
  // The first choice skipped com.a, took com.b and wrapped the cursor to 0. With the list now
  // empty com.a must be offered, which would fail if the earlier answer had been remembered.
  system.installed.clear();
  EXPECT_EQ(IdOf(OvrinAds::GetIconAd()), "com.a/button");
}

// The start is drawn from the house ads' own generator, seeded from the run's seed: the same
// seed starts at the same app, and the game's own sequence is the one a run without house ads
// has, whenever the feed arrives.
TEST_F(PromoFeedTest, TwoAppsStartAtEitherChosenByTheSeededGenerator) {
  server.SetFeed(Feed({{"com.a"}, {"com.b"}}));
  std::set<int> starts;
  // With two apps and an even draw, the chance that 16 seeds all start at the same one is 2 in
  // 65536. The seeds are fixed, so the outcome does not vary between test runs.
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    std::optional<int> first;
    // The second run with the same seed is compared with the start kept in first.
    for (int run = 0; run < 2; ++run) {
      rt::PrefStore store;
      rt::Engine fresh(store, {.seed = seed});
      web.Attach(fresh);
      const float gameDraw = fresh.random().Value();  // the game draws before and after
      OvrinAds::Init("com.varandel.lanedefence");
      for (int i = 0; i < 60 && !OvrinAds::ads->response; ++i) {
        fresh.Step(1.0 / 60);
        Settle();
      }
      ASSERT_TRUE(OvrinAds::ads->response);
      starts.insert(OvrinAds::ads->adIndex);
      if (first) {
        EXPECT_EQ(OvrinAds::ads->adIndex, *first) << "same seed, same start";
      }
      first = OvrinAds::ads->adIndex;
      // Replays the game's sequence without house ads. Its first value must match the draw made
      // before Init, and its second the draw made after the feed arrived; had the feed taken a
      // number from the game's generator, the second pair would differ.
      rt::Random alone(seed);
      EXPECT_EQ(alone.Value(), gameDraw);
      EXPECT_EQ(fresh.random().Value(), alone.Value()) << "the feed took none of the game's draws";
    }
  }
  EXPECT_EQ(starts, (std::set<int>{0, 1}));
}

TEST_F(PromoFeedTest, DisplaysAreToldWhenTheFeedArrivesOrAtOnceWhenItIsThere) {
  auto& early = engine.CreateObject("early").AddComponent<CountingDisplay>();
  OvrinAds::RegisterDisplay(early);  // before Init: not registered at all
  OvrinAds::Init(settings.applicationIdentifier);
  auto& waiting = engine.CreateObject("waiting").AddComponent<CountingDisplay>();
  OvrinAds::RegisterDisplay(waiting);
  EXPECT_EQ(waiting.told, 0);
  ASSERT_TRUE(RunUntil([&] { return waiting.told > 0; }));
  EXPECT_EQ(early.told, 0);
  EXPECT_EQ(waiting.told, 1);

  auto& late = engine.CreateObject("late").AddComponent<CountingDisplay>();
  OvrinAds::RegisterDisplay(late);
  // The display is told inside the RegisterDisplay call itself, before another frame runs.
  EXPECT_EQ(late.told, 1);
  OvrinAds::UnRegisterDisplay(late);
  OvrinAds::RegisterDisplay(late);
  // Leaving and registering again counts as a new arrival, so it is told a second time.
  EXPECT_EQ(late.told, 2);
  // Counts waiting and late; early came before there was a provider to hold it.
  EXPECT_EQ(Provider().allDispalys.size(), 2u);
  // More frames after the feed must not tell a waiting display again.
  Run(1);
  EXPECT_EQ(waiting.told, 1);
}

TEST_F(PromoFeedTest, AnEmptyAppsArrayTellsWaitingDisplaysOnlyAndEveryChoiceIsNone) {
  server.SetFeed(R"({"status": "0", "apps": []})");
  OvrinAds::Init(settings.applicationIdentifier);
  auto& waiting = engine.CreateObject("waiting").AddComponent<CountingDisplay>();
  OvrinAds::RegisterDisplay(waiting);
  ASSERT_TRUE(RunUntil([&] { return waiting.told > 0; }));
  auto& late = engine.CreateObject("late").AddComponent<CountingDisplay>();
  OvrinAds::RegisterDisplay(late);
  // A response is there, but without apps a late display has nothing to show and is not told,
  // unlike one that was waiting when the answer came.
  EXPECT_EQ(late.told, 0);
  EXPECT_FALSE(OvrinAds::GetIconAd());
  EXPECT_FALSE(OvrinAds::GetInterstitialAd());
}

// Pauses of 3, 6, 12 s ... up to a few minutes, so a server that stays away costs little.
TEST(RetrySecondsTest, StartAtThreeAndDoubleUpToTheCap) {
  // The pause is 3 s doubled for each further failure: the sixth gives 3 * 32 = 96, and the
  // seventh would give 192 but is held at 180. The count of a million checks that the doubling
  // does not overflow on the way to the cap.
  const struct {
    int failures;
    double seconds;
  } cases[] = {{1, 3}, {2, 6}, {3, 12}, {4, 24}, {6, 96}, {7, 180}, {8, 180}, {1000000, 180}};
  for (const auto& c : cases)
    EXPECT_EQ(vd::Tandril::RetrySeconds(c.failures), c.seconds) << c.failures;
}

TEST_F(PromoFeedTest, RetriesAfterThreeRealSecondsThenLongerWhilePaused) {
  // Listening and then stopping yields a port number at which connections should fail, without
  // fixing one in the test.
  vd::dev::PromoDevServer closed;
  const int closedPort = closed.Listen();
  closed.Stop();  // nothing listens there now
  settings.promoServer = "http://127.0.0.1:" + std::to_string(closedPort);
  vd::Tandril::UsePromoSettings(settings);
  // With game time stopped, retries can come only if their pauses are measured in real time.
  engine.SetTimeScale(0);
  OvrinAds::Init(settings.applicationIdentifier);
  // The pauses 3, 6 and 12 s add up to 21 s, and the next try would come at 45 s, so 22 s catches
  // exactly four.
  Run(22);  // tries at 0, 3, 9 and 21 s
  EXPECT_EQ(LogCount("ERROR: GET http://127.0.0.1:" + std::to_string(closedPort)), 4u);
  EXPECT_FALSE(Provider().response);
}

TEST_F(PromoFeedTest, AnIdentifierThatWouldChangeTheAddressIsNotSent) {
  // Each value would alter the request if it were pasted in: an extra parameter, a space, quotes
  // or a line break. The empty one is refused as well.
  for (const std::string bad : {"com.x&identifier=evil", "com.x y", "com.\"x\"", "x\r\ny", ""}) {
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    OvrinAds::Init(bad);
    // 240 frames are 4 s, long enough for a retry at 3 s to show up if one were made.
    for (int i = 0; i < 240; ++i)
      fresh.Step(1.0 / 60);
    EXPECT_FALSE(OvrinAds::ads->response) << bad;
    EXPECT_TRUE(log.Contains("may hold only letters, digits, '.' and '_'")) << bad;
    log.Clear();
  }
  // Request paths begin with a slash, so this covers requests of every kind over all the
  // identifiers.
  EXPECT_EQ(Count("/"), 0u);
}

// What each failure leaves: the feed stays empty, the displays hidden with nothing loaded,
// retries go on only for transfer errors, and nothing is opened.
TEST_F(PromoFeedTest, BadAnswersLeaveTheDisplaysHiddenAndRetryOnlyTransferErrors) {
  const struct Case {
    std::string name;
    std::string fault;  // for the feed's path
    std::string feed;   // replaces the feed when not empty
    size_t asked;       // in 7 s: a failure that may pass is tried at 0 and 3 s, one that would
                        // repeat only once
    bool stored;        // a response was kept (with or without apps)
  } cases[] = {
      {"error status", "status:500", "", 2, false},
      {"too many requests", "status:429", "", 2, false},
      {"not found", "status:404", "", 1, false},
      {"slower than the timeout", "delay:1500", "", 2, false},
      {"cut off mid-body", "truncate", "", 2, false},
      {"oversized body", "oversize:3000000", "", 1, false},
      {"redirect to a file", "redirect:file:///etc/passwd", "", 1, false},
      {"redirect to ftp", "redirect:ftp://127.0.0.1/feed", "", 1, false},
      {"garbage", "garbage", "", 1, false},
      {"a JSON array", "", "[1, 2]", 1, false},
      {"apps of the wrong kind", "", R"({"apps": {"0": {}}})", 1, true},
      {"no apps", "", R"({"status": "0", "message": "none"})", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    // The cases with a fault serve a good feed, so the fault alone accounts for the failure.
    server.SetFeed(c.feed.empty() ? Feed({{"com.a"}}) : c.feed);
    if (!c.fault.empty()) Fault(c.fault + "@/get_ads.php");
    // The server's count runs on from case to case, so each case measures the difference.
    const size_t before = Count("/get_ads.php");
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    fresh.SetSystem(&system);
    // Each engine has its own resources, so the templates are registered again before the
    // interstitial is created.
    vd::Tandril::RegisterPromoTemplates(fresh.resources());
    auto& canvas = fresh.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    canvas.AddComponent<rt::RectTransform>();
    OvrinAds::Init(settings.applicationIdentifier);
    auto& icon = vd::Tandril::BuildIconAd(canvas);
    auto* interstitial = vd::Tandril::TandrilInterstitialAd::Create();
    ASSERT_TRUE(interstitial);
    // Seven seconds take in the retry at 3 s and stop before the one at 9 s.
    for (int i = 0; i < 7 * 60; ++i) {
      fresh.Step(1.0 / 60);
      Settle();
    }
    EXPECT_EQ(Count("/get_ads.php") - before, c.asked);
    EXPECT_EQ(static_cast<bool>(OvrinAds::ads->response), c.stored);
    EXPECT_FALSE(icon.visible());
    EXPECT_FALSE(icon.currentAd);
    EXPECT_FALSE(icon.icon->texture);
    EXPECT_FALSE(interstitial->IsLoaded());
    // Needs no earlier count to subtract, since no case may fetch a picture and the total stays at
    // zero.
    EXPECT_EQ(Count("/pictures/"), 0u);
    EXPECT_TRUE(system.opened.empty());
  }
}

}  // namespace
