#pragma once
// The command line of varandel: every option's form and range checked before anything runs, so
// a bad one costs nothing but its message (exit 2).
#include <optional>
#include <ostream>

#include "app/Desktop.h"
#include "app/Headless.h"

namespace vd {

// Simulated (headless) or real (window) seconds a run may take at most: over eleven days.
inline constexpr double kMaxRunSeconds = 1'000'000;

struct CommandLine {
  bool headless = false;
  HeadlessOptions headlessRun;  // with --headless
  DesktopOptions windowRun;     // without it
};

// Reads `argv` into `out`. None when the game is to run; otherwise the exit code to end with:
// 0 after --help, Game::kBadSetup after a message on `errors` saying what is wrong.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& out,
                                    std::ostream& errors);

}  // namespace vd
