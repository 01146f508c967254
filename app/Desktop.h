#pragma once
// The game in a window: SDL2 video, mouse, touch and keyboard, sound. The frame loop runs at
// the display's rate; every frame the scene is drawn from the engine's objects.
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Game.h"

namespace vd {

struct DesktopOptions {
  GameOptions game;
  std::optional<int> level;  // start this battle at once, as the headless runner does
  std::optional<std::filesystem::path> script;  // player actions, played in real time
  // Real seconds before it closes; none: never. 0 closes it before the first frame.
  std::optional<double> maxSeconds;
};

// Opens the window and plays until the player closes it or the game quits; returns the
// process exit code.
int RunDesktop(const DesktopOptions& options, std::ostream& errors);

// Every clip the content names, for the sound to make them before the battle needs them.
std::vector<std::string> ContentClips(const Content& content);

}  // namespace vd
