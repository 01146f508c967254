#pragma once
// Our in-process stand-in of the ad SDK (banner, interstitial units, one process-wide rewarded
// video), and the simulated ad network both ad stand-ins share.
//
// It behaves like a real network: a load answers after a latency with a fill drawn from the
// engine's seeded generator (or, made without a network, fails at once as an SDK does offline);
// answers and every other event come on the main loop (the engine's poller step), never from a
// thread; a shown ad is a kept full-screen overlay ("Ad") above every other canvas, with a
// countdown and the controls "Ad/Skip" and "Ad/Close". A video reports its reward only when it has
// played to the end.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace rt {

class Engine;
class Text;

// What every load and show comes to. Natural: the network's fill rate and the viewer decide.
enum class AdOutcome { Natural, NoFill, LoadFailure, Skipped, Finished };

struct AdNetworkOptions {
  // False: there is no network at all. Every load fails at once with kNoNetworkMessage, taking
  // nothing from the generator, and none of the numbers below matters.
  bool available = true;
  double latencySeconds = 2;  // real seconds from a load to its answer
  double defaultFillRate = 1;
  std::map<std::string, double, std::less<>> fillRates;  // by unit id or placement name
  AdOutcome outcome = AdOutcome::Natural;
  std::string failMessage = "Network error";  // the message of a forced load failure
  double closeAfterSeconds = 5;               // an interstitial's countdown before Close shows
  double videoSeconds = 15;                   // a video's length
  double skipAfterSeconds = 5;                // when a video's Skip shows
  double retrySeconds = 30;                   // a placement that got no fill asks again
  // The video SDK's named placements, as set up with the network; the default one always is.
  std::vector<std::string> placements;
};

// What a load hears when there is no network.
inline constexpr const char* kNoNetworkMessage = "No network connection";

// The overlay's names, for scripts and the bot.
inline constexpr const char* kAdOverlayName = "Ad";
inline constexpr const char* kAdCloseName = "Ad/Close";
inline constexpr const char* kAdSkipName = "Ad/Skip";
inline constexpr const char* kAdBannerName = "Ad/Banner";
inline constexpr int kAdSortingOrder = 5000;  // above the loading screen and the house ads

// One ad on the screen and what the SDK wants to hear about it.
struct AdShow {
  enum class Kind { Interstitial, Video };
  Kind kind = Kind::Interstitial;
  std::function<void()> opened;
  std::function<void()> started;    // a video starts playing
  std::function<void()> completed;  // a video played to its end
  std::function<void(bool completed)> closed;
};

// The simulated network and screen both ad stand-ins sit on.
class AdNetwork {
 public:
  AdNetwork(Engine& engine, AdNetworkOptions options);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  const AdNetworkOptions& options() const { return options_; }
  Engine& engine() const { return engine_; }
  bool available() const { return options_.available; }

  // Asks for an ad of `unit`; `answer` gets "" when filled, else the failure's message.
  void Load(std::string unit, std::function<void(const std::string& error)> answer,
            double delay = -1);
  // Calls `event` on the main loop's next poll.
  void Post(std::function<void()> event);
  // Puts the ad on the screen; false (and nothing shown) while another is there.
  bool Show(AdShow show);
  bool showing() const;
  // Loads asked for so far, answered or not.
  int loadsRequested() const;

 private:
  struct State;
  Engine& engine_;
  AdNetworkOptions options_;
  std::shared_ptr<State> state_;
};

// The SDK's standard request: no targeting, no extras.
struct AdRequest {};

enum class AdPosition { TopLeft, TopRight };
enum class AdSize { Banner };

struct AdReward {
  double Amount = 0;
  std::string Type;
};

// Handlers attached with +=, called in the order attached.
template <class... A>
class AdEvent {
 public:
  void operator+=(std::function<void(A...)> handler) { handlers_.push_back(std::move(handler)); }
  size_t handlerCount() const { return handlers_.size(); }
  void Raise(const A&... args) const {
    const auto copy = handlers_;  // a handler may attach another
    for (const auto& h : copy)
      if (h) h(args...);
  }

 private:
  std::vector<std::function<void(A...)>> handlers_;
};

class BannerView {
 public:
  BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();

  const std::string& unitId() const { return unitId_; }
  AdPosition position() const { return position_; }
  bool loaded() const { return *loaded_; }
  bool shown() const { return shown_; }
  // The banner's object on the screen, once loaded and shown.
  SceneObject* view() const { return view_.get(); }

 private:
  void Refresh();
  AdNetwork& network_;
  std::string unitId_;
  AdPosition position_;
  std::shared_ptr<bool> loaded_ = std::make_shared<bool>(false);
  bool shown_ = true;
  Ref<SceneObject> view_;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdNetwork& network, std::string unitId);

  AdEvent<> OnAdLoaded;
  AdEvent<std::string> OnAdFailedToLoad;  // the network's message
  AdEvent<> OnAdClosed;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  // Shows it when loaded; an ad shows once.
  void Show();
  const std::string& unitId() const { return unitId_; }

 private:
  AdNetwork& network_;
  std::string unitId_;
  bool loading_ = false;
  bool loaded_ = false;
};

// The one rewarded video of the process.
class RewardBasedVideoAd {
 public:
  explicit RewardBasedVideoAd(AdNetwork& network) : network_(network) {}

  AdEvent<> OnAdLoaded;
  AdEvent<std::string> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdStarted;
  AdEvent<AdReward> OnAdRewarded;
  AdEvent<> OnAdClosed;

  // A load while one is on its way is the same load.
  void LoadAd(const AdRequest& request, std::string unitId);
  bool IsLoaded() const { return loaded_; }
  void Show();
  int loadCalls() const { return loadCalls_; }

  AdReward reward{1, "reward"};  // what a finished video pays, as the network reports it

 private:
  AdNetwork& network_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  bool loading_ = false;
  bool loaded_ = false;
  int loadCalls_ = 0;
};

class AdSdk {
 public:
  AdSdk(Engine& engine, AdNetworkOptions options);
  ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // The SDK of this process, none before one is made: the game reaches it as it would reach a
  // real SDK's statics.
  static AdSdk* Current();

  void Initialize(std::string appId);
  bool initialized() const { return !appId_.empty(); }
  const std::string& appId() const { return appId_; }

  std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size, AdPosition position);
  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId);
  RewardBasedVideoAd& RewardBasedVideo() { return rewarded_; }

  AdNetwork& network() { return network_; }

 private:
  AdNetwork network_;
  RewardBasedVideoAd rewarded_;
  std::string appId_;
};

// True when this run's ad SDK sits on no network at all, so no ad can ever come: the game then
// offers no video and waits for none. False with a network, and with no SDK made at all.
bool NoAdNetwork();

}  // namespace rt
