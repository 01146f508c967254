#pragma once
// The scripts the headless runner plays: one action a line, '#' starts a comment, blank lines
// are skipped, tokens are separated by spaces or tabs.
//   wait S              S seconds (a number >= 0)
//   click NAME          NAME is a control's object name (letters, digits, '.', '/', '_', '-')
//   hold NAME S
//   key KEY             a key name as rt::ParseKey knows it
//   drag NAME DX DY     DX, DY are pixel offsets
//   background, foreground
//   until SCREEN S      wait up to S seconds for the battle screen or scene SCREEN
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Keys.h"

namespace vd {

struct ScriptAction {
  enum class Kind { Wait, Click, Hold, Key, Drag, Background, Foreground, Until };
  Kind kind = Kind::Wait;
  std::string name;       // Click, Hold, Drag: the control; Key: the key's name; Until: the screen
  double seconds = 0;     // Wait, Hold, Until
  double dx = 0, dy = 0;  // Drag
  rt::Key key{};          // Key
  int line = 0;           // where it was written, from 1

  bool operator==(const ScriptAction&) const = default;
};

struct Script {
  std::vector<ScriptAction> actions;
};

struct ScriptResult {
  std::optional<Script> script;
  std::string error;  // when there is no script: "<source>:<line>: <problem>"
};

// What a script may ask for in the run it is read for.
struct ScriptLimits {
  // A wait or hold longer than the run is refused (0: the run has no limit). Every time is
  // below kMaxScriptSeconds in any case.
  double maxSeconds = 0;
};
inline constexpr double kMaxScriptSeconds = 1e9;
// Pixel offsets of a drag lie within this many pixels either way.
inline constexpr double kMaxDragPixels = 1e6;

// `sourceName` only names the text in errors.
ScriptResult ParseScript(std::string_view text, std::string_view sourceName,
                         const ScriptLimits& limits = {});
// Only a regular file of a few MiB is read: a device or a FIFO is refused, not read forever.
ScriptResult LoadScript(const std::filesystem::path& file, const ScriptLimits& limits = {});

}  // namespace vd
