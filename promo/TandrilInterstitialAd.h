#pragma once
// The full-screen promotion: one large picture of a promoted app with controls to install it
// or to close. Made from the template "interstitial"; one is kept ready, shown when the ads
// decide, and lives until closed.
#include <memory>
#include <span>

#include "platform/UI.h"
#include "promo/OvrinAds.h"

namespace vd::Tandril {

class TandrilInterstitialAd : public AdDispaly {
 public:
  rt::Ref<rt::RawImage> image;
  rt::Ref<rt::Canvas> canvas;  // disabled until Show
  std::shared_ptr<Ad> currentAd;
  bool loaded = false;     // the picture is here and the instance has not been shown
  static bool& visible();  // a full-screen promotion is on screen; kept for the whole run

  // A new instance from the template "interstitial"; none when the template is missing.
  static TandrilInterstitialAd* Create();

  bool IsLoaded() const { return loaded; }
  void Show();
  void Close();
  void Install();
  void AdReadyToLoad() override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  std::span<const rt::Operation> Operations() const override;

 private:
  // `failures`: failed downloads of this creative in a row before this one.
  rt::Routine LoadAd(std::shared_ptr<Ad> ad, int failures = 0);
};

}  // namespace vd::Tandril
