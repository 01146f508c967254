/*
 * Runs the slot as a chain of routines started by each enabling. FetechAd sends the request, has
 * the answer parsed in the background and copies what is needed into mediaURL, clickURL and
 * proCode; LoadAd then downloads the picture, shows it and reports the impression. A tap reads the
 * same fields to report the click and open the link. A failed transfer in the first two steps
 * starts a fresh routine with a higher failure count, unless the failure is permanent.
 */
#include "promo/NativeAd.h"

#include "platform/Background.h"
#include "platform/Engine.h"
#include "platform/JsonRecord.h"
#include "platform/Log.h"
#include "platform/Picture.h"
#include "platform/System.h"
#include "promo/PromoSupport.h"

namespace vd::Tandril {
namespace {

constexpr float kPixelsPerUnit = 72;
constexpr size_t kMinAddressLength = 6;

std::string DeviceId(rt::Engine& engine) {
  return engine.system() ? engine.system()->DeviceUniqueIdentifier() : std::string();
}

bool LongEnough(const std::optional<std::string>& address) {
  return address && address->size() >= kMinAddressLength;
}

}  // namespace

std::optional<NativeAd::App> NativeAd::App::FromJson(std::string_view text,
                                                     std::vector<std::string>& problems) {
  const auto object = rt::JsonFields::ParseObject(text, problems);
  if (!object) return std::nullopt;
  rt::JsonFields f(*object, "", problems);
  App app;
  app.msg = f.Text("msg");
  app.creative_video = f.Text("creative_video");
  app.creative_img = f.Text("creative_img");
  app.click_url = f.Text("click_url");
  app.creative_type = f.Text("creative_type");
  app.pro_code = f.Text("pro_code");
  return app;
}

// Copied once at construction: settings handed over later do not change it, while the server
// address is read anew for each request.
NativeAd::NativeAd() : publisherID(PromoSettings().publisherId) {}

void NativeAd::Awake() {
  icon = gameObject().GetComponent<rt::RawImage>();
}

void NativeAd::OnEnable() {
  icon = gameObject().GetComponent<rt::RawImage>();
  StartRoutine(FetechAd());
}

void NativeAd::destroy() {
  ShowIcon(false);
}

void NativeAd::ShowIcon(bool shown) {
  if (icon) icon->SetEnabled(shown);
}

rt::Routine NativeAd::FetechAd(int failures) {
  // An earlier creative is hidden at once, so the slot stays empty until LoadAd has a picture.
  ShowIcon(false);
  const Settings& settings = PromoSettings();
  // The request's details travel in the headers; the placement goes as its number, so Exit is sent
  // as "4".
  const rt::WebHeaders headers = {
      {"publisherID", publisherID},
      {"deviceId", DeviceId(engine())},
      {"creative", "native"},
      {"placementID", std::to_string(static_cast<int>(placementID))},
      {"appPackage", settings.applicationIdentifier},
  };
  const rt::WebTransferRef transfer =
      FetchText(engine(), JoinAddress(settings.nativeAdServer, "/api/app_get"), headers);
  co_await rt::WaitFor(transfer);
  if (transfer->failed()) {
    rt::Log::Error(ErrorLine(*transfer));
    if (transfer->permanent()) {
      GiveUp("NativeAd: the creative request", *transfer, false);
      co_return;
    }
    // The first failure comes with failures = 0 and waits 3 s, the next with 1 and waits 6 s.
    co_await rt::WaitRealSeconds(RetrySeconds(failures + 1));
    StartRoutine(FetechAd(failures + 1));
    co_return;
  }
  rt::Log::Error(rt::LogSafe(transfer->text()));
  // Read off the main loop: an answer may be large or deeply nested.
  struct Parsed {
    std::optional<App> app;
    std::vector<std::string> problems;
  };
  // The text is copied in and the result returned by value, so the background work touches neither
  // this slot nor the transfer.
  const auto parsed = rt::InBackground([text = transfer->text()] {
    Parsed out;
    out.app = App::FromJson(text, out.problems);
    return out;
  });
  co_await rt::WaitFor(parsed);
  const std::optional<App>& app = parsed->value().app;
  for (const std::string& problem : parsed->value().problems)
    rt::Log::Error("NativeAd: native-ad answer: " + rt::LogSafe(problem));
  // A missing msg also differs from "Success". The slot then stays hidden until it is enabled
  // again, since this answer is not retried.
  if (!app || app->msg != "Success") co_return;
  // The picture address wins over the video one; an absent address or one under six characters
  // counts as none.
  if (LongEnough(app->creative_img))
    mediaURL = app->creative_img;
  else if (LongEnough(app->creative_video))
    mediaURL = app->creative_video;
  clickURL = app->click_url;
  proCode = app->pro_code;
  StartRoutine(LoadAd());
}

rt::Routine NativeAd::LoadAd(int failures) {
  if (!mediaURL) {
    rt::Log::Error("NativeAd: the answer gave no picture address; the slot stays hidden");
    co_return;
  }
  rt::Log::Error("url: " + rt::LogSafe(*mediaURL));
  const rt::WebTransferRef transfer = FetchPicture(engine(), *mediaURL);
  co_await rt::WaitFor(transfer);
  if (transfer->failed()) {
    rt::Log::Error(ErrorLine(*transfer));
    if (transfer->permanent()) {
      GiveUp("NativeAd: the picture " + rt::LogSafe(*mediaURL, 160), *transfer, true);
      co_return;
    }
    co_await rt::WaitRealSeconds(RetrySeconds(failures + 1));
    StartRoutine(LoadAd(failures + 1));
    co_return;
  }
  ShowIcon(true);
  const rt::Sprite sprite = rt::WholeSprite(transfer->picture(), kPixelsPerUnit);
  if (icon) icon->texture = sprite.texture;
  // Sent after the picture has been put in place, so a failed download counts no impression.
  const rt::WebTransferRef report = SendReport("impression");
  co_await rt::WaitFor(report);
  LogReport(*report);
}

rt::Routine NativeAd::ReportClick() {
  const rt::WebTransferRef report = SendReport("click");
  co_await rt::WaitFor(report);
  LogReport(*report);
}

// Starts the transfer and returns without waiting; the calling routine waits and logs the answer.
// An absent proCode is sent as an empty header.
rt::WebTransferRef NativeAd::SendReport(std::string_view action) {
  const rt::WebHeaders headers = {
      {"publisherID", publisherID},
      {"deviceId", DeviceId(engine())},
      {"action", std::string(action)},
      {"proCode", proCode.value_or("")},
      {"appPackage", PromoSettings().applicationIdentifier},
  };
  return FetchText(engine(), JoinAddress(PromoSettings().nativeAdServer, "/api/app_statistics"),
                   headers);
}

// Reports are not retried: a lost one only costs a count.
void NativeAd::LogReport(const rt::WebTransfer& report) {
  rt::Log::Error(report.failed() ? ErrorLine(report) : rt::LogSafe(report.text()));
}

void NativeAd::OnPointerClick(rt::PointerEvent&) {
  if (!icon || !icon->enabled()) return;
  // Started before the link is checked, so a tap on a creative with an unusable link is still
  // reported.
  StartRoutine(ReportClick());
  // The link comes from the server: only a web page may be opened, never a file or a program.
  const std::string link = clickURL.value_or("");
  if (!rt::IsWebAddress(link)) {
    rt::Log::Error("NativeAd: click_url \"" + rt::LogSafe(link) +
                   "\" is not a well-formed http or https address; not opened");
    return;
  }
  OpenAddress(engine(), link);
}

}  // namespace vd::Tandril
