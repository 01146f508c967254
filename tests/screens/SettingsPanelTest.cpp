// The player's settings: set on the panel, kept in the store's file, read back at the next
// start, a stored value out of range read as the default, and the reset of the progress that
// keeps them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Game.h"
#include "screens/PlayerOptions.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::PlayerOptionValues;

// Drives the settings panel of a whole game by presses, then checks the saved values from outside
// by opening the store file a second time. The game and the tests share the temporary folder
// `dir`, so destroying `game` and calling Start again acts as quitting and starting once more on
// the same store. That also means values stored earlier in a test carry over into its next start.
// The range test runs no game: it writes values straight into the file and reads them back through
// PlayerOptionValues.
class SettingsPanelTest : public vdtest::GameTest {
 protected:
  void Start() {
    game = vdtest::StartGame(dir.path());
    Frames(1);
  }
  // A press on the slider's track at that share of its width.
  void PressSlider(const std::string& name, float share) {
    rt::SceneObject* track = engine().Find(name);
    ASSERT_NE(track, nullptr) << name;
    const rt::Rect r = track->GetComponent<rt::RectTransform>()->ScreenRect();
    rt::InputEvent down{rt::InputEvent::Kind::PointerDown}, up{rt::InputEvent::Kind::PointerUp};
    // The point lies halfway down the track. On a track 200 wide starting at x = 100, a share of
    // 0.25 presses at x = 150.
    down.position = up.position = {r.x + r.width * share, r.y + r.height / 2};
    engine().Post(down);
    engine().Post(up);
    Frames(2);
  }
  std::unique_ptr<rt::PrefStore> Reopened() {
    return std::make_unique<rt::PrefStore>(dir.path() / "prefs.sqlite3");
  }
};

TEST_F(SettingsPanelTest, ValuesSetOnThePanelAreKeptAndReadAtTheNextStart) {
  Start();
  engine().LoadScene("MainMenu");
  Frames(2);
  // The starting state, so that the full screen seen later is known to come from the switch.
  EXPECT_FALSE(engine().system()->fullScreen());
  Press("Settings");
  PressSlider("Settings/SfxVolume", 0.25f);
  // A share of 1 lands exactly on the track's right edge, which must still count as a press and
  // give 100.
  PressSlider("Settings/MusicVolume", 1.0f);
  Press("Settings/FullScreen");
  // This setting starts switched on, so one press turns it off.
  Press("Settings/PauseOnFocusLoss");
  EXPECT_TRUE(engine().system()->fullScreen()) << "the switch reaches the window at once";
  EXPECT_EQ(engine().Find("Settings/SfxVolume/Caption")->GetComponent<rt::Text>()->text,
            "Sound effects: 25");
  Press("Settings/Close");
  EXPECT_EQ(engine().Find("SettingsPanel"), nullptr);
  // The game is destroyed before the file is read, so the check sees what outlives it.
  game.reset();

  const PlayerOptionValues stored = PlayerOptionValues::Read(*Reopened());
  EXPECT_EQ(stored.sfxVolume, 25);
  EXPECT_EQ(stored.musicVolume, 100);
  EXPECT_TRUE(stored.fullScreen);
  EXPECT_FALSE(stored.pauseOnFocusLoss);

  Start();
  EXPECT_TRUE(engine().system()->fullScreen()) << "read at start-up";
}

