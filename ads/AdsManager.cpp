/*
 * Turns the game's ad moments into calls on two ad SDKs and the house ads, and turns their
 * callbacks into coins, energy and scene changes. One AdsManager, registered in _instance and kept
 * across scene loads, holds the ad objects; adInitialize::Awake prepares it once per run. The
 * interstitial and the ad SDK's rewarded video are requested again after use, so the next one is
 * loading before it is needed. The start-up interstitial instead holds back the next scene, which
 * loads when that ad closes, fails to load or is refused. Callbacks that reach the manager go
 * through an rt::Ref and do nothing once it is gone.
 */
#include "ads/AdsManager.h"

#include "ads/BackgroundChecker.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "promo/OvrinAds.h"
#include "promo/PromoSupport.h"

namespace vd {
namespace {

// The game's settings, as start-up handed them over.
const Settings& GameSettings() {
  return Tandril::PromoSettings();
}

// The match is exact and case-sensitive; a name outside these four gives Natural, so an unknown
// setting forces nothing.
rt::AdOutcome OutcomeNamed(const std::string& name) {
  if (name == "nofill") return rt::AdOutcome::NoFill;
  if (name == "loadfail") return rt::AdOutcome::LoadFailure;
  if (name == "skipped") return rt::AdOutcome::Skipped;
  if (name == "finished") return rt::AdOutcome::Finished;
  return rt::AdOutcome::Natural;
}

// Null when there is no ad SDK, so callers test the result before using it.
rt::AdSdk* Sdk() {
  return rt::AdSdk::Current();
}
rt::VideoAdSdk* Video() {
  return rt::VideoAdSdk::Current();
}

// Scene 1 is the one after the start scene.
constexpr int kSceneAfterStart = 1;

}  // namespace

rt::AdNetworkOptions AdNetworkOptionsFrom(const Settings& s) {
  rt::AdNetworkOptions o;
  o.available = s.adNetwork != "none";
  o.latencySeconds = s.adLatencySeconds;
  // One table serves both SDKs: the ad SDK's entries are keyed by unit id, the video-ad SDK's by
  // placement name.
  o.fillRates = {
      {s.interstitialUnitId, s.interstitialFillRate},
      {s.startupInterstitialUnitId, s.startupInterstitialFillRate},
      {s.rewardedUnitId, s.rewardedFillRate},
      {rt::VideoAdSdk::kDefaultPlacement, s.videoFillRate},
      {"rewardedVideo", s.rewardedVideoFillRate},
  };
  // The same name as zoneId's default and the one onlevelFailnew passes; a change here has to be
  // made there too.
  o.placements = {"rewardedVideo"};
  o.outcome = OutcomeNamed(s.adForcedOutcome);
  o.failMessage = s.adFailMessage;
  o.closeAfterSeconds = s.adCloseAfterSeconds;
  o.videoSeconds = s.adVideoSeconds;
  o.skipAfterSeconds = s.adSkipAfterSeconds;
  o.retrySeconds = s.adRetrySeconds;
  return o;
}

// Does not ask whether a video was watched. Callers decide: oncoinp pays at once,
// HandleShowResult1 only on Finished.
void PayReward(int coins, int energy) {
  GameStats::ChangePurse(coins, energy);
}

// ---- The single instance ----

namespace {
// initializeOnce starts true, meaning the set-up is still to be done; adInitialize::Awake turns it
// false.
struct RunFlags {
  bool bannerAtLeft = false;
  bool initializeOnce = true;
};
// Returns a reference into the engine's run state, so callers can write through it. A current
// engine must exist, because the pointer is used directly.
RunFlags& Flags() {
  return rt::Engine::Current()->RunState<RunFlags>();
}
}  // namespace

bool& AdsManager::BannerAtLeft() {
  return Flags().bannerAtLeft;
}

bool& adInitialize::initializeOnce() {
  return Flags().initializeOnce;
}

// Answers from _instance when it can and searches the scenes only otherwise. The result is null
// without an engine or a manager in the scenes, so callers test it. A manager found here may be
// registered before its own Awake has run.
AdsManager* AdsManager::Instance() {
  if (AdsManager* m = _instance.get()) return m;
  rt::Engine* engine = rt::Engine::Current();
  if (!engine) return nullptr;
  AdsManager* found = engine->FindObjectOfType<AdsManager>(true);
  if (!found) return nullptr;
  _instance = found;
  engine->DontDestroyOnLoad(found->gameObject());
  return found;
}

void AdsManager::Awake() {
  rewardedVideoID = GameSettings().rewardedUnitId;
  // Instance() may already have registered this very object, so the test compares with this;
  // checking only for non-null would make the sole manager destroy itself.
  if (AdsManager* registered = _instance.get(); registered && registered != this) {
    engine().Destroy(gameObject());  // the first one stays for the whole run
    return;
  }
  _instance = this;
  engine().DontDestroyOnLoad(gameObject());
}

void AdsManager::Start() {
  // A duplicate that Awake handed to Destroy must not start the SDK again, should its Start still
  // run.
  if (_instance.get() != this) return;
  if (rt::VideoAdSdk* video = Video()) video->Initialize(GameSettings().videoGameId, false);
  tandrilads();
}

void AdsManager::Update() {
  if (!isloadme) return;
  // Cleared before the load so that one request loads the scene once; the manager outlives the
  // scene and would otherwise load it again on every frame.
  isloadme = false;
  engine().LoadScene(kSceneAfterStart);
}

void AdsManager::LoadSceneAfterStart() {
  engine().LoadScene(kSceneAfterStart);
}

// Binds a member function to this manager through a Ref, since a video can end after the manager
// is destroyed and a raw pointer would then dangle. With HandleShowResult1, for example, a
// Finished result pays while the manager lives and is dropped afterwards.
rt::ShowOptions AdsManager::ResultTo(void (AdsManager::*handler)(ShowResult)) {
  return {[self = rt::Ref<AdsManager>(this), handler](ShowResult r) {
    if (AdsManager* m = self.get()) (m->*handler)(r);
  }};
}

// ---- Start-up ----

void AdsManager::initm() {
  // adInitialize::Awake calls this before its first requests, which do not initialize the SDK
  // themselves.
  if (rt::AdSdk* sdk = Sdk()) sdk->Initialize(GameSettings().adAppId);
}

void AdsManager::tandrilads() {
  const Settings& settings = GameSettings();
  // With house ads off, tandrilInterstitial stays null and onlevelquitnew goes to the video-ad SDK
  // instead.
  if (!settings.houseAds) return;
  Tandril::OvrinAds::Init(settings.applicationIdentifier);
  // Both start-up steps come here; one prepared house ad is enough.
  if (!tandrilInterstitial) tandrilInterstitial = Tandril::TandrilInterstitialAd::Create();
}

// ---- Banner ----

void AdsManager::initPalloxBanner(const std::string& id) {
  rt::AdSdk* sdk = Sdk();
  if (!sdk) return;
  // The corner is read once, at creation. The flag starts false, which gives the top right; after
  // adInitialize::Awake has set it, new banners go to the top left. Changing the flag later does
  // not move an existing banner.
  bannerView = sdk->CreateBanner(
      id, rt::AdSize::Banner, BannerAtLeft() ? rt::AdPosition::TopLeft : rt::AdPosition::TopRight);
  bannerView->LoadAd(createAdRequest());
  // Loaded ahead but kept out of sight until showBanner().
  bannerView->Hide();
}

void AdsManager::showBanner() {
  if (bannerView) bannerView->Show();
}

void AdsManager::hideBanner() {
  if (bannerView) bannerView->Hide();
}

// ---- The first interstitial ----

void AdsManager::requestInterstitial() {
  rt::AdSdk* sdk = Sdk();
  if (!sdk) return;
  // Each request makes a new ad object and drops the manager's reference to the old one, so
  // IsLoaded() answers for the new ad from here on.
  interstitial = sdk->CreateInterstitial(GameSettings().interstitialUnitId);
  interstitial->LoadAd(createAdRequest());
}

// Requests a new ad only after showing one. An ad that is not loaded yet is left alone, so its
// pending load is not thrown away.
void AdsManager::onloadinggame() {
  if (!interstitial || !interstitial->IsLoaded()) return;
  interstitial->Show();
  requestInterstitial();
}

void AdsManager::Levelfail() {
  onloadinggame();
}

void AdsManager::ShowInterstitail() {
  if (interstitial && interstitial->IsLoaded())
    interstitial->Show();
  else
    showPalloxInsterstitial = true;
  // Unlike onloadinggame, this requests whether or not an ad was shown, so an ad still loading is
  // replaced by a new request.
  requestInterstitial();
}

void AdsManager::showapalloxme() {
  if (interstitial) interstitial->Show();  // the SDK refuses one that is not loaded
  requestInterstitial();
}

bool AdsManager::PalloxAvailable() const {
  return interstitial && interstitial->IsLoaded();
}

bool AdsManager::inad() const {
  return interstitial && interstitial->IsLoaded();
}

void AdsManager::HidePalloxInterstitial() {
  showPalloxInsterstitial = false;
}

// requestInterstitial attaches no handlers, so the ad's own close event does not lead here; the
// method is offered by name in Operations().
void AdsManager::palloxClosed() {
  rt::Log::Debug("interstitial closed.");
  requestInterstitial();
}

// ---- The start-up interstitial ----

void AdsManager::RequestInterstitial1() {
  rt::AdSdk* sdk = Sdk();
  if (!sdk) {
    // No ad SDK at all is a load that failed: the start scene moves on.
    HandleOnAdFailedToLoad1("no ad SDK");
    return;
  }
  interstitial1 = sdk->CreateInterstitial(GameSettings().startupInterstitialUnitId);
  // The handlers hold a Ref rather than this, because the ad may report after the manager has been
  // destroyed.
  const rt::Ref<AdsManager> self(this);
  interstitial1->OnAdClosed += [self] {
    if (self) self->HandleOnAdClosed1();
  };
  interstitial1->OnAdFailedToLoad += [self](const std::string& message) {
    if (self) self->HandleOnAdFailedToLoad1(message);
  };
  interstitial1->OnAdLoaded += [self] {
    if (self) self->HandleOnAdloaded();
  };
  // Comes after the handlers are attached: a load that finished or failed at once would otherwise
  // go unheard and leave the start scene waiting.
  interstitial1->LoadAd(createAdRequest());
}

// Shows the ad now or parks it. If the load completes while the focus is lost, startupAdWaiting_
// becomes true and no scene is loaded; the next OnApplicationFocus(true) shows the ad.
void AdsManager::HandleOnAdloaded() {
  if (!BackgroundChecker::RunningInBackground()) {
    ShowStartupAd();
    return;
  }
  // Not shown now; it shows as soon as the player is back, so the start scene moves on.
  startupAdWaiting_ = true;
}

void AdsManager::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus || !startupAdWaiting_) return;
  // Cleared before showing, so that a later focus change, such as one after the ad itself, does
  // not show it a second time.
  startupAdWaiting_ = false;
  ShowStartupAd();
}

