/*
 * Fetches the promotion feed, keeps it, and deals creatives out to the displays. Init creates the
 * provider object and starts LoadAdsData, which parses the answer in the background, draws a
 * starting index and calls AdReadyToLoad on the registered displays. They come back through
 * GetIconAd or GetInterstitialAd, and both advance the same adIndex in NextAd. Init has to run
 * before a display registers, because RegisterDisplay records nothing while there is no provider.
 */
#include "promo/OvrinAds.h"

#include <algorithm>

#include "platform/Background.h"
#include "platform/Engine.h"
#include "platform/JsonRecord.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "promo/PromoSupport.h"

namespace vd::Tandril {
namespace {

// Mixed into the run's seed, so the house ads' draws are not the game's first ones again.
constexpr uint64_t kOwnStream = 0x486F757365416473ull;

// The notes are few already: the reader keeps the first ones and counts the rest.
void LogProblems(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems)
    rt::Log::Error("OvrinAds: promotion feed: " + rt::LogSafe(problem));
}

Ad MapAd(rt::JsonFields& f) {
  Ad ad;
  ad.id = f.Text("id");
  ad.type = f.Text("type");
  ad.media = f.Text("media");
  return ad;
}

App MapApp(rt::JsonFields& f) {
  App app;
  app.id = f.Text("id");
  app.app_name = f.Text("app_name");
  app.platform = f.Text("platform");
  app.identifier = f.Text("identifier");
  app.icon = f.Text("icon");
  // A missing list becomes an empty one, so NextAd can walk it without a check; a missing "apps"
  // stays absent and ends the run's ads.
  app.ads = f.Array("ads", MapAd).value_or(std::vector<Ad>{});
  return app;
}

}  // namespace

rt::Ref<OvrinAds> OvrinAds::ads;

std::optional<OvrinResponse> OvrinResponse::FromJson(std::string_view text,
                                                     std::vector<std::string>& problems) {
  const auto object = rt::JsonFields::ParseObject(text, problems);
  if (!object) return std::nullopt;
  rt::JsonFields f(*object, "", problems);
  OvrinResponse r;
  r.status = f.Text("status");
  r.message = f.Text("message");
  r.apps = f.Array("apps", MapApp);
  return r;
}

bool App::isInstalled() const {
  rt::Engine* engine = rt::Engine::Current();
  // With no identifier or no system service the answer is false, so NextAd goes on offering the
  // app.
  if (!identifier || !engine || !engine->system()) return false;
  const auto package = engine->system()->InstalledPackage(*identifier);
  if (!package) return false;
  rt::Log::Debug("bawu: " + rt::LogSafe(*package));
  return true;
}

void OvrinAds::Init(std::string_view appIdentifier) {
  if (ads) return;
  rt::Engine* engine = rt::Engine::Current();
  if (!engine) {
    rt::Log::Error("OvrinAds: no engine is running; house ads not started");
    return;
  }
  auto& provider = engine->CreateObject("New Game Object").AddComponent<OvrinAds>();
  ads = &provider;
  provider.init(appIdentifier);
}

void OvrinAds::Awake() {
  gameObject().name = "OvrinAdsProvider";
  engine().DontDestroyOnLoad(gameObject());
  allDispalys.clear();
}

void OvrinAds::init(std::string_view appIdentifier) {
  // Seeded before the routine starts, which draws its starting index from this generator. The same
  // engine seed and number of apps give the same start.
  random_.Seed(engine().seed() ^ kOwnStream);
  identifier = appIdentifier;
  rt::Log::Debug(rt::LogSafe(identifier));
  StartRoutine(LoadAdsData());
}