TEST_F(SettingsPanelTest, AStoredValueOutOfRangeReadsAsTheDefault) {
  const PlayerOptionValues defaults;
  const struct {
    std::string_view key;
    int stored;
    bool kept;
  } cases[] = {
      {vd::kSfxVolumePref, 0, true},        {vd::kSfxVolumePref, 100, true},
      {vd::kSfxVolumePref, 101, false},     {vd::kSfxVolumePref, -1, false},
      {vd::kMusicVolumePref, 150, false},   {vd::kMusicVolumePref, 7, true},
      {vd::kFullScreenPref, 2, false},      {vd::kFullScreenPref, 1, true},
      {vd::kPauseOnFocusLossPref, 0, true}, {vd::kPauseOnFocusLossPref, -3, false},
  };
  // Stores one value in an otherwise empty store and reads it back through a newly opened one: 7
  // for the music volume comes back as 7, while 101 for the effects comes back as the default.
  const auto check = [&](std::string_view key, int stored, bool kept) {
    SCOPED_TRACE(testing::Message() << key << " = " << stored);
    {
      // The inner block closes this store before the file is opened again for reading.
      rt::PrefStore prefs(dir.path() / "prefs.sqlite3");
      prefs.DeleteAll();
      prefs.SetInt(key, stored);
      prefs.Flush();
    }
    const PlayerOptionValues v = PlayerOptionValues::Read(*Reopened());
    // The switches are turned into 0 or 1 so that one comparison serves all four settings. Any key
    // not named here falls to the last branch, so a further setting needs a branch of its own,
    // here and in the fallback below.
    const int read = key == vd::kSfxVolumePref     ? v.sfxVolume
                     : key == vd::kMusicVolumePref ? v.musicVolume
                     : key == vd::kFullScreenPref  ? v.fullScreen
                                                   : v.pauseOnFocusLoss;
    const int fallback = key == vd::kSfxVolumePref     ? defaults.sfxVolume
                         : key == vd::kMusicVolumePref ? defaults.musicVolume
                         : key == vd::kFullScreenPref  ? defaults.fullScreen
                                                       : defaults.pauseOnFocusLoss;
    EXPECT_EQ(read, kept ? stored : fallback);
  };
  for (const auto& c : cases)
    check(c.key, c.stored, c.kept);
  // Each range as README's table states it, at both ends and one past each.
  const struct {
    // The keys are spelled out instead of taken from the constants, so a renamed constant, which
    // would lose players' stored settings, fails here.
    std::string_view key;
    int lo, hi;
  } ranges[] = {{"desktopSfxVolume", 0, 100},
                {"desktopMusicVolume", 0, 100},
                {"desktopFullScreen", 0, 1},
                {"desktopPauseOnFocusLoss", 0, 1}};
  // For 0 to 100 this tries -1, 0, 100 and 101.
  for (const auto& r : ranges) {
    check(r.key, r.lo - 1, false);
    check(r.key, r.lo, true);
    check(r.key, r.hi, true);
    check(r.key, r.hi + 1, false);
  }
  rt::PrefStore prefs(dir.path() / "prefs.sqlite3");
  prefs.DeleteAll();
  prefs.SetString(vd::kSfxVolumePref, "loud");
  // Read through the store that was just written, so no flush is needed.
  EXPECT_EQ(PlayerOptionValues::Read(prefs).sfxVolume, defaults.sfxVolume) << "not a number";
}

TEST_F(SettingsPanelTest, ResetClearsTheProgressOnlyAndStartsAtTheConsent) {
  Start();
  // The reference belongs to the game and ends with `game.reset()` below; the checks after that
  // use the reopened store.
  rt::PrefStore& prefs = game->prefs();
  for (const char* key : {"levels_played", "energy", "tutorial", "coins"})
    prefs.SetInt(key, 7);
  prefs.SetInt(vd::kSfxVolumePref, 30);
  prefs.SetInt(vd::kMutedPref, 1);
  // Puts the values in the file before the reset, so keys missing from it afterwards were removed
  // and not merely unsaved.
  prefs.Flush();
  engine().LoadScene("MainMenu");
  Frames(2);
  Press("Settings");
  Press("Settings/Reset");
  Press("ResetConfirm/No");
  EXPECT_EQ(prefs.GetInt("levels_played"), 7) << "kept it";
  Press("Settings/Reset");
  Press("ResetConfirm/Yes");
  // Gives the reset a second of game time to reach the start scene.
  Frames(60);
  EXPECT_EQ(engine().activeSceneName(), "StartScene");
  EXPECT_NE(engine().events().PressableControl("ontoglevaluechange"), nullptr)
      << "the privacy consent again";
  game.reset();
  const auto reopened = Reopened();
  for (const char* key : {"levels_played", "energy", "tutorial", "coins"})
    EXPECT_FALSE(reopened->HasKey(key)) << key;
  EXPECT_EQ(reopened->GetInt(vd::kSfxVolumePref), 30);
  EXPECT_EQ(reopened->GetInt(vd::kMutedPref), 1);
}

TEST_F(SettingsPanelTest, LeavingTheWindowPausesTheBattleUnlessTurnedOff) {
  // The order matters: both rounds use the same store, and the 0 written in the second would
  // otherwise still be there for the round that relies on the default.
  for (const bool pauses : {true, false}) {
    SCOPED_TRACE(pauses);
    Start();
    // Step 4 marks the tutorial as finished, so its overlay stays out of this battle.
    game->prefs().SetInt("tutorial", 4);
    if (!pauses) game->prefs().SetInt(vd::kPauseOnFocusLossPref, 0);
    game->StartLevel(3);
    Frames(3);
    // Leaving the window is posted as two events: a focus event with its flag left as constructed,
    // and a pause event with its flag set.
    rt::InputEvent focus{rt::InputEvent::Kind::Focus}, pause{rt::InputEvent::Kind::Pause};
    pause.flag = true;
    engine().Post(focus);
    engine().Post(pause);
    Frames(2);
    EXPECT_EQ(vd::UIManager::defaultManager()->ActiveScreenName(), pauses ? "Pause" : "Play");
    // Closes this round's game before the next one starts on the same folder.
    game.reset();
  }
}

}  // namespace
