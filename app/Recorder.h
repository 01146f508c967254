#pragma once
// A recording of a game played in the window: every input posted, with the frame it came
// before, written as a script the headless runner plays back to the same report.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/Engine.h"

namespace vd {

class InputRecorder {
 public:
  // Opens (and truncates) the file; `ok()` says whether it could.
  InputRecorder(const std::filesystem::path& file, const std::string& replayHint);
  bool ok() const { return static_cast<bool>(out_); }

  void Screen(const rt::Engine& engine, int width, int height);
  void Event(const rt::Engine& engine, const rt::InputEvent& event);
  // The last line: the frame the recording ended at, then `end`.
  void End(const rt::Engine& engine);

 private:
  void At(const rt::Engine& engine);
  std::ofstream out_;
  uint64_t frame_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace vd