// The outcome is read from IsLoaded() after the show. An ad that went up no longer counts as
// loaded, and its OnAdClosed brings the next scene; one still loaded was refused and will send no
// close event, so the scene is loaded here.
void AdsManager::ShowStartupAd() {
  if (interstitial1) interstitial1->Show();
  // One the SDK would not show (another ad is up) leaves nothing to wait for.
  if (!interstitial1 || interstitial1->IsLoaded()) LoadSceneAfterStart();
}

void AdsManager::HandleOnAdClosed1() {
  LoadSceneAfterStart();
}

// A failed load ends the start-up flow just as a closed ad does, so the player is not held at the
// start scene.
void AdsManager::HandleOnAdFailedToLoad1(const std::string&) {
  LoadSceneAfterStart();
}

// ---- The ad SDK's rewarded video ----

void AdsManager::RequestRewardBasedVideo(const std::string&) {
  rt::AdSdk* sdk = Sdk();
  if (!sdk) return;
  // Read before the pointer is set. The SDK hands out the same video object for later requests, so
  // the handlers are attached on the first one only; adding them again would run each twice per
  // event.
  const bool first = rewardBasedVideo == nullptr;
  rewardBasedVideo = &sdk->RewardBasedVideo();
  if (first) {
    rt::RewardBasedVideoAd& v = *rewardBasedVideo;
    const rt::Ref<AdsManager> self(this);
    v.OnAdLoaded += [self] {
      if (self) self->HandleRewardBasedVideoLoaded();
    };
    v.OnAdFailedToLoad += [self](const std::string& message) {
      if (self) self->HandleRewardBasedVideoFailedToLoad(message);
    };
    v.OnAdOpening += [self] {
      if (self) self->HandleRewardBasedVideoOpened();
    };
    v.OnAdStarted += [self] {
      if (self) self->HandleRewardBasedVideoStarted();
    };
    v.OnAdRewarded += [self](const rt::AdReward& reward) {
      if (self) self->HandleRewardBasedVideoRewarded(reward);
    };
    v.OnAdClosed += [self] {
      if (self) self->HandleRewardBasedVideoClosed();
    };
  }
  // Runs on every call, so later requests just load the next video with the handlers already in
  // place.
  rewardBasedVideo->LoadAd(createAdRequest(), rewardedVideoID);
}

