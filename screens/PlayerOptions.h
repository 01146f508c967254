#pragma once
// The player's own settings, kept in the preference store under keys of our own and read at
// start-up: the sound effects' and the music's volume, full screen, and whether the battle
// pauses when the window loses the focus. A stored value out of range reads as the default.
// Nothing is written until the player changes a value.
#include <array>
#include <string_view>

#include "platform/Object.h"
#include "platform/PrefStore.h"

namespace vd {

inline constexpr std::string_view kSfxVolumePref = "desktopSfxVolume";
inline constexpr std::string_view kMusicVolumePref = "desktopMusicVolume";
inline constexpr std::string_view kFullScreenPref = "desktopFullScreen";
inline constexpr std::string_view kPauseOnFocusLossPref = "desktopPauseOnFocusLoss";
// The sound off (1) or on, switched with M.
inline constexpr std::string_view kMutedPref = "desktopMuted";
// Every key the player's settings own, the sound's on and off among them: a reset of the
// progress keeps these.
inline constexpr std::array<std::string_view, 5> kPlayerOptionPrefs = {
    kSfxVolumePref, kMusicVolumePref, kFullScreenPref, kPauseOnFocusLossPref, kMutedPref};

struct PlayerOptionValues {
  int sfxVolume = 100;  // 0 to 100
  int musicVolume = 60;
  bool fullScreen = false;
  bool pauseOnFocusLoss = true;

  static PlayerOptionValues Read(const rt::PrefStore& prefs);
};

// Kept for the whole run: applies the settings to the sound and the window, plays the music of
// the scene showing, and takes F11 (full screen and back) from any keyboard or script.
class PlayerOptions : public rt::Behaviour {
 public:
  void Start() override;
  void Update() override;

  // Changes one value, stores it, flushes, and applies it.
  static void SetVolume(rt::Engine& engine, std::string_view key, int volume);
  static void SetFullScreen(rt::Engine& engine, bool on);
  static void SetPauseOnFocusLoss(rt::Engine& engine, bool on);
  // Applies what is stored to the sound and the window.
  static void Apply(rt::Engine& engine);
  // The loop for a scene: the battle's, or the menus'.
  static std::string_view MusicFor(std::string_view scene);

 private:
  int sceneIndex_ = -2;
};

}  // namespace vd
