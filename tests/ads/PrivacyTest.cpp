// The start scene's consent, on its own and as the whole start-up of the game: first run,
// later runs, the start-up interstitial failing, and coming in while the game is away.
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "ads/BackgroundChecker.h"
#include "ads/privacyscripts.h"
#include "app/Game.h"
#include "platform/System.h"
#include "screens/SmallControls.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::privacyscripts;

// Drives the consent script in two ways: PrivacyTest builds privacyscripts by hand beside an
// AdsManager, while StartUpTest runs the complete game in a temporary folder and presses its
// controls by name. Both follow one path: consent in the "Removeadsss" pref, then the loading
// panel, then a request for the interstitial. In the full game, closing that ad or failing to get
// one leads to scene 1. Timed calls and ad loads advance only with engine steps, so the frame
// counts are part of what is checked.
class PrivacyTest : public vdtest::AdsTest {
 protected:
  PrivacyTest() {
    engine.SetSystem(&system);
    MakeSdks();
  }
  // The system member is destroyed before the inherited engine, so the engine has to let go of it
  // first.
  ~PrivacyTest() override { engine.SetSystem(nullptr); }

  // Both panels start inactive, so finding one active later proves that the script showed it.
  privacyscripts& Scripts() {
    auto& panel = engine.CreateObject("ConsentUI");
    panel.SetActive(false);
    auto& loading = engine.CreateObject("StartLoadingUI");
    loading.SetActive(false);
    auto& o = engine.CreateObject("Privacy");
    o.AddComponent<rt::Toggle>();
    auto& p = o.AddComponent<privacyscripts>();
    p.privacypanelgo = panel;
    p.loadingpanelnew = loading;
    return p;
  }
  static bool Active(const rt::Ref<rt::SceneObject>& o) { return o && o->activeSelf(); }

  rt::RecordingSystem system;
};

TEST_F(PrivacyTest, FirstRunShowsThePanelThroughAZeroDelayCallAndContinueStoresConsent) {
  vd::AdsManager& m = Manager();
  privacyscripts& p = Scripts();
  EXPECT_FALSE(Active(p.privacypanelgo));
  Frames(1);  // started, and the step on this frame's timed calls
  EXPECT_TRUE(Active(p.privacypanelgo));
  EXPECT_TRUE(p.togglebtn);
  RunFor(5);
  EXPECT_FALSE(m.interstitial1);  // waits for the player
  p.onnextlevelnew();
  EXPECT_EQ(prefs.GetInt("Removeadsss"), 1);
  EXPECT_FALSE(Active(p.privacypanelgo));
  EXPECT_TRUE(Active(p.loadingpanelnew));
  // The panels swap inside onnextlevelnew itself, but the interstitial is there only after another
  // step.
  Frames(1);
  EXPECT_TRUE(m.interstitial1);
}

TEST_F(PrivacyTest, StoredConsentSkipsThePanelAndAsksTwoZeroDelayStepsLater) {
  // Values other than 1, even a negative one, count as stored consent.
  for (const int stored : {1, 5, -3}) {
    SCOPED_TRACE(stored);
    prefs.SetInt("Removeadsss", stored);
    vd::AdsManager& m = Manager();
    privacyscripts& p = Scripts();
    Frames(1);  // started, and privacypanelactive on this frame's timed calls
    EXPECT_TRUE(Active(p.loadingpanelnew));
    EXPECT_FALSE(m.interstitial1);
    Frames(1);  // onnextlevelnewwwwww
    EXPECT_FALSE(m.interstitial1);
    Frames(1);  // onnextlevellsssss
    EXPECT_TRUE(m.interstitial1);
    EXPECT_FALSE(Active(p.privacypanelgo));
    RunFor(2);
    EXPECT_FALSE(Active(p.privacypanelgo));
    engine.Destroy(p.gameObject());
    engine.Destroy(m.gameObject());
    Frames(1);
    // The static pointer outlives the round's manager, so it is cleared to let the next round
    // begin without one.
    vd::AdsManager::_instance = nullptr;
  }
}

TEST_F(PrivacyTest, ThePolicyLinkOpensTheSettingsPageAsOftenAsPressed) {
  settings.privacyPolicyUrl = "https://policy.example/p?lang=en";
  vd::Tandril::UsePromoSettings(settings);
  privacyscripts& p = Scripts();
  Frames(2);
  for (int i = 0; i < 3; ++i)
    p.privacypolicyread();
  EXPECT_EQ(system.opened, std::vector<std::string>(3, "https://policy.example/p?lang=en"));
  EXPECT_TRUE(Active(p.privacypanelgo));
  // Opening the policy is not consent: the key still reads 0 and the panel stays up.
  EXPECT_EQ(prefs.GetInt("Removeadsss"), 0);
}

TEST_F(PrivacyTest, ToggleChangesAreLoggedOnly) {
  privacyscripts& p = Scripts();
  rt::LogRecorder log;
  p.ontoglevaluechange();
  p.tooglechangednew(true);
  EXPECT_TRUE(log.Contains("toogleture"));
  EXPECT_EQ(prefs.GetInt("Removeadsss"), 0);
}