// False until the first request has set the pointer, as well as while a video is loading.
bool AdsManager::checkrewardedvidoe() const {
  return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdsManager::ShowRewardBasedVideo() {
  if (checkrewardedvidoe()) {
    rewardBasedVideo->Show();
    return;
  }
  // Prepares a video for a later press; it does not show by itself when it arrives, as the loaded
  // handler only logs.
  RequestRewardBasedVideo(rewardedVideoID);
  rt::Log::Debug("Reward based video ad is not ready yet.");
}

void AdsManager::HandleRewardBasedVideoLoaded() {
  rt::Log::Debug("HandleRewardBasedVideoLoaded event received.");
}

void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  rt::Log::Debug(std::string("HandleRewardBasedVideoFailedToLoad event received with message: ") +
                 message);
}

void AdsManager::HandleRewardBasedVideoOpened() {
  rt::Log::Debug("HandleRewardBasedVideoOpened event received");
}

void AdsManager::HandleRewardBasedVideoStarted() {
  rt::Log::Debug("HandleRewardBasedVideoStarted event received");
}

void AdsManager::HandleRewardBasedVideoClosed() {
  rt::Log::Debug("HandleRewardBasedVideoClosed event received");
  // A video is used up once shown, so the next is requested as soon as this one closes.
  RequestRewardBasedVideo(rewardedVideoID);
}

