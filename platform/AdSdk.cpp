/*
 * Plays the part of an ad network inside the engine: a load is answered after a delay, and a shown
 * ad is an overlay with a countdown. The banner, interstitial and rewarded objects queue their
 * loads on AdNetwork and raise their events from its callbacks, where an empty error string means
 * the ad has loaded. Everything moves forward in State::Poll, which the engine reaches through a
 * poller: posted events first, then the answers that are due, then the ad on the screen. One
 * full-screen ad can be up at a time.
 */
#include "platform/AdSdk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace rt {

// ---- The network ----

struct AdNetwork::State {
  // A load waiting for its answer; order settles which goes first when two fall due together.
  struct Pending {
    double due;
    uint64_t order;
    std::string unit;
    std::function<void(const std::string&)> answer;
  };

  Engine* engine;
  AdNetworkOptions options;
  std::vector<Pending> pending;
  std::vector<std::function<void()>> events;
  uint64_t nextOrder = 0;
  int loads = 0;

  // The ad on the screen.
  bool active = false;
  AdShow show;
  double shownAt = 0;
  bool openedSent = false;
  bool completed = false;
  bool skipClicked = false;
  bool closeClicked = false;
  Ref<SceneObject> root;
  Ref<Text> countdown;
  Ref<SceneObject> skip;
  Ref<SceneObject> close;

  // Real time, so loads and countdowns go on while the game clock is stopped.
  double now() const { return engine->time().realtimeSinceStartup; }

  // Returns an empty string for a filled request, otherwise the error. It is asked when the load
  // falls due. A missing network comes before a fixed outcome, and a fixed outcome before the fill
  // rates.
  std::string Answer(const std::string& unit) {
    if (!options.available) return kNoNetworkMessage;
    switch (options.outcome) {
      case AdOutcome::NoFill:
        return "No fill";
      case AdOutcome::LoadFailure:
        return options.failMessage;
      default:
        break;
    }
    const auto it = options.fillRates.find(unit);
    const double rate = it != options.fillRates.end() ? it->second : options.defaultFillRate;
    // Whole rates take nothing from the generator, so a run without ads draws what it always did.
    if (rate >= 1) return "";
    if (rate <= 0) return "No fill";
    // Only a rate between 0 and 1 draws: at 0.3, a draw of 0.25 fills and one of 0.5 does not.
    return engine->random().Value() < rate ? "" : "No fill";
  }

  void Poll();
  void Tick();
  void Finish(bool watched);
  void BuildOverlay(const std::weak_ptr<State>& self);
};

namespace {

Text& AddText(Engine& e, SceneObject& parent, std::string name, std::string text, Vec2 anchor,
              Vec2 at, Vec2 size, float fontSize) {
  auto& o = e.CreateObject(std::move(name), &parent);
  o.AddComponent<RectTransform>().Place(anchor, at, size);
  auto& t = o.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  // The caption lies over its button and must not take the press from it.
  t.raycastTarget = false;
  return t;
}

SceneObject& AddButton(Engine& e, SceneObject& parent, std::string name, std::string caption,
                       Vec2 at, std::function<void()> onClick) {
  auto& o = e.CreateObject(std::move(name), &parent);
  o.AddComponent<RectTransform>().Place({1, 0}, at, {220, 100});
  o.AddComponent<Image>().sprite = "button";
  o.AddComponent<Button>().AddListener(std::move(onClick));
  auto& caption_ = AddText(e, o, "Caption", std::move(caption), {0.5f, 0.5f}, {}, {220, 100}, 40);
  caption_.color = {0, 0, 0, 1};
  // Starts hidden; Tick shows it once it may be used.
  o.SetActive(false);
  return o;
}

}  // namespace

