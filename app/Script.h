#pragma once
// The scripts the headless runner plays: one action a line, '#' starts a comment, blank lines
// are skipped, tokens are separated by spaces or tabs.
//   wait S              S seconds (a number >= 0)
//   click NAME          NAME is a control's object name (letters, digits, '.', '/', '_', '-')
//   hold NAME S
//   key KEY             a key name as rt::ParseKey knows it
//   drag NAME DX DY     DX, DY are pixel offsets
//   background, foreground
//   until NAME S        wait up to S seconds for the battle screen or scene NAME, or until the
//                       control NAME can take a press
// and what a recording writes (--record):
//   screen W H          the screen is W x H pixels from here on
//   frame N             wait until N frames have been played
//   down X Y, up X Y, move X Y    the pointer at a screen point, in this frame
//   keydown KEY, keyup KEY        a key, in this frame
//   end                 the run ends here
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Keys.h"

namespace vd {

struct ScriptAction {
  enum class Kind {
    Wait,
    Click,
    Hold,
    Key,
    Drag,
    Background,
    Foreground,
    Until,
    // A recorded game's input, replayed as it came: the screen's size, a wait for a frame
    // count, raw pointer and key events (taking no frame of their own), and the run's end.
    Screen,
    Frame,
    Down,
    Up,
    Move,
    KeyDown,
    KeyUp,
    End
  };
  Kind kind = Kind::Wait;
  std::string name;       // Click, Hold, Drag: the control; Key: the key's name; Until: the screen
  double seconds = 0;     // Wait, Hold, Until
  double dx = 0, dy = 0;  // Drag: the offsets; Screen: width, height; Down, Up, Move: the point
  uint64_t frame = 0;     // Frame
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
// A message quotes at most this much of a script's text (escaped), whatever the line held.
inline constexpr size_t kMaxQuotedBytes = 80;
// Pixel offsets of a drag lie within this many pixels either way.
inline constexpr double kMaxDragPixels = 1e6;

// `sourceName` only names the text in errors.
ScriptResult ParseScript(std::string_view text, std::string_view sourceName,
                         const ScriptLimits& limits = {});
// Only a regular file of a few MiB is read: a device or a FIFO is refused, not read forever.
ScriptResult LoadScript(const std::filesystem::path& file, const ScriptLimits& limits = {});

}  // namespace vd