void AdsManager::HandleRewardBasedVideoRewarded(const rt::AdReward& reward) {
  std::string line = "HandleRewardBasedVideoRewarded event received for ";
  line += rt::FormatFloat(static_cast<float>(reward.Amount));
  line += ' ';
  line += reward.Type;
  rt::Log::Debug(line);
  // Leaves a stored mark instead of paying: coins and energy are untouched here. The flush writes
  // the mark out at once.
  rt::PrefStore& prefs = engine().prefs();
  prefs.SetString("GetReward", "true");
  prefs.Flush();
}

// ---- The video-ad SDK ----

void AdsManager::InitVidnetadd(const std::string& id) {
  if (rt::VideoAdSdk* video = Video()) video->Initialize(id, true);
}

// Asks without naming a placement, while onlevelFailnew asks for "rewardedVideo"; fill rates are
// set per placement, so the two answers can differ.
bool AdsManager::rewardvidnet() const {
  const rt::VideoAdSdk* video = Video();
  return video && video->IsReady();
}

// Passes no result callback, so nothing is paid however the video ends. LevelComplete,
// ShowVidnetADS and onlevelpausenew all rely on this.
void AdsManager::showVidnet() {
  if (rewardvidnet()) Video()->Show();
}

void AdsManager::ShowVidnetADS() {
  showVidnet();
}