// The listeners hold the state weakly, because the overlay belongs to the engine and must not keep
// the network's state alive.
void AdNetwork::State::BuildOverlay(const std::weak_ptr<State>& self) {
  Engine& e = *engine;
  auto& o = e.CreateObject(kAdOverlayName);
  // Keeps the ad up when the scene changes under it.
  e.DontDestroyOnLoad(o);
  o.AddComponent<Canvas>().sortingOrder = kAdSortingOrder;
  auto& shade = e.CreateObject("Ad/Shade", &o);
  shade.AddComponent<RectTransform>().Stretch();
  shade.AddComponent<Image>().color = {0.05f, 0.05f, 0.08f, 1};  // catches every press
  AddText(e, o, "Ad/Title",
          show.kind == AdShow::Kind::Video ? "Video advertisement" : "Advertisement", {0.5f, 0.5f},
          {0, -60}, {1200, 140}, 90);
  countdown = AddText(e, o, "Ad/Countdown", "", {0.5f, 0.5f}, {0, 80}, {1200, 80}, 44);
  root = o;
  // The controls only mark the press: the network acts on it in its poll, on the main loop.
  skip = AddButton(e, o, kAdSkipName, "Skip", {-40, 40}, [self] {
    if (auto s = self.lock()) s->skipClicked = true;
  });
  // Shares its place with Skip; Tick shows at most one of the two.
  close = AddButton(e, o, kAdCloseName, "Close", {-40, 40}, [self] {
    if (auto s = self.lock()) s->closeClicked = true;
  });
}

// Takes the ad down and reports the close. The state is cleared before closed is called, so that
// handler can show another ad at once.
void AdNetwork::State::Finish(bool watched) {
  AdShow done = std::move(show);
  show = {};
  active = false;
  if (SceneObject* o = root.get()) {
    o->SetActive(false);
    engine->Destroy(*o);
  }
  root = nullptr;
  if (done.closed) done.closed(watched);
}

// One step of the shown ad. The first tick sends the opening events; after that the elapsed time
// decides which control shows and whether a press counts.
void AdNetwork::State::Tick() {
  if (!active) return;
  if (!openedSent) {
    openedSent = true;
    if (show.opened) show.opened();
    if (show.kind == AdShow::Kind::Video && show.started) show.started();
    if (!active) return;
    // The fixed outcomes end the ad in its first tick: Skipped closes it unwatched, Finished
    // completes a video and then closes it.
    if (options.outcome == AdOutcome::Skipped) return Finish(false);
    if (options.outcome == AdOutcome::Finished) {
      if (show.kind == AdShow::Kind::Video && show.completed) show.completed();
      return Finish(true);
    }
  }
  const double elapsed = now() - shownAt;
  const auto secondsLeft = [elapsed](double total) {
    // Rounded up: 3.2 seconds into a total of 5 shows 2, and 0 appears only when the time is up.
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, total - elapsed))));
  };
  if (show.kind == AdShow::Kind::Interstitial) {
    const bool closable = elapsed >= options.closeAfterSeconds;
    if (close) close->SetActive(closable);
    if (countdown)
      countdown->text = closable ? "" : "Close in " + secondsLeft(options.closeAfterSeconds);
    if (closable && closeClicked) return Finish(true);
    // A press from before the ad may close is dropped, not saved for later.
    closeClicked = false;
    return;
  }
  if (!completed && elapsed >= options.videoSeconds) {
    // Set before the callback, so the reward is given once per showing.
    completed = true;
    if (show.completed) show.completed();
    if (!active) return;
  }
  if (skip) skip->SetActive(!completed && elapsed >= options.skipAfterSeconds);
  if (close) close->SetActive(completed);
  if (countdown)
    countdown->text =
        completed ? "Thanks for watching" : "Ends in " + secondsLeft(options.videoSeconds);
  if (completed && closeClicked) return Finish(true);
  // Completion is tested first, so a Skip pressed just as the video ends is ignored and the video
  // counts as watched.
  if (!completed && skipClicked && elapsed >= options.skipAfterSeconds) return Finish(false);
  skipClicked = closeClicked = false;
}

void AdNetwork::State::Poll() {
  // Most frames have nothing queued and nothing pending: then only the shown ad's tick is left.
  if (!events.empty()) {
    // The queue is emptied before the calls, so an event that posts another leaves this loop's
    // list alone and the new one waits for the next poll.
    auto due = std::exchange(events, {});
    for (auto& event : due)
      event();
  }
  if (pending.empty()) return Tick();
  const double t = now();
  // Due loads leave pending before they are answered, since an answer may call Load and add to
  // that list.
  std::vector<Pending> answered;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->due <= t) {
      answered.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(answered.begin(), answered.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& p : answered)
    p.answer(Answer(p.unit));
  Tick();
}

