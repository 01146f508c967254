/*
 * Reads the tutorial's steps, text box and closing dialog from JSON into a TutorialContent. Both
 * entry points hand Read to the shared content loader, and Read calls ReadStep for each entry of
 * the step list. The result is the reader's error text, empty when nothing failed.
 */
#include "config/TutorialContent.h"

#include "config/JsonReader.h"

namespace vd {

namespace {

// Steps 0 to 3 are what the buy buttons, the upgrade button and the dialog wait for.
constexpr size_t kSteps = 4;
constexpr float kReach = 4000;  // anchored positions stay on or near the 1920x1080 canvas

TutorialStep ReadStep(const JsonReader& s) {
  TutorialStep step;
  step.text = s.Text("text");
  const JsonReader arrow = s.Object("arrow");
  step.arrow = {arrow.Number("x", -kReach, kReach), arrow.Number("y", -kReach, kReach)};
  step.points = arrow.Text("points", "down");
  // The comparison is exact, so "Down" is refused; the message repeats the word that was given.
  if (step.points != "down" && step.points != "up" && step.points != "left" &&
      step.points != "right")
    arrow.FailAt("points",
                 "expected \"down\", \"up\", \"left\" or \"right\", got \"" + step.points + "\"");
  step.target = arrow.Text("target", "");
  arrow.Done();
  s.Done();
  return step;
}

std::string Read(const JsonReader& root, TutorialContent& out) {
  out.forceShow = root.Bool("forceShow", false);
  // The battle shows the step after this one, so -1, the lowest value allowed, begins with step 0.
  out.currentIndex = root.Int("currentIndex", -1, 100, -1);
  for (const JsonReader& s : root.Objects("steps", kSteps))
    out.steps.push_back(ReadStep(s));
  // Passes each field's present value as its fallback, so the defaults written in TutorialContent
  // apply here without being repeated.
  auto place = [](const JsonReader& r, TutorialContent::Box& box) {
    box.x = r.Number("x", -kReach, kReach, box.x);
    box.y = r.Number("y", -kReach, kReach, box.y);
    box.width = r.Number("width", 10, kReach, box.width);
    box.height = r.Number("height", 10, kReach, box.height);
  };
  // This object may be left out, and the text box then keeps its defaults, font size 48 included.
  // The dialog below is read without such a test.
  if (root.Has("text")) {
    const JsonReader text = root.Object("text");
    place(text, out.text);
    out.text.fontSize = text.Number("fontSize", 8, 200, out.text.fontSize);
    text.Done();
  }
  const JsonReader dialog = root.Object("dialog");
  out.dialogText = dialog.Text("text");
  out.dialogCaption = dialog.Text("caption");
  place(dialog, out.dialog);
  dialog.Done();
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseTutorialContent(std::string_view text, std::string_view source,
                                 TutorialContent& out) {
  return ParseContentText(text, source, out, Read);
}

TutorialContentResult LoadTutorialContent(const std::filesystem::path& dir) {
  return LoadContentFile<TutorialContentResult>(dir / "tutorial.json", Read);
}

}  // namespace vd
