#pragma once
// The game in a window: SDL2 video, mouse, touch and keyboard, sound. The frame loop runs at
// the display's rate; every frame the scene is drawn from the engine's objects.
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"

namespace vd {

// The window steps the game as a headless run does: this many frames a second, each exactly
// 1/kWindowFps s long; as many as real time asks, at most kMostStepsPerFrame a drawn frame.
inline constexpr int kWindowFps = 60;
inline constexpr int kMostStepsPerFrame = 4;

// Opens the window and plays until the player closes it or the game quits; returns the
// process exit code.
int RunDesktop(const DesktopOptions& options, std::ostream& errors);

// The command that plays a recording of this window's game headless to the same report: the
// same seed, settings and ad network.
std::string ReplayCommand(const DesktopOptions& options, const Settings& settings);

// Every clip the content names, for the sound to make them before the battle needs them.
std::vector<std::string> ContentClips(const Content& content);

}  // namespace vd
