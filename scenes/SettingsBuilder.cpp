// The settings panel from content/menus.json, for the main menu and the battle's pause panel.
#include "config/MenusContent.h"
#include "scenes/BattlePanels.h"
#include "scenes/Scenes.h"
#include "scenes/UiParts.h"
#include "screens/PlayerOptions.h"
#include "screens/SettingsPanel.h"

namespace vd {
namespace {

constexpr rt::Color kTrack{0.12f, 0.12f, 0.16f, 1};
constexpr rt::Color kFill{0.96f, 0.62f, 0.2f, 1};

// A dimmed panel with its box, labels and buttons; hidden. The sliders' places are left to the
// caller.
rt::SceneObject& Panel(rt::Engine& e, rt::SceneObject& parent, const PanelLayout& def,
                       std::vector<rt::Button*>& buttons,
                       std::vector<const ControlLayout*>& sliders, rt::SceneObject*& boxOut) {
  // BuildDimmedPanel and BuildPanelBox run before the loop because the controls are parented to
  // the box, not to the panel itself.
  auto& panel = BuildDimmedPanel(e, parent, def.name);
  auto& box = BuildPanelBox(e, panel, def);
  // The two volume entries are picked out by exact name, since they need a track and a fill
  // instead of a button. The list keeps pointers into def.controls, so `def` has to outlive the
  // use of `sliders`.
  for (const ControlLayout& control : def.controls) {
    if (control.name == "Settings/SfxVolume" || control.name == "Settings/MusicVolume")
      sliders.push_back(&control);
    else
      buttons.push_back(&BuildControl(e, box, control));
  }
  // Handed out so that the caller can build the sliders in the same box as the buttons.
  boxOut = &box;
  return panel;
}

// The slider's caption and value above its track; the track takes the presses and drags.
void BuildSlider(rt::Engine& e, rt::SceneObject& box, const ControlLayout& def, std::string key) {
  const RectLayout& r = def.rect;
  auto& track = UiPanel(e, box, def.name, r.anchor, r.position, r.size);
  track.AddComponent<rt::Image>().color = kTrack;
  // The fill has the track's full size and is centred on it; the level shows through its
  // horizontal fill, not through a change of its width.
  auto& fillObject = UiPanel(e, track, "Fill", {0.5f, 0.5f}, {}, r.size);
  auto& fill = fillObject.AddComponent<rt::Image>();
  fill.color = kFill;
  fill.fillMethod = rt::Image::Fill::Horizontal;
  // The fill covers the track, so it has to let presses through to the object that carries the
  // VolumeSlider.
  fill.raycastTarget = false;
  // One track height plus 4 units higher than the track: a track at y 200 with a height of 40 puts
  // this label at y 156.
  auto& label =
      UiLabel(e, box, def.name + "/Caption", def.caption, r.anchor,
              {r.position.x, r.position.y - r.size.y - 4}, {r.size.x, r.size.y}, def.fontSize);
  auto& slider = track.AddComponent<VolumeSlider>();
  slider.key = std::move(key);
  slider.caption = def.caption;
  slider.fill = fill;
  slider.label = label;
}

// The listener holds a Ref and checks it at each press, so a button that outlives its target does
// nothing instead of calling into a destroyed object.
template <class T>
void Bind(rt::Button* button, T& target, void (T::*action)()) {
  button->AddListener([ref = rt::Ref<T>(target), action] {
    if (T* t = ref.get()) (t->*action)();
  });
}

}  // namespace

SettingsPanel& BuildSettingsPanel(rt::Engine& e, rt::SceneObject& canvas,
                                  const SettingsPanelLayout& def) {
  std::vector<rt::Button*> buttons, confirmButtons;
  std::vector<const ControlLayout*> sliders, none;
  rt::SceneObject* box = nullptr;
  rt::SceneObject& panel = Panel(e, canvas, def.panel, buttons, sliders, box);
  auto& settings = panel.AddComponent<SettingsPanel>();
  settings.fullScreenText = def.fullScreenText;
  settings.pauseText = def.pauseText;
  // Panel lets just two names into this list, so whatever is not the music volume is the effects
  // volume. A third slider would need its own preference key here.
  for (const ControlLayout* slider : sliders)
    BuildSlider(
        e, *box, *slider,
        std::string(slider->name == "Settings/MusicVolume" ? kMusicVolumePref : kSfxVolumePref));
  // Buttons are matched by object name. A name outside these four still gives a visible button,
  // but no action is bound to it here.
  for (rt::Button* b : buttons) {
    const std::string& name = b->gameObject().name;
    // Stays null when the button has no "Caption" child; the two switches pass it on to the panel
    // as it is.
    rt::Text* caption = nullptr;
    if (rt::SceneObject* c = b->gameObject().FindChild("Caption"))
      caption = c->GetComponent<rt::Text>();
    if (name == "Settings/FullScreen") {
      Bind(b, settings, &SettingsPanel::ToggleFullScreen);
      settings.fullScreenCaption = caption;
    } else if (name == "Settings/PauseOnFocusLoss") {
      Bind(b, settings, &SettingsPanel::TogglePauseOnFocusLoss);
      settings.pauseCaption = caption;
    } else if (name == "Settings/Reset") {
      Bind(b, settings, &SettingsPanel::AskReset);
    } else if (name == "Settings/Close") {
      Bind(b, settings, &SettingsPanel::Close);
    }
  }
  // The question is a child of the settings panel, so it can show only while that panel is active.
  rt::SceneObject* confirmBox = nullptr;
  rt::SceneObject& confirm = Panel(e, panel, def.confirm, confirmButtons, none, confirmBox);
  settings.confirm = confirm;
  for (rt::Button* b : confirmButtons) {
    if (b->gameObject().name == "ResetConfirm/Yes") Bind(b, settings, &SettingsPanel::ConfirmReset);
    if (b->gameObject().name == "ResetConfirm/No") Bind(b, settings, &SettingsPanel::CancelReset);
  }
  return settings;
}

// A null button is accepted and leaves the panel without this way in.
void OpensSettings(rt::Button* button, SettingsPanel& settings) {
  if (button) Bind(button, settings, &SettingsPanel::Open);
}

}  // namespace vd
