/*
 * Loads one full-screen creative ahead of time and shows it on demand. Start registers with the
 * provider, AdReadyToLoad takes a creative and starts LoadAd, and Show enables the canvas. Close
 * destroys the object, so an instance is shown once and Create makes the next.
 */
#include "promo/TandrilInterstitialAd.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "promo/PromoSupport.h"

namespace vd::Tandril {
namespace {

constexpr rt::Operation kOperations[] = {
    rt::Op<&TandrilInterstitialAd::Show>("Show"),
    rt::Op<&TandrilInterstitialAd::Close>("Close"),
    rt::Op<&TandrilInterstitialAd::Install>("Install"),
};

}  // namespace

namespace {
// A type of its own keeps this flag apart from other run state.
struct Shown {
  bool visible = false;
};
}  // namespace

bool& TandrilInterstitialAd::visible() {
  return rt::Engine::Current()->RunState<Shown>().visible;
}

std::span<const rt::Operation> TandrilInterstitialAd::Operations() const {
  return kOperations;
}

TandrilInterstitialAd* TandrilInterstitialAd::Create() {
  rt::Engine* engine = rt::Engine::Current();
  if (!engine) return nullptr;
  const auto t = engine->resources().Load("interstitial");
  if (!t) {
    rt::Log::Error("TandrilInterstitialAd: no template \"interstitial\" in the resources");
    return nullptr;
  }
  return engine->Instantiate(*t).GetComponent<TandrilInterstitialAd>();
}

void TandrilInterstitialAd::Start() {
  engine().DontDestroyOnLoad(gameObject());
  OvrinAds::RegisterDisplay(*this);
}

void TandrilInterstitialAd::OnDestroy() {
  OvrinAds::UnRegisterDisplay(*this);
}

void TandrilInterstitialAd::AdReadyToLoad() {
  currentAd = OvrinAds::GetInterstitialAd();
  StartRoutine(LoadAd(currentAd));
}

// Holding the creative by value keeps it alive across the waits and retries.
rt::Routine TandrilInterstitialAd::LoadAd(std::shared_ptr<Ad> ad, int failures) {
  if (!ad || !ad->media || ad->media->size() <= 2) {
    rt::Log::Debug("no ad");
    co_return;
  }
  rt::Log::Debug(rt::LogSafe(*ad->media));
  const rt::WebTransferRef transfer = FetchPicture(engine(), *ad->media);
  co_await rt::WaitFor(transfer);
  if (transfer->failed()) {
    rt::Log::Debug(ErrorLine(*transfer));
    if (transfer->permanent()) {
      GiveUp("TandrilInterstitialAd: the picture " + rt::LogSafe(*ad->media, 160), *transfer, true);
      co_return;
    }
    // The first try has failures 0, so its pause is RetrySeconds(1), 3 s; the new routine carries
    // the raised count.
    co_await rt::WaitRealSeconds(RetrySeconds(failures + 1));
    StartRoutine(LoadAd(ad, failures + 1));
    co_return;
  }
  // No wait separates these two steps, so other routines do not see loaded set before the picture
  // is assigned.
  loaded = true;
  if (image) image->texture = transfer->picture();
}

void TandrilInterstitialAd::Show() {
  visible() = true;
  loaded = false;
  if (canvas) canvas->SetEnabled(true);
}

// Deactivating first hides the screen at once, whenever the object itself is removed.
void TandrilInterstitialAd::Close() {
  gameObject().SetActive(false);
  engine().Destroy(gameObject());
  visible() = false;
}

// The store page opens before Close, because the creative and the engine are reached through the
// object that Close destroys.
void TandrilInterstitialAd::Install() {
  if (currentAd && currentAd->app)
    OpenStorePage(engine(), currentAd->app->identifier, "TandrilInterstitialAd");
  Close();
}

// The canvas check keeps Escape from destroying an instance that is loaded but not yet shown.
void TandrilInterstitialAd::Update() {
  if (engine().input().GetKeyDown(rt::Key::Escape) && canvas && canvas->enabled()) Close();
}

}  // namespace vd::Tandril
