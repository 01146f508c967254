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

// `sourceName` only names the text in errors.
ScriptResult ParseScript(std::string_view text, std::string_view sourceName);
ScriptResult LoadScript(const std::filesystem::path& file);

}  // namespace vd