AdNetwork::AdNetwork(Engine& engine, AdNetworkOptions options)
    : engine_(engine), options_(std::move(options)), state_(std::make_shared<State>()) {
  state_->engine = &engine;
  state_->options = options_;
  // The engine cannot drop a poller: it holds the state weakly and outlives us safely.
  engine.AddPoller([weak = std::weak_ptr<State>(state_)] {
    if (auto s = weak.lock()) s->Poll();
  });
}

// Takes the overlay down without calling closed; loads still pending go with the state.
AdNetwork::~AdNetwork() {
  if (SceneObject* o = state_->root.get()) engine_.Destroy(*o);
}

// A negative delay means the network's own latency; zero or more replaces it. Even a wait of 0 is
// answered from a poll, never from inside this call.
void AdNetwork::Load(std::string unit, std::function<void(const std::string&)> answer,
                     double delay) {
  ++state_->loads;
  // Without a network the refusal comes at once; a retry still waits as it was asked to.
  const double latency = options_.available ? options_.latencySeconds : 0;
  const double wait = delay >= 0 ? delay : latency;
  state_->pending.push_back(
      {state_->now() + wait, state_->nextOrder++, std::move(unit), std::move(answer)});
}

void AdNetwork::Post(std::function<void()> event) {
  state_->events.push_back(std::move(event));
}

// Returns false and leaves the current ad alone if one is up, so the caller can keep its own ad
// for a later try.
bool AdNetwork::Show(AdShow show) {
  State& s = *state_;
  if (s.active) {
    Log::Debug("ad network: an ad is on the screen already");
    return false;
  }
  s.active = true;
  s.show = std::move(show);
  s.shownAt = s.now();
  s.openedSent = s.completed = s.skipClicked = s.closeClicked = false;
  s.BuildOverlay(state_);
  return true;
}

bool AdNetwork::showing() const {
  return state_->active;
}

int AdNetwork::loadsRequested() const {
  return state_->loads;
}

// ---- Banner ----

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize, AdPosition position)
    : network_(network), unitId_(std::move(unitId)), position_(position) {}

// The view is kept across scene changes, so it has to be removed here. The network must outlive
// the banner.
BannerView::~BannerView() {
  if (SceneObject* o = view_.get()) network_.engine().Destroy(*o);
}

void BannerView::LoadAd(const AdRequest&) {
  // loaded_ doubles as a sign of life: once the banner has let go of it, the answer returns before
  // touching this.
  network_.Load(unitId_, [this, weak = std::weak_ptr<bool>(loaded_)](const std::string& error) {
    auto loaded = weak.lock();
    if (!loaded) return;  // the banner is gone
    *loaded = error.empty();
    if (!error.empty()) Log::Debug("banner " + unitId_ + ": " + error);
    Refresh();
  });
}

void BannerView::Show() {
  shown_ = true;
  Refresh();
}

void BannerView::Hide() {
  shown_ = false;
  Refresh();
}

// The banner needs both a load and a Show, in either order. The view is built the first time both
// hold and then only switched on and off; a failed reload hides it.
void BannerView::Refresh() {
  const bool visible = *loaded_ && shown_;
  if (visible && !view_) {
    Engine& e = network_.engine();
    auto& root = e.CreateObject("AdBannerCanvas");
    e.DontDestroyOnLoad(root);
    // One below the full-screen ad, which therefore covers the banner.
    root.AddComponent<Canvas>().sortingOrder = kAdSortingOrder - 1;
    auto& banner = e.CreateObject(kAdBannerName, &root);
    const bool left = position_ == AdPosition::TopLeft;
    banner.AddComponent<RectTransform>().Place({left ? 0.0f : 1.0f, 0}, {}, {640, 100});
    banner.AddComponent<Image>().color = {0.9f, 0.9f, 0.9f, 1};
    view_ = root;
  }
  if (SceneObject* o = view_.get()) o->SetActive(visible);
}

// ---- Interstitial ----

InterstitialAd::InterstitialAd(AdNetwork& network, std::string unitId)
    : network_(network), unitId_(std::move(unitId)) {}