// ---- The whole start-up, through the game's own start ----

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() = default;
  // The game goes before the promo settings are put back to defaults; left as they were, they
  // would carry over into later tests in the same process.
  ~StartUpTest() override {
    game.reset();
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }

  // Drops the old game before opening another on the same folder, so a second Start finds the
  // prefs the first one saved.
  void Start(bool ads, std::vector<std::string> overrides = {}) {
    game.reset();
    vd::GameOptions options;
    options.ads = ads;
    if (ads) options.overrides = {"adLatencySeconds=0.5", "adCloseAfterSeconds=1"};
    options.overrides.insert(options.overrides.end(), overrides.begin(), overrides.end());
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->OpenFirstScene();
  }
  rt::Engine& engine() { return game->engine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine().Step(1.0 / 60);
      // Latched after each step, so a panel that shows for a single frame is still noticed.
      consentSeen = consentSeen || engine().Find("ConsentUI");
    }
  }
  // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole number
  // does not lose a step: 1.1 s gives 66.
  void RunFor(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  bool Click(std::string_view name) {
    if (!vdtest::PressControl(engine(), name)) return false;
    Frames(1);
    return true;
  }
  void Focus(bool focus) {
    rt::InputEvent e{rt::InputEvent::Kind::Focus};
    e.flag = focus;
    engine().Post(e);
    Frames(1);
  }
  int Scene() { return engine().activeSceneIndex(); }
  bool Shown(std::string_view name) { return engine().Find(name) != nullptr; }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
  bool consentSeen = false;
};

TEST_F(StartUpTest, FirstRunAsksThenTheInterstitialLeadsOnAndALaterRunDoesNotAsk) {
  Start(true);
  Frames(3);
  EXPECT_EQ(Scene(), 0);
  ASSERT_TRUE(Shown("ConsentUI"));
  // Passes whether the press is refused or is taken without storing consent.
  EXPECT_FALSE(Click("onnextlevelnew") && game->prefs().GetInt("Removeadsss") != 0)
      << "continuing needs the tick";
  ASSERT_TRUE(Click("ontoglevaluechange"));
  ASSERT_TRUE(Click("onnextlevelnew"));
  EXPECT_EQ(game->prefs().GetInt("Removeadsss"), 1);
  EXPECT_EQ(rt::PrefStore(game->prefs().file()).GetInt("Removeadsss"), 1) << "on the disk at once";
  EXPECT_TRUE(Shown("StartLoadingUI"));
  RunFor(1);
  ASSERT_TRUE(Shown(rt::kAdOverlayName));
  EXPECT_EQ(Scene(), 0);
  // The ad loads in about 30 frames, so after the first 60 it has been up for roughly half a
  // second; this second carries it past the one-second close delay.
  RunFor(1);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(2);
  EXPECT_EQ(Scene(), 1);
  EXPECT_FALSE(Shown(rt::kAdOverlayName));

  // The next start of the game: the consent is remembered.
  Start(true);
  // Start leaves this flag alone and the first run has set it, so it is cleared before the new
  // game's first step.
  consentSeen = false;
  Frames(3);
  EXPECT_TRUE(Shown("StartLoadingUI"));
  RunFor(1);
  EXPECT_FALSE(consentSeen);
  ASSERT_TRUE(Shown(rt::kAdOverlayName));
  RunFor(1);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(2);
  EXPECT_EQ(Scene(), 1);
  EXPECT_EQ(engine().FindObjectsOfType<vd::AdsManager>(true).size(), 1u);
}

TEST_F(StartUpTest, AStartUpAdThatCannotLoadMovesOnAtOnce) {
  const struct {
    const char* name;
    bool ads;
    std::vector<std::string> overrides;
    // With ads, 40 covers the three zero-delay steps and the 30 frames of load latency, with a few
    // to spare.
    int frames;  // by when scene 1 is there
  } cases[] = {
      {"load failure", true, {"adForcedOutcome=loadfail"}, 40},
      {"no fill", true, {"startupInterstitialFillRate=0"}, 40},
      {"a run without ads", false, {}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.ads, c.overrides);
    // Written before the first step, when the script looks for consent; without it the panel would
    // wait for a press and scene 1 would not come.
    game->prefs().SetInt("Removeadsss", 1);
    Frames(c.frames);
    EXPECT_EQ(Scene(), 1);
    EXPECT_FALSE(Shown(rt::kAdOverlayName));
  }
}

TEST_F(StartUpTest, AStartUpAdThatLoadsWhileAwayShowsWhenThePlayerIsBack) {
  Start(true);
  game->prefs().SetInt("Removeadsss", 1);
  Frames(4);  // the interstitial is on its way
  Focus(false);
  EXPECT_TRUE(vd::BackgroundChecker::RunningInBackground());
  // These 180 frames far outlast the 30-frame load, so the ad becomes ready while the focus is
  // away.
  RunFor(3);
  EXPECT_FALSE(Shown(rt::kAdOverlayName));  // never shown behind the player's back
  EXPECT_EQ(Scene(), 0);
  Focus(true);
  Frames(1);
  ASSERT_TRUE(Shown(rt::kAdOverlayName));
  RunFor(1.1);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(2);
  EXPECT_EQ(Scene(), 1);
}

}  // namespace
