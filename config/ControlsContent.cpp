/*
 * Turns controls.json, or the same JSON given as text, into a ControlsContent. Both entry points
 * run Read, so the same ranges apply, and Read returns the root reader's error, empty when there
 * is none.
 */
#include "config/ControlsContent.h"

#include <array>

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"

namespace vd {

namespace {

// The first text of a ControlLayout, such as "CycleSpeed", is not read, so it stays as
// ControlsContent.h sets it. A missing fontSize keeps the layout's present one.
void ReadControl(const JsonReader& r, ControlLayout& out) {
  out.caption = r.Text("caption");
  out.rect.anchor = ReadAnchor(r);
  out.rect.position = {r.Number("x", -4000, 4000), r.Number("y", -4000, 4000)};
  out.rect.size = {r.Number("width", 1, 4000), r.Number("height", 1, 4000)};
  out.fontSize = r.Number("fontSize", 1, 400, out.fontSize);
  r.Done();
}

void ReadClips(const JsonReader& r, ControlsContent::Clips& out) {
  out.buttonClick = r.Clip("buttonClick");
  out.tabClick = r.Clip("tabClick");
  out.animationIn = r.Clip("animationIn");
  out.animationOut = r.Clip("animationOut");
  r.Done();
}

void ReadScreenshot(const JsonReader& r, ControlsContent::Screenshot& out) {
  out.enabled = r.Bool("enabled", false);
  out.quality = r.Int("quality", 1, 5, out.quality);
  out.path = r.Text("path", "");
  out.fileName = r.Text("fileName", out.fileName);
  r.Done();
}

// Fills an out that already holds the defaults of ControlsContent; optional values fall back to
// them.
std::string Read(const JsonReader& root, ControlsContent& out) {
  const JsonReader drag = root.Object("drag");
  out.dragSensitivity = drag.Number("sensitivity", 0, 100);
  drag.Done();
  ReadControl(root.Object("fastForward"), out.fastForward);
  // These two controls may be left out whole and then keep their default layout. Once present, an
  // object must give its caption, position and size like fastForward.
  if (root.Has("speed")) ReadControl(root.Object("speed"), out.speed);
  if (root.Has("nextWave")) ReadControl(root.Object("nextWave"), out.nextWave);
  ReadClips(root.Object("clips"), out.clips);
  const JsonReader fps = root.Object("fpsCounter");
  out.fpsCounter.enabled = fps.Bool("enabled", false);
  out.fpsCounter.frequency = fps.Number("frequency", 0.05f, 60, out.fpsCounter.frequency);
  fps.Done();
  ReadScreenshot(root.Object("screenshot"), out.screenshot);
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseControlsContent(std::string_view text, std::string_view source,
                                 ControlsContent& out) {
  return ParseContentText(text, source, out, Read);
}

ControlsContentResult LoadControlsContent(const std::filesystem::path& dir) {
  return LoadContentFile<ControlsContentResult>(dir / "controls.json", Read);
}

}  // namespace vd
