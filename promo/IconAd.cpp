/*
 * Loads app icons from the promotion feed into an icon-and-frame pair and turns a tap into a store
 * visit. Enabling registers the display; the provider answers through AdReadyToLoad, which takes
 * the first creative and starts a repeating timer, and RefreshAd takes later ones. Both paths run
 * LoadAd, which on success replaces currentAd, the record that taps read, and enables the two
 * images. Update then brings the icon in gradually.
 */
#include "promo/IconAd.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "promo/PromoSupport.h"

namespace vd::Tandril {
namespace {

constexpr float kPixelsPerUnit = 72;

constexpr rt::Operation kOperations[] = {
    rt::Op<&IconAd::RefreshAd>("RefreshAd"),
    rt::Op<&IconAd::destroy>("destroy"),
};

}  // namespace

std::span<const rt::Operation> IconAd::Operations() const {
  return kOperations;
}

void IconAd::OnEnable() {
  OvrinAds::RegisterDisplay(*this);
}

void IconAd::Start() {
  Show(false);
}

void IconAd::OnDisable() {
  OvrinAds::UnRegisterDisplay(*this);
  // Routines end with the object's activity; a load that was under way is gone, and must not
  // block every later refresh.
  if (!gameObject().activeInHierarchy()) isLoading = false;
}

void IconAd::OnDestroy() {
  OvrinAds::UnRegisterDisplay(*this);
}

void IconAd::AdReadyToLoad() {
  // Once the feed is there, every enabling leads here again through RegisterDisplay; without the
  // flag each would add another repeating timer.
  if (ready) return;
  ready = true;
  currentAd = OvrinAds::GetIconAd();
  StartRoutine(LoadAd(currentAd));
  InvokeRepeating("RefreshAd", static_cast<float>(RefreshRate), static_cast<float>(RefreshRate));
}

void IconAd::RefreshAd() {
  if (!autoRefresh || !gameObject().activeInHierarchy() || isLoading) return;
  isLoading = true;
  StartRoutine(LoadAd(OvrinAds::GetIconAd()));
}

rt::Routine IconAd::LoadAd(std::shared_ptr<Ad> ad, int failures) {
  // With no creative to show the flag must still be cleared, or RefreshAd would turn back at every
  // later tick.
  if (!ad) {
    isLoading = false;
    co_return;
  }
  const std::string media = ad->media.value_or("");
  rt::Log::Debug(rt::LogSafe(media));
  const rt::WebTransferRef transfer = FetchPicture(engine(), media);
  co_await rt::WaitFor(transfer);
  if (transfer->failed()) {
    rt::Log::Debug(ErrorLine(*transfer));
    if (transfer->permanent()) {
      GiveUp("IconAd: the picture " + rt::LogSafe(media, 160), *transfer, true);
      isLoading = false;
      co_return;
    }
    co_await rt::WaitRealSeconds(RetrySeconds(failures + 1));
    StartRoutine(LoadAd(ad, failures + 1));
    isLoading = false;
    co_return;
  }
  // Replaced after the download, so during a refresh a tap still opens the app whose picture is on
  // screen.
  currentAd = ad;
  Show(true);
  ad->sprite = rt::WholeSprite(transfer->picture(), kPixelsPerUnit);
  if (icon) icon->texture = ad->sprite->texture;
  isLoading = false;
}

void IconAd::Update() {
  if (!currentAd || !icon) return;
  // Fades toward opaque white in game time, so an icon authored dim or clear comes in.
  const float t = rt::Clamp01(engine().time().deltaTime);
  rt::Color& c = icon->color;
  c = {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a + (1 - c.a) * t};
}

void IconAd::OnPointerClick(rt::PointerEvent&) {
  if (!frame || !icon || !frame->enabled() || !icon->enabled()) return;
  if (!currentAd || !currentAd->app) return;
  OpenStorePage(engine(), currentAd->app->identifier, "IconAd");
}

std::string IconAd::identifier() const {
  return currentAd ? currentAd->id.value_or("") : "";
}

bool IconAd::visible() const {
  return (frame && frame->enabled()) || (icon && icon->enabled());
}

void IconAd::destroy() {
  Show(false);
  RefreshAd();
  currentAd = nullptr;
}

void IconAd::Show(bool shown) {
  if (frame) frame->SetEnabled(shown);
  if (icon) icon->SetEnabled(shown);
}

}  // namespace vd::Tandril
