#include "app/CommandLine.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <system_error>

#include "app/Headless.h"

namespace vd {
namespace {

// Replaces this process with the window program on the same command line; returns only when
// that fails.
int ReplaceWithWindowProgram(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder =
      error ? std::filesystem::path(argv[0]).parent_path() : self.parent_path();
  const std::filesystem::path program = folder / kWindowProgram;
  std::cout.flush();
  std::cerr.flush();
  execv(program.c_str(), argv);
  std::cerr << "cannot start the window program " << program.string() << ": "
            << std::strerror(errno) << "\n";
  return Game::kBadSetup;
}

}  // namespace

int RunCommandLine(int argc, char** argv, const WindowParts* window) {
  CLI::App app{"Varandel: defend the house against waves of animals."};
  HeadlessOptions options;
  bool headless = false;
  std::string dataDir;
  std::vector<std::string> snapshots;
  app.add_flag("--headless", headless, "Run without a window, at a fixed step");
  app.add_option("--fps", options.fps, "Frames a second of the fixed step (headless)")
      ->check(CLI::Range(1, 1000));
  // Read as text: the option parser takes "-1" or 2^64 and wraps them round.
  std::string seed;
  app.add_option("--seed", seed, "Seed of the game's random generator (0 to 2^64-1)");
  app.add_option("--data-dir", dataDir, "Folder of the saved progress");
  int level = 0;
  auto* levelOption =
      app.add_option("--level", level, "Level to start directly (default: the menus)")
          ->check(CLI::Range(1, 30));
  app.add_option("--bot", options.bot,
                 "A built-in player: basic, upgrader, novice, casual or expert (headless)");
  app.add_option("--script", options.script, "Script of player actions")->check(CLI::ExistingFile);
  app.add_option("--max-seconds", options.maxSeconds,
                 "Seconds before the run stops (headless: simulated, default 900; window: real); "
                 "0 plays no frame")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--report", options.report,
                 "Where the JSON report goes ('-': standard output; headless)");
  app.add_option("--snapshot", snapshots,
                 "SECONDS:FILE, a PNG picture of the frame at that simulated second (headless)")
      ->allow_extra_args(false);
  std::string screen;
  app.add_option("--screen", screen,
                 "WxH, the screen the game lays out for and the size of pictures (headless; "
                 "default 1920x1080)");
  app.add_option("--settings", options.game.settingsFile, "Settings file");
  app.add_option("--set", options.game.overrides, "Override a setting: key=value")
      ->allow_extra_args(false);
  app.add_option("--content", options.game.contentDir, "Folder of the authored content");
  app.add_flag("--house-ads", options.game.houseAds,
               "Start the house ads (promotion feed and full-screen ad)");
  app.add_flag("--realtime", options.realtime,
               "Pace the frames to the wall clock, a simulated second a second (headless)");
  app.add_flag("--ads", options.game.ads,
               "Put the ads on the test network and let it fill (headless: otherwise no ad "
               "fills; window: otherwise the settings' adNetwork)");
  std::string record;
  app.add_option("--record", record,
                 "Write every input of the window's game, with its frame, as a script (window)");
  app.add_flag("--verbose", options.game.verbose,
               "Debug lines on the terminal too (they always go to varandel.log)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : Game::kBadSetup;
  }
  if (app.count("--seed") > 0) {
    const char* end = seed.data() + seed.size();
    const auto [stop, error] = std::from_chars(seed.data(), end, options.game.seed);
    if (seed.empty() || error != std::errc{} || stop != end) {
      std::cerr << "--seed wants a whole number from 0 to 18446744073709551615, not \"" << seed
                << "\"\n";
      return Game::kBadSetup;
    }
  }
  if (!std::isfinite(options.maxSeconds)) {
    std::cerr << "--max-seconds wants a number of seconds, not " << options.maxSeconds << "\n";
    return Game::kBadSetup;
  }
  if (app.count("--data-dir") > 0 && dataDir.empty()) {
    std::cerr << "--data-dir needs a folder (leave the option out for the default one)\n";
    return Game::kBadSetup;
  }
  if (!dataDir.empty()) options.game.dataDir = dataDir;
  if (!screen.empty()) {
    std::string error;
    if (!ParseScreenSize(screen, options.game.screenWidth, options.game.screenHeight, error)) {
      std::cerr << error << "\n";
      return Game::kBadSetup;
    }
  }
  if (levelOption->count() > 0) options.level = level;
  for (const std::string& text : snapshots) {
    Snapshot snapshot;
    std::string error;
    if (!ParseSnapshot(text, snapshot, error)) {
      std::cerr << error << "\n";
      return Game::kBadSetup;
    }
    options.snapshots.push_back(snapshot);
  }
  if (headless) {
    if (!record.empty()) {
      std::cerr << "--record is for the window: leave out --headless\n";
      return Game::kBadSetup;
    }
    if (!options.snapshots.empty()) {
      if (!window) return ReplaceWithWindowProgram(argv);
      options.frameDrawer = window->frameDrawer;
    }
    return RunHeadless(options, std::cerr);
  }

  for (const char* only : {"--fps", "--bot", "--snapshot", "--realtime", "--screen"})
    if (app.count(only) > 0) {
      std::cerr << only << " is for headless runs: add --headless\n";
      return Game::kBadSetup;
    }
  if (!window) return ReplaceWithWindowProgram(argv);
  DesktopOptions desktop;
  desktop.game = options.game;
  // A player's game: the ad network (none as shipped; --ads for the test one) and the house ads
  // as the settings say.
  desktop.game.adNetworkFromSettings = true;
  desktop.game.houseAds = true;
  desktop.level = options.level;
  desktop.script = options.script;
  if (app.count("--max-seconds") > 0) desktop.maxSeconds = options.maxSeconds;
  if (!record.empty()) desktop.record = record;
  if (app.count("--report") > 0) desktop.report = options.report;
  return window->runDesktop(desktop, std::cerr);
}

}  // namespace vd
