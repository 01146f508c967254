#pragma once
// An engine with both ad stand-ins on a quick network, the game's settings without house ads,
// and a way to press the controls of the ad overlay.
#include <filesystem>
#include <memory>

#include "ads/AdsManager.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "platform/AdSdk.h"
#include "platform/UI.h"
#include "platform/VideoAdSdk.h"
#include "promo/PromoSupport.h"
#include "support/EngineFixture.h"

namespace vdtest {

// What the shipped content's videos pay, as the game gives it to the behaviours.
inline const vd::RewardContent& ShippedRewards() {
  static const vd::RewardContent rewards = [] {
    const vd::RewardContentResult loaded = vd::LoadRewardContent(vd::DefaultContentDir());
    if (!loaded.content) ADD_FAILURE() << loaded.error;
    return loaded.content.value_or(vd::RewardContent{});
  }();
  return rewards;
}

class AdsTest : public EngineTest {
 protected:
  AdsTest() { UseSettings(); }
  explicit AdsTest(const std::filesystem::path& storeFile) : EngineTest(storeFile) {
    UseSettings();
  }
  ~AdsTest() override {
    video.reset();
    sdk.reset();
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }

  void UseSettings() {
    settings.houseAds = false;
    vd::Tandril::UsePromoSettings(settings);
  }

  // Loads take half a second, videos three, Skip after one, Close of an interstitial after one.
  static rt::AdNetworkOptions Quick(rt::AdOutcome outcome = rt::AdOutcome::Natural) {
    rt::AdNetworkOptions o;
    o.latencySeconds = 0.5;
    o.videoSeconds = 3;
    o.skipAfterSeconds = 1;
    o.closeAfterSeconds = 1;
    o.retrySeconds = 5;
    o.outcome = outcome;
    o.placements = {"rewardedVideo"};
    return o;
  }
  void MakeSdks(rt::AdNetworkOptions options = Quick()) {
    sdk = std::make_unique<rt::AdSdk>(engine, options);
    video = std::make_unique<rt::VideoAdSdk>(engine, options);
  }
  // The run's manager on its own object, started.
  vd::AdsManager& Manager() {
    auto& m = engine.CreateObject("AdsManager").AddComponent<vd::AdsManager>();
    m.rewards = ShippedRewards();
    Frames(1);
    return m;
  }
  // Initialises both SDKs and loads every ad, as the start-up does.
  vd::AdsManager& StartedManager() {
    vd::AdsManager& m = Manager();
    m.initm();
    m.requestInterstitial();
    m.RequestRewardBasedVideo("");
    video->Initialize("game", false);
    RunFor(1);
    return m;
  }

  // A press on the named control, where a person would press it.
  bool Click(std::string_view name) {
    if (!vdtest::PressControl(engine, name)) return false;
    Frames(1);
    return true;
  }
  bool Shown(std::string_view name) const { return engine.Find(name) != nullptr; }

  vd::Settings settings;
  std::unique_ptr<rt::AdSdk> sdk;
  std::unique_ptr<rt::VideoAdSdk> video;
};

}  // namespace vdtest
