#include "scenes/BattleExtras.h"
#include "scenes/UiParts.h"
#include "screens/Tutorial.h"

namespace vd {
namespace {

constexpr rt::Vec2 kCentre{0.5f, 0.5f};

// The closing dialog of step 3, hidden until then; its control ends the tutorial.
rt::SceneObject& BuildDialog(rt::Engine& e, rt::SceneObject& overlay,
                             const TutorialContent& content, Tutorial& tutorial) {
  rt::SceneObject& dialog = UiPanel(e, overlay, "TutorialDialog", kCentre, {0, -40}, {900, 360});
  dialog.AddComponent<rt::Image>().sprite = "panel";
  UiLabel(e, dialog, "Message", content.dialogText, {0.5f, 0}, {0, 50}, {840, 160}, 44);
  UiControl(e, dialog, "StepForward", content.dialogCaption, {0.5f, 1}, {0, -40}, {300, 100})
      .AddListener([t = rt::Ref<Tutorial>(tutorial)] {
        if (t) t->StepForward();
      });
  dialog.SetActive(false);
  return dialog;
}

}  // namespace

void BuildTutorial(rt::Engine& e, const TutorialContent& content, BattlePanels& panels) {
  // Over the HUD without catching the pointer: only the dialog's box and control take presses.
  rt::SceneObject& overlay = e.CreateObject("Tutorial", panels.PlayUI);
  overlay.AddComponent<rt::RectTransform>().Stretch();
  Tutorial& tutorial = overlay.AddComponent<Tutorial>();
  tutorial.forceShow = content.forceShow;
  tutorial.currentIndex = content.currentIndex;
  for (const TutorialStep& step : content.steps) {
    tutorial.texts.push_back(step.text);
    tutorial.positions.push_back(step.arrow);
  }

  rt::Text& label = UiLabel(e, overlay, "TutorialText", "", kCentre, {0, -200}, {1400, 140}, 48);
  label.color = {1, 0.95f, 0.6f, 1};
  tutorial.textLabel = label;

  rt::SceneObject& arrow = UiPanel(e, overlay, "TutorialArrow", kCentre, {}, {90, 90});
  auto& picture = arrow.AddComponent<rt::Image>();
  picture.sprite = "arrow";
  picture.raycastTarget = false;
  tutorial.arrow = arrow.GetComponent<rt::RectTransform>();

  tutorial.dialog = BuildDialog(e, overlay, content, tutorial);
  if (panels.waveTimeLabel) tutorial.clrsGO = panels.waveTimeLabel->gameObject();
}

}  // namespace vd
