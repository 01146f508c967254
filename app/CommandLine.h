#pragma once
// The command line of both programs. `varandel` is the headless game alone: it loads no
// window, sound or font library, so its many short runs start in a few milliseconds. The
// window and the pictures of --snapshot need those libraries; for them it hands its command
// line, unchanged, to `varandel-window` beside it, which is the same game with the window.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/Game.h"
#include "app/Snapshots.h"

namespace vd {

struct DesktopOptions {
  GameOptions game;
  std::optional<int> level;  // start this battle at once, as the headless runner does
  std::optional<std::filesystem::path> script;  // player actions, played in real time
  // Real seconds before it closes; none: never. 0 closes it before the first frame.
  std::optional<double> maxSeconds;
  // Every input of the game, with its frame, as a script for the headless runner.
  std::optional<std::filesystem::path> record;
  // The headless runner's report, written when the window closes.
  std::optional<std::string> report;
};

// What only the window program has.
struct WindowParts {
  // Opens the window and plays until the player closes it; returns the process exit code.
  int (*runDesktop)(const DesktopOptions& options, std::ostream& errors) = nullptr;
  // The off-screen drawer of the --snapshot pictures.
  FrameDrawerMaker frameDrawer = nullptr;
};

// The file name of the window program, found beside the running one.
inline constexpr const char* kWindowProgram = "varandel-window";

// Parses the command line and runs the game; returns the process exit code. Without
// `window`, a run that needs the window or pictures replaces this process with the window
// program, on the same command line.
int RunCommandLine(int argc, char** argv, const WindowParts* window);

}  // namespace vd