void AdsManager::LevelComplete() {
  showVidnet();
}

void AdsManager::onlevelpausenew() {
  showVidnet();
  rt::Log::Debug("hi");
}

// The result goes to HandleShowResult, whose body is empty, so this video pays nothing by itself.
void AdsManager::onlevelFailnew() {
  rt::VideoAdSdk* video = Video();
  if (video && video->IsReady("rewardedVideo"))
    video->Show("rewardedVideo", ResultTo(&AdsManager::HandleShowResult));
}

void AdsManager::onlevelcompletenew() {
  onlevelFailnew();
}

void AdsManager::oncoinp() {
  // Since this show's result pays nothing, a call to oncoinp pays the instant reward exactly once.
  onlevelFailnew();
  // Paid whether or not a video showed, before any result.
  PayReward(rewards.instant.coins, rewards.instant.energy);
}

void AdsManager::Rewardedvideo() {
  rt::Log::Debug("hjk");
  // No readiness test here: the show is left to the SDK, under whatever placement zoneId holds.
  if (rt::VideoAdSdk* video = Video()) video->Show(zoneId, ResultTo(&AdsManager::HandleShowResult));
}

// Differs from Rewardedvideo in its handler: HandleShowResult1 pays the watched-video reward.
void AdsManager::Rewardedvideo1() {
  rt::Log::Debug("hjk");
  if (rt::VideoAdSdk* video = Video())
    video->Show(zoneId, ResultTo(&AdsManager::HandleShowResult1));
}

void AdsManager::HandleShowResult(ShowResult) {}

// A skipped or failed video pays nothing; only Finished adds the watchedVideo coins and energy.
void AdsManager::HandleShowResult1(ShowResult result) {
  if (result == ShowResult::Finished)
    PayReward(rewards.watchedVideo.coins, rewards.watchedVideo.energy);
}

void AdsManager::showRewardedVidnet() {
  if (rewardvidnet()) ShowRewardedVidnetADS();
}

void AdsManager::ShowRewardedVidnetADS() {
  if (!rewardvidnet()) {
    rt::Log::Debug("Failed to fetch the video ad: none is ready.");
    return;
  }
  // Built on the first show and reused after that. It captures nothing, so it does not depend on
  // the manager's lifetime, and it only logs the result without paying.
  if (!rewardedVidnetOptions_.resultCallback)
    rewardedVidnetOptions_.resultCallback = [](ShowResult result) {
      const std::string name = rt::ShowResultName(result);
      rt::Log::Debug(name);
      if (result == ShowResult::Finished)
        rt::Log::Debug("Watched full Video . Result was :: " + name);
      else
        rt::Log::Debug("No award given. Result was :: " + name);
    };
  Video()->Show(rewardedVidnetOptions_);
}

// ---- The house ad when a level is left ----

void AdsManager::onlevelquitnew() {
  // A loaded house ad comes first, and its replacement is created right after the show so that the
  // next exit can have one. A house ad still loading is kept for later, and the video-ad SDK gets
  // this exit.
  if (Tandril::TandrilInterstitialAd* house = tandrilInterstitial.get(); house && house->loaded) {
    house->Show();
    tandrilInterstitial = Tandril::TandrilInterstitialAd::Create();
    return;
  }
  if (rt::VideoAdSdk* video = Video()) video->Show();
}

