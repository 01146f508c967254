// The Shop's video rewards: what each button pays, when, and how long it rests.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdsFixture.h"
#include "ads/RewardPanel.h"

namespace {

using rt::AdOutcome;
using vd::GameStats;
using vd::RewardPanel;

// Presses the Shop's reward buttons by calling RewardPanel directly, steps the engine so ad
// results can arrive, then compares the GameStats counters, the stored prefs and whether the
// buttons are usable. Tests set up the SDKs first, then a started AdsManager, then the panel, and
// set the counters before the press. GameStats and AdsManager::_instance are static, so the loops
// over cases take down the panel, manager and SDKs and clear the pointer between rounds.
// RewardsOnDiskTest repeats the payments over a store file and reopens it to see what was really
// written, and the content test covers the parser that supplies the amounts.
class RewardPanelTest : public vdtest::AdsTest {
 protected:
  RewardPanelTest() = default;
  // Lets a derived fixture put the same prefs on a file of its choice.
  explicit RewardPanelTest(const std::filesystem::path& storeFile) : AdsTest(storeFile) {}

  // A Shop panel with its two buttons, like the battle scene's.
  RewardPanel& Panel() {
    auto& shop = engine.CreateObject("ShopUI");
    auto& panel = shop.AddComponent<RewardPanel>();
    // No game loads the content here, so the panel is given the shipped amounts by hand; the sums
    // expected below depend on them.
    panel.rewards = vdtest::ShippedRewards();
    for (const char* name : {"showvme", "showme"}) {
      auto& o = engine.CreateObject(name, &shop);
      o.AddComponent<rt::RectTransform>();
      o.AddComponent<rt::Button>();
      (std::string_view(name) == "showvme" ? panel.vme : panel.intme) = o;
    }
    return panel;
  }
  // A resting button is one that is not interactable; its object is not looked at for being
  // hidden.
  static bool Usable(const rt::Ref<rt::SceneObject>& o) {
    return o->GetComponent<rt::Button>()->interactable;
  }
  // Sets only the counters in memory, not the prefs, so a stored value found later must come from
  // the payment.
  void Counters(int coins, int energy) {
    GameStats::Get().coins = coins;
    GameStats::Get().energy = energy;
  }
  // A key that was never written reads as -1, which cannot pass for an amount.
  void ExpectPaid(int coins, int energy) {
    EXPECT_EQ(GameStats::Get().coins, coins);
    EXPECT_EQ(GameStats::Get().energy, energy);
    EXPECT_EQ(prefs.GetInt("coins", -1), coins);
    EXPECT_EQ(prefs.GetInt("energy", -1), energy);
  }
};

TEST_F(RewardPanelTest, TheVideoButtonPaysAsEachSourceAllows) {
  const struct {
    const char* name;
    double videoFill;     // the video SDK's placements
    double rewardedFill;  // the ad SDK's rewarded video
    AdOutcome outcome;
    int coins, energy;
    // Marks the paid cases too: in this table a button rests exactly when its press has paid.
    bool resting;
  } cases[] = {
      // The video SDK first: paid, and the button rests, only for a finished video.
      {"video finished", 1, 1, AdOutcome::Finished, 1250, 1150, true},
      {"video skipped", 1, 1, AdOutcome::Skipped, 1000, 1000, false},
      // Only the ad SDK's video: paid up front, before it starts, whatever comes of it.
      {"ad SDK video skipped", 0, 1, AdOutcome::Skipped, 1250, 1150, true},
      {"nothing ready", 0, 0, AdOutcome::Natural, 1000, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::AdNetworkOptions o = Quick(c.outcome);
    // Both video SDK placements share one rate, so 0 leaves that SDK with nothing and showvme has
    // to turn to the ad SDK's unit.
    o.fillRates = {{"video", c.videoFill},
                   {"rewardedVideo", c.videoFill},
                   {settings.rewardedUnitId, c.rewardedFill}};
    MakeSdks(o);
    vd::AdsManager& m = StartedManager();
    RewardPanel& panel = Panel();
    Counters(1000, 1000);
    panel.showvme();
    if (c.videoFill == 0 && c.rewardedFill == 1)
      ExpectPaid(1250, 1150);  // stored before the video has even started
    Frames(3);
    // Without a payment nothing need have been stored, so only the counters in memory are
    // compared.
    if (c.resting) {
      ExpectPaid(c.coins, c.energy);
    } else {
      EXPECT_EQ(GameStats::Get().coins, c.coins);
      EXPECT_EQ(GameStats::Get().energy, c.energy);
    }
    EXPECT_EQ(!Usable(panel.vme), c.resting);
    engine.Destroy(panel.gameObject());
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    vd::AdsManager::_instance = nullptr;
    // The first and third cases both end at 1250 and 1150, so values left in the store could hide
    // a payment that was not saved.
    prefs.DeleteAll();
  }
}

TEST_F(RewardPanelTest, TheVideoButtonRestsSixtySecondsOfGameTime) {
  MakeSdks(Quick(AdOutcome::Finished));
  StartedManager();
  RewardPanel& panel = Panel();
  panel.showvme();
  Frames(2);
  ASSERT_FALSE(Usable(panel.vme));
  engine.SetTimeScale(0);  // a screen stops the clock: the rest waits with it
  // Twice the rest in steps, yet with the time scale at 0 none of it counts.
  RunFor(120);
  EXPECT_FALSE(Usable(panel.vme));
  engine.SetTimeScale(1);
  // 59 seconds fall short of the 60, and the next 1.1 take the total past it.
  RunFor(59);
  EXPECT_FALSE(Usable(panel.vme));
  RunFor(1.1);
  EXPECT_TRUE(Usable(panel.vme));
}

TEST_F(RewardPanelTest, TheInstantButtonPaysEachUseEvenWithoutAVideoAndRestsThirtySeconds) {
  MakeSdks(Quick(AdOutcome::NoFill));
  StartedManager();
  RewardPanel& panel = Panel();
  Counters(0, 0);
  panel.showme();
  // Checked before any step: the 100 of each is paid and stored within the call, with no ad result
  // to wait for.
  ExpectPaid(100, 100);
  EXPECT_FALSE(Usable(panel.intme));
  // The two buttons rest separately.
  EXPECT_TRUE(Usable(panel.vme));
  RunFor(29.5);
  EXPECT_FALSE(Usable(panel.intme));
  RunFor(0.6);
  ASSERT_TRUE(Usable(panel.intme));
  // The second use adds to the first, 100 to 200, instead of setting a fixed amount.
  panel.showme();
  ExpectPaid(200, 200);
}

TEST_F(RewardPanelTest, ShowrewardsAddsFiveHundredCoinsOnlyAndStoresBothKeys) {
  for (const AdOutcome outcome : {AdOutcome::Finished, AdOutcome::Skipped}) {
    // The finished round stores coins; without this the skipped round would find that key and fail
    // its HasKey check.
    prefs.DeleteAll();
    MakeSdks(Quick(outcome));
    vd::AdsManager& m = StartedManager();
    RewardPanel& panel = Panel();
    Counters(20, 30);
    panel.showrewards();
    Frames(3);
    if (outcome == AdOutcome::Finished) {
      // 20 + 500 coins; the energy stays at 30 but is stored along with them.
      ExpectPaid(520, 30);
    } else {
      EXPECT_EQ(GameStats::Get().coins, 20);
      EXPECT_FALSE(prefs.HasKey("coins"));
    }
    EXPECT_TRUE(Usable(panel.vme));  // no rest for this one
    engine.Destroy(panel.gameObject());
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    vd::AdsManager::_instance = nullptr;
  }
}

TEST_F(RewardPanelTest, APanelGoneBeforeTheResultPaysNothingAndKeepsRunning) {
  MakeSdks();
  StartedManager();
  RewardPanel& panel = Panel();
  Counters(0, 0);
  panel.showvme();
  // The panel goes while its video is still running, so the result arrives with nobody left to
  // pay.
  engine.Destroy(panel.gameObject());
  RunFor(3.2);
  ASSERT_TRUE(Click(rt::kAdCloseName));
  Frames(1);
  EXPECT_EQ(GameStats::Get().coins, 0);
  EXPECT_FALSE(Shown(rt::kAdOverlayName));
}

TEST_F(RewardPanelTest, CheckadHidesItsButtonWhenNoVideoIsReady) {
  for (const bool ready : {true, false}) {
    // NoFill leaves no video to offer, which is what makes checkad switch off the object it sits
    // on.
    MakeSdks(Quick(ready ? AdOutcome::Natural : AdOutcome::NoFill));
    vd::AdsManager& m = StartedManager();
    auto& button = engine.CreateObject("VideoButton");
    button.AddComponent<vd::checkad>();
    Frames(1);
    EXPECT_EQ(button.activeSelf(), ready);
    engine.Destroy(button);
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    vd::AdsManager::_instance = nullptr;
  }
}

// The same panel over a store kept in a file.
class RewardsOnDiskTest : protected vdtest::StoreFile, public RewardPanelTest {
 protected:
  // StoreFile is the first base, so file is already constructed when it is passed on here and
  // outlives the store that uses it. Swapping the bases would hand over a path that does not exist
  // yet.
  RewardsOnDiskTest() : RewardPanelTest(file) {}
};

// Every reward is on the disk as soon as it is paid: the file, reopened, holds both counters.
TEST_F(RewardsOnDiskTest, EveryRewardIsOnTheDiskAsSoonAsItIsPaid) {
  using Pay = void (*)(RewardPanel&, vd::AdsManager&);
  const struct {
    const char* name;
    double videoFill, rewardedFill;  // the video SDK's placements, the ad SDK's video
    AdOutcome outcome;
    Pay pay;
    // Each case starts from a different thousand, so figures left in the file by an earlier one
    // cannot match: 1250 is never taken for 2250.
    int start, coins, energy;
  } cases[] = {
      {"the video button, watched", 1, 1, AdOutcome::Finished,
       [](RewardPanel& p, vd::AdsManager&) { p.showvme(); }, 1000, 1250, 1150},
      {"the video button on the ad SDK's video", 0, 1, AdOutcome::Skipped,
       [](RewardPanel& p, vd::AdsManager&) { p.showvme(); }, 2000, 2250, 2150},
      {"the instant button", 0, 0, AdOutcome::NoFill,
       [](RewardPanel& p, vd::AdsManager&) { p.showme(); }, 3000, 3100, 3100},
      {"five hundred for a watched video", 1, 1, AdOutcome::Finished,
       [](RewardPanel& p, vd::AdsManager&) { p.showrewards(); }, 4000, 4500, 4000},
      {"the HUD's video, watched", 1, 1, AdOutcome::Finished,
       [](RewardPanel&, vd::AdsManager& m) { m.HandleShowResult1(rt::ShowResult::Finished); }, 5000,
       5500, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::AdNetworkOptions o = Quick(c.outcome);
    o.fillRates = {{"video", c.videoFill},
                   {"rewardedVideo", c.videoFill},
                   {settings.rewardedUnitId, c.rewardedFill}};
    MakeSdks(o);
    vd::AdsManager& m = StartedManager();
    RewardPanel& panel = Panel();
    Counters(c.start, c.start);
    c.pay(panel, m);
    Frames(3);
    ASSERT_EQ(GameStats::Get().coins, c.coins);
    {
      // A second store reads the file while the fixture's own is still open, so it sees only what
      // has already been written out, not what closing would save.
      rt::PrefStore onDisk(file);
      EXPECT_EQ(onDisk.GetInt("coins", -1), c.coins);
      EXPECT_EQ(onDisk.GetInt("energy", -1), c.energy);
    }
    engine.Destroy(panel.gameObject());
    engine.Destroy(m.gameObject());
    video.reset();
    sdk.reset();
    Frames(1);
    vd::AdsManager::_instance = nullptr;
  }

  // The ad SDK's own reward event leaves its mark on the disk too.
  MakeSdks();
  // Calls the event handler directly, with no video shown; the mark it leaves is the string
  // "true", not the amount in the event.
  StartedManager().HandleRewardBasedVideoRewarded({10, "coins"});
  rt::PrefStore onDisk(file);
  EXPECT_EQ(onDisk.GetString("GetReward"), "true");
}

// What the shipped content pays, and each bound of the file named with its key.
TEST(RewardContent, ShippedRewardsAndBrokenOnesNamed) {
  const vd::RewardContent& shipped = vdtest::ShippedRewards();
  EXPECT_EQ(shipped.video.coins, 250);
  EXPECT_EQ(shipped.video.energy, 150);
  EXPECT_EQ(shipped.videoRest, 60);
  EXPECT_EQ(shipped.instant.coins, 100);
  EXPECT_EQ(shipped.instant.energy, 100);
  EXPECT_EQ(shipped.instantRest, 30);
  EXPECT_EQ(shipped.watchedVideo.coins, 500);
  EXPECT_EQ(shipped.watchedVideo.energy, 0);
  // Wraps the two varying parts around a fixed, valid instant reward, so a case can break one
  // value and leave the rest sound.
  const auto file = [](const std::string& video, const std::string& watched) {
    return R"({"shop": {"video": )" + video +
           R"(, "instant": {"coins": 1, "energy": 1, "restSeconds": 1}}, "watchedVideo": )" +
           watched + "}";
  };
  const std::string video = R"({"coins": 1, "energy": 2, "restSeconds": 3})";
  const std::string watched = R"({"coins": 4, "energy": 5})";
  const struct {
    // An empty error means the text parsed; otherwise the whole message must match, with file
    // name, key path and offending value.
    std::string text, error;
  } cases[] = {
      {file(video, watched), ""},
      // Each end of a range, and one past it.
      {file(R"({"coins": 0, "energy": 1000000, "restSeconds": 3600})", watched), ""},
      {file(R"({"coins": -1, "energy": 2, "restSeconds": 3})", watched),
       "r.json: shop.video.coins: expected a whole number from 0 to 1000000, got the number -1"},
      {file(R"({"coins": 1, "energy": 1000001, "restSeconds": 3})", watched),
       "r.json: shop.video.energy: expected a whole number from 0 to 1000000, got the number "
       "1000001"},
      {file(R"({"coins": 1, "energy": 2, "restSeconds": 3601})", watched),
       "r.json: shop.video.restSeconds: expected a number from 0 to 3600, got the number 3601"},
      {file(video, R"({"coins": 4})"), "r.json: watchedVideo.energy: missing"},
      {file(video, R"({"coins": 4, "energy": 5, "restSeconds": 1})"),
       "r.json: watchedVideo.restSeconds: unknown key"},
  };
  for (const auto& c : cases) {
    vd::RewardContent out;
    EXPECT_EQ(vd::ParseRewardContent(c.text, "r.json", out), c.error) << c.text;
  }
  // The sample's values all differ, 1 to 5, so a number landing in the wrong field would show.
  vd::RewardContent out;
  ASSERT_EQ(vd::ParseRewardContent(file(video, watched), "r.json", out), "");
  EXPECT_EQ(out.video.energy, 2);
  EXPECT_EQ(out.videoRest, 3);
  EXPECT_EQ(out.watchedVideo.coins, 4);
}

TEST_F(RewardPanelTest, RewardedbtnssssHidesItsButtonAndRegisters) {
  auto& target = engine.CreateObject("RewardedButton");
  auto& b = engine.CreateObject("Hider").AddComponent<vd::rewardedbtnssss>();
  // The button to hide is a separate object from the one carrying the component, and it goes
  // inactive on the first frame.
  b.rewardedbtngo = target;
  Frames(1);
  EXPECT_FALSE(target.activeSelf());
  EXPECT_EQ(vd::rewardedbtnssss::instance.get(), &b);
}

}  // namespace
