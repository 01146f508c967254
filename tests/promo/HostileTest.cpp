// The whole house-ads package against a hostile local server: bodies and pictures made to
// flood the log, stall a frame, loop the retries or show memory that is not a picture. None is
// shown, none is fetched twice when it would fail the same way, and the log stays small.
#include <string>
#include <vector>

#include "promo/Builders.h"
#include "promo/IconAd.h"
#include "promo/NativeAd.h"
#include "promo/PromoFixture.h"
#include "promo/TandrilInterstitialAd.h"
#include "support/PngBuilder.h"

namespace {

using vd::Tandril::OvrinAds;

class HostileTest : public vdtest::PromoTest {};

// Every creative of every app, and the native answer, point at `media`.
std::string FeedWithMedia(const std::string& base, const std::string& media) {
  nlohmann::json feed = nlohmann::json::parse(vdtest::FeedJson(base, {{"com.a"}, {"com.b"}}));
  for (auto& app : feed["apps"])
    for (auto& ad : app["ads"])
      ad["media"] = media;
  return feed.dump();
}

TEST_F(HostileTest, BadBodiesAndPicturesAreRefusedOnceWithShortLogLines) {
  vdtest::Png outside;
  outside.raw = vdtest::Of({0, 0, 1, 255, 0});
  vdtest::Png noEnd;
  noEnd.end = false;
  vdtest::Png bomb;  // 1x1, inflating to 64 MiB
  bomb.width = 1;
  bomb.raw.assign(size_t{64} << 20, 0);
  bomb.compress = true;
  vdtest::Png wide;
  wide.width = 4097;
  wide.raw.assign(4098, 0);
  const std::string hostileAddress =
      "http://127.0.0.1/\x1b[2J" + std::string(size_t{1} << 20, 'a') + "\r\nX: y";
  std::string manyWrong = R"({"apps": [)";
  for (int i = 0; i < 100000; ++i)
    manyWrong += "1,";
  manyWrong += "{}]}";

  const struct Case {
    std::string name;
    std::string picture;  // served as /pictures/hostile.png when not empty
    std::string fault;    // on /pictures/ when not empty
    std::string media;    // the creatives' address, default the hostile picture
    std::string feed;     // replaces the feed when not empty
    std::string native;   // replaces the native answer when not empty
  } cases[] = {
      {"an index past the palette", outside.String(), "", "", "", ""},
      {"no end chunk", noEnd.String(), "", "", "", ""},
      {"a zlib bomb", bomb.String(), "", "", "", ""},
      {"too wide", wide.String(), "", "", "", ""},
      {"an endless body", "", "oversize:9000000", "", "", ""},
      {"a broken picture", "", "broken-picture", "", "", ""},
      {"a megabyte address with terminal escapes", "", "", hostileAddress, "", ""},
      {"a feed of a hundred thousand wrong apps", "", "", "", manyWrong, ""},
      {"a deeply nested feed", "", "", "", "{\"apps\": " + std::string(100000, '['), ""},
      {"a megabyte native answer", "", "", "", "",
       "{\"msg\": \"\x1b]0;owned\x07" + std::string(size_t{1} << 20, 'n') + "\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    if (!c.picture.empty()) server.SetPicture("hostile.png", c.picture);
    if (!c.fault.empty()) Fault(c.fault + "@/pictures/");
    const std::string media = c.media.empty() ? server.base() + "/pictures/hostile.png" : c.media;
    server.SetFeed(c.feed.empty() ? FeedWithMedia(server.base(), media) : c.feed);
    server.SetNative(c.native.empty() ? nlohmann::json{{"msg", "Success"},
                                                       {"creative_img", media},
                                                       {"click_url", "https://ok.example/"},
                                                       {"pro_code", "P"}}
                                            .dump()
                                      : c.native);
    const size_t picturesBefore = Count("/pictures/"), feedsBefore = Count("/get_ads.php");
    rt::PrefStore store;
    rt::Engine fresh(store);
    web.Attach(fresh);
    fresh.SetSystem(&system);
    vd::Tandril::RegisterPromoTemplates(fresh.resources());
    auto& canvas = fresh.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    canvas.AddComponent<rt::RectTransform>();
    OvrinAds::Init(settings.applicationIdentifier);
    auto& icon = vd::Tandril::BuildIconAd(canvas, {.autoRefresh = true, .RefreshRate = 3});
    auto* interstitial = vd::Tandril::TandrilInterstitialAd::Create();
    ASSERT_TRUE(interstitial);
    auto& native = vd::Tandril::BuildNativeAd(canvas);
    log.Clear();
    for (int i = 0; i < 10 * 60; ++i) {
      fresh.Step(1.0 / 60);
      Settle();
    }
    EXPECT_FALSE(icon.visible());
    EXPECT_FALSE(interstitial->IsLoaded());
    EXPECT_FALSE(native.icon && native.icon->enabled());
    EXPECT_EQ(Count("/get_ads.php") - feedsBefore, 1u);
    // A picture that fails the same way every time is fetched at most once by each of the
    // three displays (they start together), and never again: the icon refreshes three times.
    EXPECT_LE(Count("/pictures/") - picturesBefore, 3u);
    EXPECT_LT(log.lines().size(), 40u);
    for (const auto& line : log.lines()) {
      EXPECT_LE(line.text.size(), 700u) << line.text.substr(0, 200);
      for (char ch : line.text)
        ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            << "a raw control character in " << rt::LogSafe(line.text, 200);
    }
    EXPECT_TRUE(system.opened.empty());
  }
}

// A valid feed or native answer with a NUL and garbage after it is not that answer: nothing is
// shown, no picture fetched and nothing reported.
TEST_F(HostileTest, AValidAnswerFollowedByANulIsRefused) {
  const std::string garbage("\0garbage\xff", 10);
  const std::string picture = server.base() + "/pictures/farm-button.png";
  const std::string native = nlohmann::json{
      {"msg", "Success"},
      {"creative_img", picture},
      {"click_url", "https://ok.example/"},
      {"pro_code", "P"}}.dump();
  server.SetFeed(FeedWithMedia(server.base(), picture) + garbage);
  server.SetNative(native + garbage);
  OvrinAds::Init(settings.applicationIdentifier);
  auto& canvas = Panel();
  auto& icon = vd::Tandril::BuildIconAd(canvas, {.autoRefresh = true, .RefreshRate = 3});
  auto* interstitial = vd::Tandril::TandrilInterstitialAd::Create();
  ASSERT_TRUE(interstitial);
  auto& slot = vd::Tandril::BuildNativeAd(canvas);
  Run(10);
  EXPECT_EQ(Count("/get_ads.php"), 1u);
  EXPECT_EQ(Count("/api/app_get"), 1u);
  EXPECT_EQ(Count("/pictures/"), 0u);
  EXPECT_EQ(Count("/api/app_statistics"), 0u);
  EXPECT_FALSE(icon.visible());
  EXPECT_FALSE(interstitial->IsLoaded());
  EXPECT_FALSE(slot.icon && slot.icon->enabled());
  EXPECT_EQ(LogCount("it holds a NUL byte at offset"), 2u);
}

}  // namespace
