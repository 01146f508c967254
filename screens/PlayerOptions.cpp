/*
 * Turns the stored settings into sound levels and a window mode, and keeps the music matched to
 * the active scene. The setters write to the store and flush it; those for volume and full screen
 * then call Apply, which reads everything back, so the store is the one source for what is heard
 * and shown. Update watches for a scene change and for the two keys.
 */
#include "screens/PlayerOptions.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Scenery.h"
#include "platform/System.h"

namespace vd {
namespace {

// An out-of-range value is not pulled to the nearest limit: a stored music volume of 150 reads as
// 60, its default, not as 100.
int Ranged(const rt::PrefStore& prefs, std::string_view key, int lo, int hi, int fallback) {
  if (!prefs.HasKey(key)) return fallback;
  const int value = prefs.GetInt(key, fallback);
  return value < lo || value > hi ? fallback : value;
}

}  // namespace

PlayerOptionValues PlayerOptionValues::Read(const rt::PrefStore& prefs) {
  PlayerOptionValues v;
  v.sfxVolume = Ranged(prefs, kSfxVolumePref, 0, 100, v.sfxVolume);
  v.musicVolume = Ranged(prefs, kMusicVolumePref, 0, 100, v.musicVolume);
  v.fullScreen = Ranged(prefs, kFullScreenPref, 0, 1, v.fullScreen ? 1 : 0) == 1;
  v.pauseOnFocusLoss = Ranged(prefs, kPauseOnFocusLossPref, 0, 1, v.pauseOnFocusLoss ? 1 : 0) == 1;
  return v;
}

std::string_view PlayerOptions::MusicFor(std::string_view scene) {
  return scene == "PlayScene" ? "music_battle" : "music_menu";
}

void PlayerOptions::Apply(rt::Engine& engine) {
  const PlayerOptionValues v = PlayerOptionValues::Read(engine.prefs());
  engine.audio().SetVolumes(static_cast<float>(v.sfxVolume) / 100,
                            static_cast<float>(v.musicVolume) / 100);
  // Apply also runs on each volume change, so the window is touched only when its mode really
  // differs. There may be no system at all.
  if (rt::System* system = engine.system(); system && system->fullScreen() != v.fullScreen)
    system->SetFullScreen(v.fullScreen);
}

// Clamped before storing, since Read would discard an out-of-range number: 130 is kept as 100.
void PlayerOptions::SetVolume(rt::Engine& engine, std::string_view key, int volume) {
  engine.prefs().SetInt(key, std::clamp(volume, 0, 100));
  engine.prefs().Flush();
  Apply(engine);
}

void PlayerOptions::SetFullScreen(rt::Engine& engine, bool on) {
  engine.prefs().SetInt(kFullScreenPref, on ? 1 : 0);
  engine.prefs().Flush();
  Apply(engine);
}

// Needs no Apply, which sets only the sound and the window.
void PlayerOptions::SetPauseOnFocusLoss(rt::Engine& engine, bool on) {
  engine.prefs().SetInt(kPauseOnFocusLossPref, on ? 1 : 0);
  engine.prefs().Flush();
}

void PlayerOptions::Start() {
  Apply(engine());
}

void PlayerOptions::Update() {
  // The loop is chosen only when the scene index changes, not on each frame.
  if (engine().activeSceneIndex() != sceneIndex_) {
    sceneIndex_ = engine().activeSceneIndex();
    // A battle plays the music of the place it stands in, where its field says one.
    const rt::Scenery* scenery = engine().FindObjectOfType<rt::Scenery>();
    engine().audio().PlayLoop(scenery && !scenery->music.empty()
                                  ? std::string_view(scenery->music)
                                  : MusicFor(engine().activeSceneName()));
  }
  if (engine().input().GetKeyDown(rt::Key::M)) {
    // A missing key counts as 0, sound on, so the first press mutes.
    const bool muted = engine().prefs().GetInt(kMutedPref, 0) == 0;
    engine().prefs().SetInt(kMutedPref, muted ? 1 : 0);
    engine().audio().SetMuted(muted);
  }
  if (engine().input().GetKeyDown(rt::Key::F11))
    SetFullScreen(engine(), !PlayerOptionValues::Read(engine().prefs()).fullScreen);
}

}  // namespace vd