rt::Routine OvrinAds::LoadAdsData(int failures) {
  // The identifier is pasted into the address as it is, so it must not be able to change it.
  if (!IsAppIdentifier(identifier)) {
    rt::Log::Error("OvrinAds: the application identifier \"" + rt::LogSafe(identifier) +
                   "\" may hold only letters, digits, '.' and '_'; the promotion feed is not "
                   "requested");
    co_return;
  }
  const std::string url =
      JoinAddress(PromoSettings().promoServer, "/get_ads.php?platform=Android&identifier=") +
      identifier;
  rt::Log::Error(rt::LogSafe(url));
  const rt::WebTransferRef transfer = FetchText(engine(), url);
  co_await rt::WaitFor(transfer);
  if (transfer->failed()) {
    rt::Log::Error(ErrorLine(*transfer));
    if (transfer->permanent()) {
      GiveUp("OvrinAds: the promotion feed", *transfer, false);
      co_return;
    }
    co_await rt::WaitRealSeconds(RetrySeconds(failures + 1));
    StartRoutine(LoadAdsData(failures + 1));
    co_return;
  }
  rt::Log::Error(rt::LogSafe(transfer->text()));
  // A large or deeply nested answer takes longer than a frame to read: read off the main loop.
  struct Parsed {
    std::optional<OvrinResponse> response;
    std::vector<std::string> problems;
  };
  const auto parsed = rt::InBackground([text = transfer->text()] {
    Parsed out;
    out.response = OvrinResponse::FromJson(text, out.problems);
    return out;
  });
  co_await rt::WaitFor(parsed);
  LogProblems(parsed->value().problems);
  std::optional<OvrinResponse>& mapped = parsed->value().response;
  if (!mapped) {
    rt::Log::Error("OvrinAds: no house ads this run");
    co_return;
  }
  // Creatives handed out later point into these vectors, so from here on apps and ads must not be
  // added, removed or reordered.
  response = std::make_shared<OvrinResponse>(std::move(*mapped));
  if (!response->apps) {
    rt::Log::Error("OvrinAds: the promotion feed has no \"apps\" array; no house ads this run");
    co_return;
  }
  const int count = static_cast<int>(response->apps->size());
  // NextAd indexes with this value unchecked, so it must stay from 0 to count - 1; with fewer than
  // two apps it keeps its 0 and nothing is drawn.
  if (count >= 2) adIndex = random_.Range(0, count);
  // A snapshot, so a display that came or went meanwhile cannot upset the walk.
  const std::vector<rt::Ref<AdDispaly>> displays = allDispalys;
  for (const auto& display : displays)
    if (display) display->AdReadyToLoad();
}

// Walks at most one full round from the cursor and takes the first app not installed. With three
// apps, adIndex 2 and app 2 installed, the cursor wraps to 0, app 0 is chosen and adIndex ends at
// 1. The cursor has moved on even when the chosen app has no creative of the wanted type and the
// result is null.
std::shared_ptr<Ad> OvrinAds::NextAd(bool icon) {
  if (!response || !response->apps) return nullptr;
  std::vector<App>& apps = *response->apps;
  const int count = static_cast<int>(apps.size());
  App* chosen = nullptr;
  for (int tried = 0; tried < count && !chosen; ++tried) {
    App& app = apps[static_cast<size_t>(adIndex)];
    if (++adIndex >= count) adIndex = 0;
    if (!app.isInstalled()) chosen = &app;
  }
  if (!chosen) return nullptr;
  for (Ad& ad : chosen->ads) {
    // The screen is asked for each creative: a device may turn while we walk.
    const std::string_view wanted =
        icon ? "button"
             : (engine().screenWidth() > engine().screenHeight() ? "landscape" : "portrait");
    // The first match wins; an absent type matches nothing, and a square screen asks for
    // "portrait".
    if (ad.type == wanted) {
      // The app record lives in the same feed, so this plain pointer stays valid for as long as
      // the returned creative is held.
      ad.app = chosen;
      return std::shared_ptr<Ad>(response, &ad);  // keeps the whole feed alive with it
    }
  }
  return nullptr;
}

std::shared_ptr<Ad> OvrinAds::GetIconAd() {
  return ads ? ads->NextAd(true) : nullptr;
}

std::shared_ptr<Ad> OvrinAds::GetInterstitialAd() {
  return ads ? ads->NextAd(false) : nullptr;
}

void OvrinAds::RegisterDisplay(AdDispaly& display) {
  if (!ads) return;
  OvrinAds& provider = *ads;
  // The walk in LoadAdsData happens once, so a display that comes after it is told here instead.
  if (provider.response && provider.response->apps && !provider.response->apps->empty())
    display.AdReadyToLoad();
  provider.allDispalys.emplace_back(&display);
}

void OvrinAds::UnRegisterDisplay(AdDispaly& display) {
  if (!ads) return;
  auto& list = ads->allDispalys;
  // Finding nothing is normal: an icon display unregisters when disabled and again when destroyed.
  const auto it = std::find(list.begin(), list.end(), &display);
  if (it != list.end()) list.erase(it);
}

}  // namespace vd::Tandril
