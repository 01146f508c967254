#pragma once
// The one persistent object through which the game shows ads: the ad SDK's banner, its two
// interstitial units (game moments and the start-up flow) and its rewarded video; the video-ad
// SDK's default placement and "rewardedVideo"; and the house ads' full-screen promotion.
// Every operation does nothing when its SDK is missing or its ad is not ready.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "config/RewardContent.h"
#include "config/Settings.h"
#include "platform/AdSdk.h"
#include "platform/Object.h"
#include "platform/VideoAdSdk.h"
#include "promo/TandrilInterstitialAd.h"

namespace vd {

using rt::ShowResult;

// The network settings of our ad stand-ins, from the game's settings.
rt::AdNetworkOptions AdNetworkOptionsFrom(const Settings& settings);

// Pays a reward into the battle's counters: both stored and flushed at once, so a crash right
// after it loses nothing, and the HUD refreshed.
void PayReward(int coins, int energy);

class AdsManager : public rt::Behaviour {
 public:
  static inline rt::Ref<AdsManager> _instance;
  // The registered manager; found in the loaded scenes (and kept for the run) the first time.
  static AdsManager* Instance();

  rt::RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the SDK's, from the first request
  std::shared_ptr<rt::InterstitialAd> interstitial;    // the game moments' unit
  std::shared_ptr<rt::InterstitialAd> interstitial1;   // the start-up unit
  std::shared_ptr<rt::BannerView> bannerView;
  static bool& BannerAtLeft();           // kept for the whole run
  bool showPalloxInsterstitial = false;  // nothing reads it
  std::string zoneId = "rewardedVideo";
  bool isloadme = false;  // set: the scene with build index 1 is loaded on the next frame
  rt::Ref<Tandril::TandrilInterstitialAd> tandrilInterstitial;
  std::string rewardedVideoID;  // the rewarded unit, from the settings when created
  RewardContent rewards;        // what its rewarded videos and the Shop's instant button pay

  // Start-up.
  void initm();
  void tandrilads();

  // Banner.
  void initPalloxBanner(const std::string& id);
  void showBanner();
  void hideBanner();

  // The first interstitial.
  void requestInterstitial();
  void onloadinggame();
  void Levelfail();
  void ShowInterstitail();
  void showapalloxme();
  bool PalloxAvailable() const;
  bool inad() const;
  void HidePalloxInterstitial();
  void palloxClosed();
  void initPalloxInterstitial(const std::string&) {}
  void Levelquit() {}
  void Levelbackpress() {}
  void showrew() {}

  // The start-up interstitial.
  void RequestInterstitial1();
  void HandleOnAdloaded();
  void HandleOnAdClosed1();
  void HandleOnAdFailedToLoad1(const std::string& message);

  // The ad SDK's rewarded video.
  void RequestRewardBasedVideo(const std::string& id);
  bool checkrewardedvidoe() const;
  void ShowRewardBasedVideo();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const rt::AdReward& reward);
  void HandleRewardBasedVideoClosed();

  // The video-ad SDK.
  void InitVidnetadd(const std::string& id);
  bool rewardvidnet() const;
  void showVidnet();
  void ShowVidnetADS();
  void LevelComplete();
  void onlevelpausenew();
  void onlevelFailnew();
  void onlevelcompletenew();
  void oncoinp();
  void Rewardedvideo();
  void Rewardedvideo1();
  void HandleShowResult(ShowResult result);
  void HandleShowResult1(ShowResult result);
  void showRewardedVidnet();
  void ShowRewardedVidnetADS();

  // The house ad when a level is left.
  void onlevelquitnew();

  static rt::AdRequest createAdRequest() { return {}; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  std::span<const rt::Operation> Operations() const override;

  // The start-up interstitial came while the game was in the background; it shows when the
  // game has the focus again.
  bool startupAdWaiting() const { return startupAdWaiting_; }

 private:
  void LoadSceneAfterStart();
  void ShowStartupAd();
  // A result handler that reaches this manager while it lives.
  rt::ShowOptions ResultTo(void (AdsManager::*handler)(ShowResult));

  bool startupAdWaiting_ = false;
  rt::ShowOptions rewardedVidnetOptions_;  // made once, shared by every show
};

// The start-up behaviour of the first scene: starts the SDKs and the house ads once per run.
class adInitialize : public rt::Behaviour {
 public:
  static bool& initializeOnce();    // kept for the whole run
  std::string palloxRewardedVideo;  // handed to RequestRewardBasedVideo, which ignores it

  void ShowInterstitial();
  void hideInterstitial();
  void requestPalloxRewarded();
  void ShowNextLevel() {}

  void Awake() override;
  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
