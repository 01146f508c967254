#pragma once
// The settings panel, over the main menu or the pause panel: the volume sliders, the full
// screen and pause-on-focus-loss switches, the keys, and the reset of the saved progress
// behind its question.
#include <span>
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

// A slider from 0 to 100 over its track: a press or a drag sets the value where the pointer
// is. The track's fill and the caption show the value.
class VolumeSlider : public rt::Behaviour {
 public:
  std::string key;  // the preference it sets
  std::string caption = "Volume";
  rt::Ref<rt::Image> fill;
  rt::Ref<rt::Text> label;

  void OnEnable() override { Show(); }
  void OnPointerDown(rt::PointerEvent& e) override { SetFrom(e.position); }
  void OnDrag(rt::PointerEvent& e) override { SetFrom(e.position); }
  // Keeps the drag with the slider rather than the field beneath.
  void OnBeginDrag(rt::PointerEvent&) override {}
  void Show();

 private:
  void SetFrom(rt::Vec2 screenPoint);
};

class SettingsPanel : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> confirm;  // "Reset progress?"
  rt::Ref<rt::Text> fullScreenCaption;
  rt::Ref<rt::Text> pauseCaption;
  std::string fullScreenText = "Full screen";
  std::string pauseText = "Pause when the window loses focus";

  void Open();
  void Close();
  void ToggleFullScreen();
  void TogglePauseOnFocusLoss();
  void AskReset();
  void CancelReset();
  // Clears the saved progress as the tutorial's forced start does, keeping the player's own
  // settings, and starts the game over at the first scene (the privacy consent).
  void ConfirmReset();
  void OnEnable() override { Show(); }
  std::span<const rt::Operation> Operations() const override;

 private:
  void Show();
};

}  // namespace vd
