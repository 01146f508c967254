/*
 * Writes the inputs of a windowed game as script lines in the words that the script parser reads.
 * Screen, Event and End each pass through At first, which puts a frame line ahead of the input
 * whenever the engine's frame count has moved on. End writes the closing line and flushes, so it
 * comes last.
 */
#include "app/Recorder.h"

#include <cstdio>

#include "platform/Keys.h"

namespace vd {
namespace {

// Nine significant digits give back the very float that was written.
std::string Point(rt::Vec2 p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g %.9g", static_cast<double>(p.x), static_cast<double>(p.y));
  return text;
}

}  // namespace

InputRecorder::InputRecorder(const std::filesystem::path& file, const std::string& replayHint)
    : out_(file, std::ios::binary | std::ios::trunc) {
  out_ << "# A game recorded in the window; replay it with\n# " << replayHint << "\n";
}

// Events before the same frame share one frame line. frame_ starts at the largest value, so frame
// 0 gets its line too.
void InputRecorder::At(const rt::Engine& engine) {
  const uint64_t frame = engine.time().frameCount;
  if (frame == frame_) return;
  frame_ = frame;
  out_ << "frame " << frame << "\n";
}

void InputRecorder::Screen(const rt::Engine& engine, int width, int height) {
  At(engine);
  out_ << "screen " << width << " " << height << "\n";
}

void InputRecorder::Event(const rt::Engine& engine, const rt::InputEvent& e) {
  using K = rt::InputEvent::Kind;
  std::string line;
  switch (e.kind) {
    case K::PointerDown:
      line = "down " + Point(e.position);
      break;
    case K::PointerUp:
      line = "up " + Point(e.position);
      break;
    case K::PointerMove:
      line = "move " + Point(e.position);
      break;
    case K::KeyDown:
      line = "keydown " + std::string(rt::KeyName(e.key));
      break;
    case K::KeyUp:
      line = "keyup " + std::string(rt::KeyName(e.key));
      break;
    // The focus and the pause come in pairs, in a fixed order: one line for each pair.
    case K::Focus:
      // Losing the focus opens one pair and lifting the pause opens the other, so the line is
      // written at the first event of each.
      if (!e.flag) line = "background";
      break;
    case K::Pause:
      if (!e.flag) line = "foreground";
      break;
  }
  // Tested before At, so that a skipped event leaves no frame line behind.
  if (line.empty()) return;
  At(engine);
  out_ << line << "\n";
}

void InputRecorder::End(const rt::Engine& engine) {
  At(engine);
  out_ << "end\n";
  out_.flush();
}

}  // namespace vd
