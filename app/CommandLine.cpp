#include "app/CommandLine.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Bot.h"
#include "app/Headless.h"
#include "config/Content.h"
#include "platform/Log.h"

namespace vd {
namespace {

// Simulated (headless) or real (window) seconds a run may take at most: over eleven days.
constexpr double kMaxRunSeconds = 1'000'000;

struct CommandLine {
  bool headless = false;
  HeadlessOptions headlessRun;  // with --headless
  DesktopOptions windowRun;     // without it
};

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

// The options as text: the option parser reads "0x10" as 16, "-1" or 2^64 as something else,
// and takes an empty value as none. Each is read by its own rule below.
struct RawOptions {
  bool headless = false, houseAds = false, realtime = false, ads = false, verbose = false;
  std::string fps, seed, dataDir, level, bot, script, maxSeconds, report, screen, settings, content,
      record;
  std::vector<std::string> snapshots, overrides;
};

void AddOptions(CLI::App& app, RawOptions& raw) {
  app.add_flag("--headless", raw.headless, "Run without a window, at a fixed step");
  app.add_option("--fps", raw.fps, "Frames a second of the fixed step, 1 to 1000 (headless)");
  app.add_option("--seed", raw.seed, "Seed of the game's random generator (0 to 2^64-1)");
  app.add_option("--data-dir", raw.dataDir, "Folder of the saved progress");
  app.add_option("--level", raw.level,
                 "Level to start directly, 1 to the content's last (default: the menus)");
  app.add_option("--bot", raw.bot, "A built-in player: " + std::string(BotNames()) + " (headless)");
  app.add_option("--script", raw.script, "Script of player actions");
  app.add_option("--max-seconds", raw.maxSeconds,
                 "Seconds before the run stops (headless: simulated, default 900; window: real); "
                 "0 plays no frame");
  app.add_option("--report", raw.report,
                 "Where the JSON report goes ('-': standard output; headless)");
  app.add_option("--snapshot", raw.snapshots,
                 "SECONDS:FILE, a PNG picture of the frame at that simulated second (headless)")
      ->allow_extra_args(false);
  app.add_option("--screen", raw.screen,
                 "WxH, the screen the game lays out for and the size of pictures (headless; "
                 "default 1920x1080)");
  app.add_option("--settings", raw.settings, "Settings file");
  app.add_option("--set", raw.overrides, "Override a setting: key=value")->allow_extra_args(false);
  app.add_option("--content", raw.content, "Folder of the authored content");
  app.add_flag("--house-ads", raw.houseAds,
               "Start the house ads (promotion feed and full-screen ad)");
  app.add_flag("--realtime", raw.realtime,
               "Pace the frames to the wall clock, a simulated second a second (headless)");
  app.add_flag("--ads", raw.ads,
               "Put the ads on the test network and let it fill (headless: otherwise no ad "
               "fills; window: otherwise the settings' adNetwork)");
  app.add_option("--record", raw.record,
                 "Write every input of the window's game, with its frame, as a script (window)");
  app.add_flag("--verbose", raw.verbose,
               "Debug lines on the terminal too (they always go to varandel.log)");
}

// How a value is quoted back: short, and with nothing in it that could drive the terminal.
std::string Quoted(const std::string& value) {
  return "\"" + rt::LogSafe(value, 80) + "\"";
}

// A whole number written in decimal digits only (no sign, no "0x"), from `lo` to `hi`.
bool ReadWhole(const std::string& text, long long lo, long long hi, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && stop == text.data() + text.size() && value >= lo && value <= hi;
}

// A number of seconds from 0 to kMaxRunSeconds, written as a decimal number.
bool ReadSeconds(const std::string& text, double& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && stop == text.data() + text.size() && std::isfinite(value) &&
         value >= 0 && value <= kMaxRunSeconds;
}

// Options that stand once: the parser refuses a repeated value option itself, but counts a
// repeated switch as set.
bool CheckOnce(const CLI::App& app, std::ostream& errors) {
  for (const char* flag : {"--headless", "--house-ads", "--realtime", "--ads", "--verbose"})
    if (app.count(flag) > 1) {
      errors << flag << " is given " << app.count(flag) << " times: give it once\n";
      return false;
    }
  return true;
}

// A value option given with an empty value would otherwise read as left out (the numbers say
// so in their own words below).
bool CheckNotEmpty(const CLI::App& app, const RawOptions& raw, std::ostream& errors) {
  const struct {
    const char* name;
    const std::string& value;
    const char* wants;
  } single[] = {
      {"--data-dir", raw.dataDir, "a folder (leave the option out for the default one)"},
      {"--bot", raw.bot,
       "a name: basic, upgrader, novice, casual or expert (leave the option out for none)"},
      {"--script", raw.script, "a file"},
      {"--report", raw.report, "a file name ('-' for standard output)"},
      {"--screen", raw.screen, "WIDTHxHEIGHT in pixels (e.g. 1280x720)"},
      {"--settings", raw.settings, "a file"},
      {"--content", raw.content, "a folder"},
      {"--record", raw.record, "a file"},
  };
  for (const auto& o : single)
    if (app.count(o.name) > 0 && o.value.empty()) {
      errors << o.name << " needs " << o.wants << "\n";
      return false;
    }
  for (const std::string& o : raw.overrides)
    if (o.empty()) {
      errors << "--set needs key=value, not an empty value\n";
      return false;
    }
  return true;
}

// The level is checked against the content's levels, so the content is read here (it is read once
// a run: the game's start takes it as read). A content that does not load is the run's first
// problem, said as the game's start would say it.
bool ReadLevel(const RawOptions& raw, HeadlessOptions& options, std::ostream& errors) {
  const SharedContentResult content = LoadSharedContent(options.game.contentDir);
  if (!content.content) {
    errors << content.error << "\n";
    return false;
  }
  const int last = content.content->LevelCount();
  long long whole = 0;
  if (!ReadWhole(raw.level, 1, last, whole)) {
    errors << "--level wants a level from 1 to " << last << " in decimal digits, not "
           << Quoted(raw.level) << "\n";
    return false;
  }
  options.level = static_cast<int>(whole);
  options.game.content = content.content;
  return true;
}

bool ReadNumbers(const CLI::App& app, const RawOptions& raw, HeadlessOptions& options,
                 std::ostream& errors) {
  long long whole = 0;
  if (app.count("--fps") > 0) {
    if (!ReadWhole(raw.fps, 1, 1000, whole)) {
      errors << "--fps wants a whole number of frames a second from 1 to 1000 in decimal digits, "
                "not "
             << Quoted(raw.fps) << "\n";
      return false;
    }
    options.fps = static_cast<int>(whole);
  }
  if (app.count("--seed") > 0) {
    const char* end = raw.seed.data() + raw.seed.size();
    const auto [stop, error] = std::from_chars(raw.seed.data(), end, options.game.seed);
    if (raw.seed.empty() || error != std::errc{} || stop != end) {
      errors << "--seed wants a whole number from 0 to 18446744073709551615, not "
             << Quoted(raw.seed) << "\n";
      return false;
    }
  }
  if (app.count("--max-seconds") > 0 && !ReadSeconds(raw.maxSeconds, options.maxSeconds)) {
    errors << "--max-seconds wants a number of seconds from 0 to 1000000, not "
           << Quoted(raw.maxSeconds) << "\n";
    return false;
  }
  return true;
}

// The pictures, each at a frame the run can reach: one past its last frame would only fail
// once the whole run had played.
bool ReadSnapshots(const RawOptions& raw, HeadlessOptions& options, std::ostream& errors) {
  const double lastFrame = std::round(options.maxSeconds * options.fps);
  for (const std::string& text : raw.snapshots) {
    Snapshot snapshot;
    std::string error;
    if (!ParseSnapshot(text, snapshot, error)) {
      errors << error << "\n";
      return false;
    }
    const double due = std::max(1.0, std::round(snapshot.second * options.fps));
    if (snapshot.second > kMaxRunSeconds || due > lastFrame) {
      errors << "--snapshot " << rt::LogSafe(text, 80) << ": second "
             << rt::LogSafe(text.substr(0, text.find(':')), 40)
             << " is past the end of the run (--max-seconds "
             << rt::LogSafe(raw.maxSeconds.empty() ? "900" : raw.maxSeconds, 40) << ")\n";
      return false;
    }
    options.snapshots.push_back(snapshot);
  }
  return true;
}

// The options of the window, which takes the same game options and some of its own.
std::optional<int> ForTheWindow(const CLI::App& app, const RawOptions& raw, CommandLine& out,
                                std::ostream& errors) {
  for (const char* only : {"--fps", "--bot", "--snapshot", "--realtime", "--screen"})
    if (app.count(only) > 0) {
      errors << only << " is for headless runs: add --headless\n";
      return Game::kBadSetup;
    }
  const HeadlessOptions& options = out.headlessRun;
  DesktopOptions& desktop = out.windowRun;
  desktop.game = options.game;
  // A player's game: the ad network (none as shipped; --ads for the test one) and the house ads
  // as the settings say.
  desktop.game.adNetworkFromSettings = true;
  desktop.game.houseAds = true;
  desktop.level = options.level;
  desktop.script = options.script;
  if (app.count("--max-seconds") > 0) desktop.maxSeconds = options.maxSeconds;
  if (!raw.record.empty()) desktop.record = raw.record;
  if (app.count("--report") > 0) desktop.report = options.report;
  return std::nullopt;
}

// Reads `argv` into `out`. None when the game is to run; otherwise the exit code to end with:
// 0 after --help, Game::kBadSetup after a message on `errors` saying what is wrong.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& out,
                                    std::ostream& errors) {
  CLI::App app{"Varandel: defend the house against waves of animals."};
  RawOptions raw;
  AddOptions(app, raw);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : Game::kBadSetup;
  }
  HeadlessOptions& options = out.headlessRun;
  if (!CheckOnce(app, errors) || !CheckNotEmpty(app, raw, errors) ||
      !ReadNumbers(app, raw, options, errors) || !ReadSnapshots(raw, options, errors))
    return Game::kBadSetup;
  if (!raw.screen.empty()) {
    std::string error;
    if (!ParseScreenSize(raw.screen, options.game.screenWidth, options.game.screenHeight, error)) {
      errors << error << "\n";
      return Game::kBadSetup;
    }
  }
  if (!raw.script.empty()) options.script = raw.script;
  if (!raw.dataDir.empty()) options.game.dataDir = raw.dataDir;
  if (!raw.settings.empty()) options.game.settingsFile = raw.settings;
  if (!raw.content.empty()) options.game.contentDir = raw.content;
  if (app.count("--level") > 0 && !ReadLevel(raw, options, errors)) return Game::kBadSetup;
  if (!raw.report.empty()) options.report = raw.report;
  options.game.overrides = raw.overrides;
  options.game.houseAds = raw.houseAds;
  options.game.ads = raw.ads;
  options.game.verbose = raw.verbose;
  options.realtime = raw.realtime;
  options.bot = raw.bot;
  out.headless = raw.headless;
  if (raw.headless) {
    if (!raw.record.empty()) {
      errors << "--record is for the window: leave out --headless\n";
      return Game::kBadSetup;
    }
    return std::nullopt;
  }
  return ForTheWindow(app, raw, out, errors);
}

}  // namespace

int RunCommandLine(int argc, char** argv, const WindowParts* window) {
  CommandLine line;
  if (const std::optional<int> exitCode = ParseCommandLine(argc, argv, line, std::cerr))
    return *exitCode;
  if (line.headless) {
    if (!line.headlessRun.snapshots.empty()) {
      if (!window) return ReplaceWithWindowProgram(argv);
      line.headlessRun.frameDrawer = window->frameDrawer;
    }
    return RunHeadless(line.headlessRun, std::cerr);
  }
  if (!window) return ReplaceWithWindowProgram(argv);
  return window->runDesktop(line.windowRun, std::cerr);
}

}  // namespace vd