std::span<const rt::Operation> AdsManager::Operations() const {
  // Static, so the returned span stays valid after the call. Levelquit, Levelbackpress and showrew
  // have empty bodies: calling them by name is accepted and does nothing.
  static constexpr rt::Operation kOps[] = {
      rt::Op<&AdsManager::onloadinggame>("onloadinggame"),
      rt::Op<&AdsManager::onlevelFailnew>("onlevelFailnew"),
      rt::Op<&AdsManager::onlevelcompletenew>("onlevelcompletenew"),
      rt::Op<&AdsManager::ShowVidnetADS>("ShowVidnetADS"),
      rt::Op<&AdsManager::showVidnet>("showVidnet"),
      rt::Op<&AdsManager::RequestInterstitial1>("RequestInterstitial1"),
      rt::Op<&AdsManager::ShowRewardBasedVideo>("ShowRewardBasedVideo"),
      rt::Op<&AdsManager::oncoinp>("oncoinp"),
      rt::Op<&AdsManager::showBanner>("showBanner"),
      rt::Op<&AdsManager::hideBanner>("hideBanner"),
      rt::Op<&AdsManager::showapalloxme>("showapalloxme"),
      rt::Op<&AdsManager::ShowInterstitail>("ShowInterstitail"),
      rt::Op<&AdsManager::Levelfail>("Levelfail"),
      rt::Op<&AdsManager::LevelComplete>("LevelComplete"),
      rt::Op<&AdsManager::onlevelpausenew>("onlevelpausenew"),
      rt::Op<&AdsManager::onlevelquitnew>("onlevelquitnew"),
      rt::Op<&AdsManager::showRewardedVidnet>("showRewardedVidnet"),
      rt::Op<&AdsManager::ShowRewardedVidnetADS>("ShowRewardedVidnetADS"),
      rt::Op<&AdsManager::Rewardedvideo>("Rewardedvideo"),
      rt::Op<&AdsManager::Rewardedvideo1>("Rewardedvideo1"),
      rt::Op<&AdsManager::HidePalloxInterstitial>("HidePalloxInterstitial"),
      rt::Op<&AdsManager::palloxClosed>("palloxClosed"),
      rt::Op<&AdsManager::Levelquit>("Levelquit"),
      rt::Op<&AdsManager::Levelbackpress>("Levelbackpress"),
      rt::Op<&AdsManager::showrew>("showrew"),
  };
  return kOps;
}

// ---- adInitialize ----

void adInitialize::Awake() {
  // Placed before the once-per-run test so that each return to this scene restarts a clock that
  // was left stopped.
  engine().SetTimeScale(1);
  if (!initializeOnce()) return;
  // Cleared before the manager is looked up, so the set-up is attempted once per run even when no
  // manager is found.
  initializeOnce() = false;
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return;
  // The SDK is initialized before the interstitial and rewarded requests below, which depend on
  // it.
  ads->initm();
  // Affects banners created from now on, since initPalloxBanner reads the flag at creation.
  AdsManager::BannerAtLeft() = true;
  ads->requestInterstitial();
  ads->RequestRewardBasedVideo(palloxRewardedVideo);
  if (rt::VideoAdSdk* video = Video()) video->Initialize(GameSettings().videoGameId, false);
  ads->tandrilads();
  engine().sleepTimeout = -1;  // the screen never dims
}

void adInitialize::ShowInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitail();
}

void adInitialize::hideInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->HidePalloxInterstitial();
}

void adInitialize::requestPalloxRewarded() {
  if (AdsManager* ads = AdsManager::Instance()) ads->RequestRewardBasedVideo(palloxRewardedVideo);
}

std::span<const rt::Operation> adInitialize::Operations() const {
  // ShowNextLevel is listed although its body is empty, so a call by that name does nothing.
  static constexpr rt::Operation kOps[] = {
      rt::Op<&adInitialize::ShowInterstitial>("ShowInterstitial"),
      rt::Op<&adInitialize::hideInterstitial>("hideInterstitial"),
      rt::Op<&adInitialize::requestPalloxRewarded>("requestPalloxRewarded"),
      rt::Op<&adInitialize::ShowNextLevel>("ShowNextLevel"),
  };
  return kOps;
}

}  // namespace vd
