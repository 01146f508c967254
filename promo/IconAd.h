#pragma once
// A small clickable app icon with a frame: shows icon creatives of the promotion feed, can move
// on to the next one at a fixed period, and opens the promoted app's store page when tapped.
#include <memory>
#include <span>
#include <string>

#include "platform/UI.h"
#include "promo/OvrinAds.h"

namespace vd::Tandril {

class IconAd : public AdDispaly {
 public:
  std::shared_ptr<Ad> currentAd;  // shown, or being loaded first
  bool autoRefresh = false;
  int RefreshRate = 30;  // seconds of game time
  // Downloaded pictures are drawn by raw images; the frame is an authored picture.
  rt::Ref<rt::RawImage> icon;
  rt::Ref<rt::Image> frame;
  bool ready = false;      // has started showing creatives; once in its life
  bool isLoading = false;  // a refresh load is under way

  void AdReadyToLoad() override;
  void RefreshAd();
  std::string identifier() const;
  bool visible() const;
  void destroy();

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(rt::PointerEvent&) override;

  std::span<const rt::Operation> Operations() const override;

 private:
  // `failures`: failed downloads of this creative in a row before this one.
  rt::Routine LoadAd(std::shared_ptr<Ad> ad, int failures = 0);
  void Show(bool shown);
};

}  // namespace vd::Tandril
