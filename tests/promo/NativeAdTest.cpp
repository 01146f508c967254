// The native slot: the two requests byte for byte, the answer's rules, reports, taps, and
// failures.
#include <string>
#include <vector>

#include "promo/Builders.h"
#include "promo/NativeAd.h"
#include "promo/PromoFixture.h"
#include "promo/RawCapture.h"

namespace {

using vd::Tandril::NativeAd;
using vd::Tandril::NativeAdLayout;
using vd::Tandril::PlacementID;

// Fixture for the native slot. A slot asks for its creative as soon as it is enabled, then loads
// the picture, shows it and reports the impression. Tests therefore set the server's answer or
// fault first, build the slot, let time pass and read what the server recorded. Tests that build
// several slots destroy each one and run a frame before the next, so that an old slot cannot take
// taps or add requests.
class NativeAdTest : public vdtest::PromoTest {
 protected:
  NativeAd& Slot(PlacementID placement = PlacementID::Exit) {
    return vd::Tandril::BuildNativeAd(Panel(), {.placement = placement});
  }
  // The icon may be null, which counts as not shown.
  static bool Shown(const NativeAd& slot) { return slot.icon && slot.icon->enabled(); }
  // Works on a hidden slot too, which is how tests check that such a tap does nothing.
  void Tap(const NativeAd& slot) {
    const rt::Vec2 at = slot.gameObject().GetComponent<rt::RectTransform>()->ScreenRect().center();
    engine.Post({rt::InputEvent::Kind::PointerDown, at});
    engine.Post({rt::InputEvent::Kind::PointerUp, at});
    Frame();
  }
  // Flattens each report to "action code", for example "click PRO-FARM-1", in the order the server
  // lists them, so one comparison covers number, order and content.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& r : server.reports())
      out.push_back(r.action + " " + r.proCode);
    return out;
  }
  // Builds a creative answer in which only the message, addresses and link vary; the type stays
  // "image" even with a video address, and the code is P1 throughout. The JSON library does the
  // escaping, so links with quotes still give valid JSON.
  std::string Answer(const std::string& img, const std::string& video = "",
                     const std::string& click = "https://ok.example/app",
                     const std::string& msg = "Success") {
    return nlohmann::json{
        {"msg", msg},         {"creative_img", img},      {"creative_video", video},
        {"click_url", click}, {"creative_type", "image"}, {"pro_code", "P1"}}
        .dump();
  }
  std::string Picture() const { return server.base() + "/pictures/farm-native.png"; }
};

// Our headers among curl's own, in the order they went out.
std::vector<std::string> OurHeaders(const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& line : vdtest::HeaderLines(head))
    for (const char* name : {"publisherID:", "deviceId:", "creative:", "placementID:",
                             "appPackage:", "action:", "proCode:"})
      if (line.starts_with(name)) out.push_back(line);
  return out;
}

