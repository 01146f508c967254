/*
 * Shows the player's options and changes them through PlayerOptions. After each change the
 * captions and sliders are read from the store again, so they show what was really saved. The
 * reset of progress takes two steps: AskReset brings up the confirmation, and ConfirmReset clears
 * the store, puts the player's own settings back and loads the first scene.
 */
#include "screens/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "battle/GameStats.h"
#include "menus/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/System.h"
#include "screens/PlayerOptions.h"

namespace vd {
namespace {

// Any key other than the music's yields the effects volume.
int Stored(const rt::Engine& engine, std::string_view key) {
  const PlayerOptionValues v = PlayerOptionValues::Read(engine.prefs());
  return key == kMusicVolumePref ? v.musicVolume : v.sfxVolume;
}

std::string OnOff(const std::string& text, bool on) {
  return text + (on ? ": on" : ": off");
}

}  // namespace

void VolumeSlider::Show() {
  const int value = Stored(engine(), key);
  if (rt::Image* f = fill.get()) f->fillAmount = static_cast<float>(value) / 100;
  if (rt::Text* l = label.get()) l->text = caption + ": " + std::to_string(value);
}

// Turns a screen point into a volume by its place along the control's width. With the left edge at
// 100 and a width of 200, a point at x 150 gives 0.25 and so 25; points beyond either end give 0
// or 100. A control without width is left alone, as it would mean dividing by zero.
void VolumeSlider::SetFrom(rt::Vec2 screenPoint) {
  const auto* rect = gameObject().GetComponent<rt::RectTransform>();
  if (!rect) return;
  const rt::Rect r = rect->ScreenRect();
  if (r.width <= 0) return;
  const float t = std::clamp((screenPoint.x - r.x) / r.width, 0.0f, 1.0f);
  // Each call stores, flushes and applies the value, so the new volume is heard at once. Show then
  // reads it back for the fill and the caption.
  PlayerOptions::SetVolume(engine(), key, static_cast<int>(std::lround(t * 100)));
  Show();
}

void SettingsPanel::Show() {
  const PlayerOptionValues v = PlayerOptionValues::Read(engine().prefs());
  if (rt::Text* t = fullScreenCaption.get()) t->text = OnOff(fullScreenText, v.fullScreen);
  if (rt::Text* t = pauseCaption.get()) t->text = OnOff(pauseText, v.pauseOnFocusLoss);
  // Looks through the whole engine for sliders, not just under this panel; each one shows the
  // value of its own key.
  for (VolumeSlider* slider : engine().FindObjectsOfType<VolumeSlider>())
    slider->Show();
}

void SettingsPanel::Open() {
  // The panel opens without the reset question, even if it was left showing.
  if (confirm) confirm->SetActive(false);
  gameObject().SetActive(true);
}

void SettingsPanel::Close() {
  if (confirm) confirm->SetActive(false);
  gameObject().SetActive(false);
}

void SettingsPanel::ToggleFullScreen() {
  PlayerOptions::SetFullScreen(engine(), !PlayerOptionValues::Read(engine().prefs()).fullScreen);
  Show();
}

void SettingsPanel::TogglePauseOnFocusLoss() {
  PlayerOptions::SetPauseOnFocusLoss(engine(),
                                     !PlayerOptionValues::Read(engine().prefs()).pauseOnFocusLoss);
  Show();
}

void SettingsPanel::AskReset() {
  if (confirm) confirm->SetActive(true);
}

void SettingsPanel::CancelReset() {
  if (confirm) confirm->SetActive(false);
}

void SettingsPanel::ConfirmReset() {
  rt::Engine& e = engine();
  rt::PrefStore& prefs = e.prefs();
  // The settings have to be copied out before DeleteAll. A key that was never stored is not added,
  // so that setting goes on following its default.
  std::vector<std::pair<std::string_view, rt::PrefValue>> kept;
  const auto all = prefs.All();
  for (std::string_view key : kPlayerOptionPrefs)
    if (const auto it = all.find(key); it != all.end()) kept.emplace_back(key, it->second);
  prefs.DeleteAll();
  for (const auto& entry : kept) {
    const std::string_view key = entry.first;
    // Writes each value back with the type it was stored as. Whatever is neither int nor float is
    // written as a string.
    std::visit(
        [&prefs, key](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, int>)
            prefs.SetInt(key, v);
          else if constexpr (std::is_same_v<V, float>)
            prefs.SetFloat(key, v);
          else
            prefs.SetString(key, v);
        },
        entry.second);
  }
  // Flushed once, after the settings are back in place, so this method does not ask for a store
  // without them to be written.
  prefs.Flush();
  // What the run keeps in memory of the old progress goes with it.
  GameStats::Reset();
  LevelSelection::currentPage() = 0;
  // The clock may be stopped or running fast when the reset is confirmed; the first scene should
  // begin at normal speed.
  e.SetTimeScale(1);
  e.LoadScene(0);
}

std::span<const rt::Operation> SettingsPanel::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&SettingsPanel::Open>("Open"),
      rt::Op<&SettingsPanel::Close>("Close"),
      rt::Op<&SettingsPanel::ToggleFullScreen>("ToggleFullScreen"),
      rt::Op<&SettingsPanel::TogglePauseOnFocusLoss>("TogglePauseOnFocusLoss"),
      rt::Op<&SettingsPanel::AskReset>("AskReset"),
      rt::Op<&SettingsPanel::CancelReset>("CancelReset"),
      rt::Op<&SettingsPanel::ConfirmReset>("ConfirmReset")};
  return kOps;
}

}  // namespace vd