void InterstitialAd::LoadAd(const AdRequest&) {
  // A call during a load, or while a loaded ad waits to be shown, does nothing.
  if (loading_ || loaded_) return;
  loading_ = true;
  network_.Load(unitId_, [weak = weak_from_this()](const std::string& error) {
    auto self = weak.lock();
    if (!self) return;  // dropped before its answer came
    // Cleared before the events, so a failure handler can call LoadAd again at once.
    self->loading_ = false;
    if (error.empty()) {
      self->loaded_ = true;
      self->OnAdLoaded.Raise();
    } else {
      self->OnAdFailedToLoad.Raise(error);
    }
  });
}

void InterstitialAd::Show() {
  if (!loaded_) {
    Log::Debug("interstitial " + unitId_ + " is not loaded");
    return;
  }
  AdShow show;
  show.kind = AdShow::Kind::Interstitial;
  // The shown ad lives until it closes, even if its owner has let go of it.
  show.closed = [self = shared_from_this()](bool) { self->OnAdClosed.Raise(); };
  // A shown ad is used up and needs a new LoadAd; a refused one stays loaded.
  if (network_.Show(std::move(show))) loaded_ = false;
}

// ---- Rewarded video ----

void RewardBasedVideoAd::LoadAd(const AdRequest&, std::string unitId) {
  // Counts the calls turned away below as well.
  ++loadCalls_;
  if (loading_ || loaded_) return;
  loading_ = true;
  network_.Load(std::move(unitId),
                [this, weak = std::weak_ptr<char>(alive_)](const std::string& error) {
                  if (weak.expired()) return;
                  loading_ = false;
                  if (error.empty()) {
                    loaded_ = true;
                    OnAdLoaded.Raise();
                  } else {
                    OnAdFailedToLoad.Raise(error);
                  }
                });
}

void RewardBasedVideoAd::Show() {
  if (!loaded_) {
    Log::Debug("rewarded video is not loaded");
    return;
  }
  // The callbacks do not own this object, so each tests alive_ before using it.
  const std::weak_ptr<char> weak = alive_;
  AdShow show;
  show.kind = AdShow::Kind::Video;
  show.opened = [this, weak] {
    if (!weak.expired()) OnAdOpening.Raise();
  };
  show.started = [this, weak] {
    if (!weak.expired()) OnAdStarted.Raise();
  };
  // The reward comes only when the video has played to its end.
  show.completed = [this, weak] {
    if (!weak.expired()) OnAdRewarded.Raise(reward);
  };
  // Comes for a skipped video too, so it says nothing about a reward; when there is one, it has
  // already been raised.
  show.closed = [this, weak](bool) {
    if (!weak.expired()) OnAdClosed.Raise();
  };
  if (network_.Show(std::move(show))) loaded_ = false;
}

// ---- The SDK ----

namespace {
// The SDK made last, or null once that one is gone.
AdSdk* gCurrent = nullptr;
}

AdSdk::AdSdk(Engine& engine, AdNetworkOptions options)
    : network_(engine, std::move(options)), rewarded_(network_) {
  gCurrent = this;
}

AdSdk::~AdSdk() {
  // An older SDK that goes later must not clear the newer one's entry.
  if (gCurrent == this) gCurrent = nullptr;
}

AdSdk* AdSdk::Current() {
  return gCurrent;
}

// False when there is no SDK at all, so SceneLoader then keeps its full wait.
bool NoAdNetwork() {
  return gCurrent && !gCurrent->network().available();
}

void AdSdk::Initialize(std::string appId) {
  if (initialized()) return;
  appId_ = std::move(appId);
}

// The caller holds the only pointer; letting go of it removes the banner.
std::shared_ptr<BannerView> AdSdk::CreateBanner(std::string unitId, AdSize size,
                                                AdPosition position) {
  return std::make_shared<BannerView>(network_, std::move(unitId), size, position);
}

// Shared ownership is required here: LoadAd and Show take pointers to the ad from itself.
std::shared_ptr<InterstitialAd> AdSdk::CreateInterstitial(std::string unitId) {
  return std::make_shared<InterstitialAd>(network_, std::move(unitId));
}

}  // namespace rt