TEST_F(NativeAdTest, SendsBothRequestsWithTheirHeadersInOrder) {
  const struct {
    PlacementID placement;
    std::string number;
  } cases[] = {{PlacementID::MainMenu, "1"},
               {PlacementID::Pause, "2"},
               {PlacementID::LevelFinish, "3"},
               {PlacementID::Exit, "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // Gives this canned answer and keeps the request heads as sent. The picture's address points
    // at the ordinary server, so the capture sees just two requests: the one for the creative and
    // the impression report.
    vdtest::RawCapture capture(Answer(Picture()));
    settings.nativeAdServer = capture.base();
    // The address must be in force before the slot is built, because building it sends the first
    // request.
    vd::Tandril::UsePromoSettings(settings);
    NativeAd& slot = Slot(c.placement);
    ASSERT_TRUE(RunUntil([&] { return capture.heads().size() == 2; }));
    const auto heads = capture.heads();
    EXPECT_TRUE(heads[0].starts_with("GET /api/app_get HTTP/1.1\r\n")) << heads[0];
    EXPECT_EQ(OurHeaders(heads[0]), (std::vector<std::string>{
                                        "publisherID: varandel-games",
                                        "deviceId: " + system.deviceId,
                                        "creative: native",
                                        "placementID: " + c.number,
                                        "appPackage: com.varandel.lanedefence",
                                    }));
    EXPECT_TRUE(heads[1].starts_with("GET /api/app_statistics HTTP/1.1\r\n")) << heads[1];
    // The report carries the code from the answer, P1, and has an action in place of the creative
    // type and placement.
    EXPECT_EQ(OurHeaders(heads[1]), (std::vector<std::string>{
                                        "publisherID: varandel-games",
                                        "deviceId: " + system.deviceId,
                                        "action: impression",
                                        "proCode: P1",
                                        "appPackage: com.varandel.lanedefence",
                                    }));
    // The slot has to go before the capture server does at the end of this pass, and before the
    // next slot takes its place.
    engine.Destroy(slot.gameObject());
    Frame();
  }
}

TEST_F(NativeAdTest, ShowsThePictureReportsTheImpressionAndATapReportsAndOpens) {
  NativeAd& slot = Slot();
  EXPECT_FALSE(Shown(slot));
  // Tapped before anything is shown: no store page opens, and the action list further down proves
  // that no click was reported either.
  Tap(slot);
  EXPECT_TRUE(system.opened.empty());
  ASSERT_TRUE(RunUntil([&] { return Shown(slot); }));
  ASSERT_TRUE(slot.icon->texture);
  EXPECT_EQ(slot.icon->texture->width, 600);
  EXPECT_EQ(slot.mediaURL, server.base() + "/pictures/farm-native.png");
  // The impression is a request of its own, sent after the picture is shown, and needs a moment to
  // reach the server.
  Run(0.1);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"impression PRO-FARM-1"}));
  EXPECT_TRUE(log.Contains("url: " + server.base() + "/pictures/farm-native.png"));
  EXPECT_TRUE(log.Contains(R"({"msg":"Success"})"));
  Tap(slot);
  Run(0.1);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"impression PRO-FARM-1", "click PRO-FARM-1"}));
  EXPECT_EQ(
      system.opened,
      (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.tandril.farm"}));
  slot.destroy();
  // After destroy() a tap must open nothing, so the count stays at the one page opened before.
  Tap(slot);
  EXPECT_EQ(system.opened.size(), 1u);
}

TEST_F(NativeAdTest, TheAnswerDecidesWhetherAndWhatItShows) {
  // A second, different picture in the video field, so that mediaURL reveals which of the two
  // addresses was used.
  const std::string video = server.base() + "/pictures/racer-native.png";
  // The first case fills in both addresses to show that a usable image wins. "abcde", at five
  // characters, is one short of usable, so the video address takes over; when both are that short,
  // nothing is shown.
  const struct Case {
    std::string name, answer;
    bool shown;
    std::string media;  // the picture address used, when shown
  } cases[] = {
      {"an image address of 6 characters or more", Answer(Picture(), video), true, Picture()},
      {"a 5-character image falls back to the video address", Answer("abcde", video), true, video},
      {"\"success\" in lower case is a failure", Answer(Picture(), "", "x", "success"), false, ""},
      {"no msg", R"({"creative_img": "http://x/y.png"})", false, ""},
      {"msg of the wrong kind", R"({"msg": 1, "creative_img": "http://x/y.png"})", false, ""},
      {"not JSON", "Success", false, ""},
      {"both addresses short on the first fetch", Answer("abcde", "abcde"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetNative(c.answer);
    // The server's counts run on across cases, so each case compares with the count taken before
    // its slot.
    const size_t pictures = Count("/pictures/");
    NativeAd& slot = Slot();
    // A fixed wait, because the refused answers never make the slot visible.
    Run(0.5);
    EXPECT_EQ(Shown(slot), c.shown);
    // A refused answer must stop the slot before any picture is requested.
    EXPECT_EQ(Count("/pictures/") - pictures, c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(slot.mediaURL, c.media);
    }
    engine.Destroy(slot.gameObject());
    Frame();
  }
}

TEST_F(NativeAdTest, EveryEnablingFetchesAFreshCreativeAndReportsItsImpression) {
  NativeAd& slot = Slot();
  ASSERT_TRUE(RunUntil([&] { return Shown(slot); }));
  slot.gameObject().SetActive(false);
  slot.gameObject().SetActive(true);
  // Checked without a frame in between: enabling must hide the old creative at once, not when the
  // new one arrives.
  EXPECT_FALSE(Shown(slot));
  ASSERT_TRUE(RunUntil([&] { return Shown(slot); }));
  Run(0.1);
  EXPECT_EQ(Count("/api/app_get"), 2u);
  // The second code differs from the first, which shows that the slot used the new answer and did
  // not repeat the old one.
  EXPECT_EQ(Actions(),
            (std::vector<std::string>{"impression PRO-FARM-1", "impression PRO-RACER-1"}));
}

TEST_F(NativeAdTest, OnlyWebLinksAreOpenedButEveryTapOnAShownSlotIsReported) {
  // Only http and https links open, and even those are refused when they hold a space or a quote.
  // Each pass still expects a click report, so reporting must not depend on whether the link is
  // accepted.
  const struct {
    std::string link;
    bool opened;
  } cases[] = {
      {"https://ok.example/app?id=1", true},
      {"http://ok.example/", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:someone@example.com", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https://ok.example/a b", false},
      {"https://ok.example/\"$(touch x)\"", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Cleared in each pass, or a link opened earlier would count for this one.
    system.opened.clear();
    server.SetNative(Answer(Picture(), "", c.link));
    const size_t reports = server.reports().size();
    NativeAd& slot = Slot();
    ASSERT_TRUE(RunUntil([&] { return Shown(slot); }));
    Tap(slot);
    Run(0.1);
    EXPECT_EQ(system.opened.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(system.opened[0], c.link);
    }
    EXPECT_EQ(server.reports().size() - reports, 2u);  // impression and click
    engine.Destroy(slot.gameObject());
    Frame();
  }
}

TEST_F(NativeAdTest, APromotionCodeThatWouldAddHeadersIsNeverSent) {
  // The line break in the code would end the proCode header and turn the rest into a header of its
  // own.
  server.SetNative(nlohmann::json{{"msg", "Success"},
                                  {"creative_img", Picture()},
                                  {"click_url", "https://ok.example/"},
                                  {"pro_code", "P1\r\nX-Injected: 1"}}
                       .dump());
  NativeAd& slot = Slot();
  ASSERT_TRUE(RunUntil([&] { return Shown(slot); }));
  Tap(slot);
  Run(0.1);
  // The whole report is dropped; it is not sent without the header.
  EXPECT_EQ(Count("/api/app_statistics"), 0u);
  // One line for the impression and one for the click. The tap still opens its link, so a report
  // that cannot be sent does not hold up the store page.
  EXPECT_EQ(LogCount("header \"proCode\" holds a line break"), 2u);
  EXPECT_EQ(system.opened, (std::vector<std::string>{"https://ok.example/"}));
}

TEST_F(NativeAdTest, FailedTransfersRetryExceptReports) {
  // `path` names the request that is counted, and it is the same one the fault hits. A case with
  // `shown` set expects the slot to work despite the fault.
  const struct Case {
    std::string name, fault, path;
    size_t requests;  // of `path` in 7 s
    bool shown;
  } cases[] = {
      // Failures that may pass: tried at 0 s and 3 s, next after 6 s more.
      {"creative request fails", "status:500@/api/app_get", "/api/app_get", 2, false},
      {"creative request times out", "delay:1500@/api/app_get", "/api/app_get", 2, false},
      {"picture cut off", "truncate@/pictures/", "/pictures/", 2, false},
      // Failures that would repeat: tried once.
      {"creative request refused", "status:403@/api/app_get", "/api/app_get", 1, false},
      {"garbage answer", "garbage@/api/app_get", "/api/app_get", 1, false},
      {"broken picture", "broken-picture@/pictures/", "/pictures/", 1, false},
      {"picture redirected to ftp", "redirect:ftp://127.0.0.1/x.png@/pictures/", "/pictures/", 1,
       false},
      {"report fails", "status:500@/api/app_statistics", "/api/app_statistics", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    // The picture cases count requests for a picture that an earlier case made fail, so each case
    // starts with those failures forgotten.
    vd::Tandril::ForgetFailedPictures();
    Fault(c.fault);
    const size_t before = Count(c.path);
    NativeAd& slot = Slot();
    // Covers the tries at 0 s and 3 s and stops short of the one at 9 s, so two requests mean a
    // retry and one means none.
    Run(7);
    EXPECT_EQ(Count(c.path) - before, c.requests);
    // A failed report leaves the picture in place and is not repeated; the other failures keep the
    // slot hidden.
    EXPECT_EQ(Shown(slot), c.shown);
    EXPECT_TRUE(system.opened.empty());
    engine.Destroy(slot.gameObject());
    Frame();
  }
}

}  // namespace
