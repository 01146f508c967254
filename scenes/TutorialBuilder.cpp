#include <string_view>

#include "platform/Log.h"
#include "platform/UI.h"
// after UI.h
#include "platform/Look.h"
#include "scenes/BattleExtras.h"
#include "scenes/UiParts.h"
#include "screens/Tutorial.h"
#include "screens/TutorialArrow.h"

namespace vd {
namespace {

constexpr rt::Vec2 kCentre{0.5f, 0.5f};

// The point of its target an arrow pointing that way points at (y down): the edge it faces.
rt::Vec2 Aim(std::string_view points) {
  if (points == "up") return {0.5f, 1};
  if (points == "left") return {1, 0.5f};
  if (points == "right") return {0, 0.5f};
  return {0.5f, 0};  // down, at the top
}

// The closing dialog of step 3, hidden until then; its control ends the tutorial.
rt::SceneObject& BuildDialog(rt::Engine& e, rt::SceneObject& overlay,
                             const TutorialContent& content, Tutorial& tutorial) {
  const TutorialContent::Box& b = content.dialog;
  rt::SceneObject& dialog =
      UiPanel(e, overlay, "TutorialDialog", kCentre, {b.x, b.y}, {b.width, b.height});
  dialog.AddComponent<rt::Image>().sprite = "panel";
  UiLabel(e, dialog, "Message", content.dialogText, {0.5f, 0}, {0, 50}, {840, 160}, 44);
  // The listener tests its Ref first, so a press after the Tutorial is gone does nothing.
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

  const TutorialContent::Box& t = content.text;
  rt::Text& label =
      UiLabel(e, overlay, "TutorialText", "", kCentre, {t.x, t.y}, {t.width, t.height}, t.fontSize);
  label.color = {1, 0.95f, 0.6f, 1};
  tutorial.textLabel = label;
  // The step and its arrow stand aside while a window is open over the battle (the workers' or
  // the dragon's panel, a screen that stops the clock), but not for the tutorial's own dialog;
  // the step itself and what it waits for go on as they were.
  label.gameObject().AddComponent<rt::Look>().givesWay = true;

  // The dialog first, so the arrow can point at its control from over it.
  tutorial.dialog = BuildDialog(e, overlay, content, tutorial);
  rt::SceneObject& arrow = UiPanel(e, overlay, "TutorialArrow", kCentre, {}, {90, 90});
  auto& picture = arrow.AddComponent<rt::Image>();
  picture.sprite = "arrow";
  picture.raycastTarget = false;
  arrow.AddComponent<rt::Look>().givesWay = true;
  tutorial.arrow = arrow.GetComponent<rt::RectTransform>();
  auto& look = overlay.AddComponent<TutorialArrow>();
  look.tutorial = tutorial;
  look.image = picture;
  for (const TutorialStep& step : content.steps) {
    look.sprites.push_back(step.points == "down" ? "arrow" : "arrow." + step.points);
    look.aims.push_back(Aim(step.points));
    rt::SceneObject* target = step.target.empty() ? nullptr : e.FindIncludingInactive(step.target);
    if (!step.target.empty() && !target)
      rt::Log::Error("tutorial.json: the arrow's target \"" + step.target +
                     "\" is no control of the battle");
    look.targets.emplace_back(target ? target->GetComponent<rt::RectTransform>() : nullptr);
  }

  if (panels.waveTimeLabel) tutorial.clrsGO = panels.waveTimeLabel->gameObject();
}

}  // namespace vd
