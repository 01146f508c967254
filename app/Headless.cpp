#include "app/Headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/Bot.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace vd {

ScriptPlayer::ScriptPlayer(rt::Engine& engine, Script script, int fps)
    : engine_(engine), script_(std::move(script)), fps_(fps) {}

// Rounds to the nearest frame: at 60 fps, 0.5 s gives 30 frames and 0.005 s gives none.
uint64_t ScriptPlayer::FramesFor(double seconds) const {
  // Scripts hold seconds below kMaxScriptSeconds, so this fits easily.
  return static_cast<uint64_t>(std::llround(std::clamp(seconds, 0.0, kMaxScriptSeconds) * fps_));
}

std::optional<rt::Vec2> ScriptPlayer::ControlCenter(const ScriptAction& a) {
  // The visible control of that name if there is one; a hidden one is still pressed where it
  // would be, so the press lands on whatever is there instead, as a person's would.
  rt::SceneObject* o = engine_.Find(a.name);
  if (!o) o = engine_.FindIncludingInactive(a.name);
  auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
  if (!rect) {
    ++missingControls_;
    rt::Log::Error("script line " + std::to_string(a.line) + ": no control named \"" +
                   rt::LogSafe(a.name, kMaxQuotedBytes) + "\" in scene \"" +
                   engine_.activeSceneName() + "\"");
    return std::nullopt;
  }
  return rect->ScreenRect().center();
}

namespace {

using E = rt::InputEvent::Kind;

rt::InputEvent PointerEvent(E kind, rt::Vec2 at) {
  rt::InputEvent e{kind};
  e.position = at;
  return e;
}
rt::InputEvent KeyEvent(E kind, rt::Key key) {
  rt::InputEvent e{kind};
  e.key = key;
  return e;
}
rt::InputEvent FlagEvent(E kind, bool value) {
  rt::InputEvent e{kind};
  e.flag = value;
  return e;
}

}  // namespace

void ScriptPlayer::Expand(const ScriptAction& a) {
  using K = ScriptAction::Kind;
  switch (a.kind) {
    case K::Wait:
      if (const uint64_t n = FramesFor(a.seconds); n > 0) frames_.push_back({{}, nullptr, 0, n});
      break;
    case K::Click:
    case K::Hold:
    case K::Drag:
      ExpandPress(a);
      break;
    case K::Key:
      frames_.push_back({{KeyEvent(E::KeyDown, a.key)}});
      frames_.push_back({{KeyEvent(E::KeyUp, a.key)}});
      break;
    case K::Background:  // focus goes first, then the pause, as on a phone
      frames_.push_back({{FlagEvent(E::Focus, false), FlagEvent(E::Pause, true)}});
      break;
    case K::Foreground:
      frames_.push_back({{FlagEvent(E::Pause, false), FlagEvent(E::Focus, true)}});
      break;
    case K::Until:
      frames_.push_back({{}, &a, FramesFor(a.seconds)});
      break;
    case K::Screen:
    case K::Frame:
    case K::Down:
    case K::Up:
    case K::Move:
    case K::KeyDown:
    case K::KeyUp:
    case K::End:
      ExpandRecorded(a);
      break;
  }
}

// A press on a named control: a click, a hold or a drag, each from the control's centre.
void ScriptPlayer::ExpandPress(const ScriptAction& a) {
  using K = ScriptAction::Kind;
  const std::optional<rt::Vec2> at = ControlCenter(a);
  if (!at) return;
  if (a.kind == K::Click) {
    frames_.push_back({{PointerEvent(E::PointerDown, *at), PointerEvent(E::PointerUp, *at)}});
  } else if (a.kind == K::Hold) {
    frames_.push_back({{PointerEvent(E::PointerDown, *at)}});
    const uint64_t frames = FramesFor(a.seconds);
    if (frames > 1) frames_.push_back({{}, nullptr, 0, frames - 1});
    frames_.push_back({{PointerEvent(E::PointerUp, *at)}});
  } else {
    // The move spreads over ten frames, as a hand's would.
    constexpr int kSteps = 10;
    frames_.push_back({{PointerEvent(E::PointerDown, *at)}});
    for (int i = 1; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      const rt::Vec2 p{at->x + static_cast<float>(a.dx) * t, at->y + static_cast<float>(a.dy) * t};
      frames_.push_back({{PointerEvent(E::PointerMove, p)}});
    }
    frames_.push_back({{PointerEvent(
        E::PointerUp, {at->x + static_cast<float>(a.dx), at->y + static_cast<float>(a.dy)})}});
  }
}

// What a recording holds: input in the frame it stands in (no frame of its own), the screen's
// size, a wait for a frame count and the end.
void ScriptPlayer::ExpandRecorded(const ScriptAction& a) {
  using K = ScriptAction::Kind;
  Frame f;
  f.raw = true;
  switch (a.kind) {
    case K::Screen:
      f.screen = rt::Vec2{static_cast<float>(a.dx), static_cast<float>(a.dy)};
      break;
    case K::Frame:
      f.raw = false;
      f.frameWait = &a;
      break;
    case K::Down:
    case K::Up:
    case K::Move: {
      const E kind = a.kind == K::Down ? E::PointerDown
                     : a.kind == K::Up ? E::PointerUp
                                       : E::PointerMove;
      f.input = {PointerEvent(kind, {static_cast<float>(a.dx), static_cast<float>(a.dy)})};
      break;
    }
    case K::KeyDown:
    case K::KeyUp:
      f.input = {KeyEvent(a.kind == K::KeyDown ? E::KeyDown : E::KeyUp, a.key)};
      break;
    case K::End:
      f.end = true;
      break;
    default:
      return;
  }
  frames_.push_back(f);
}

// A loop, because an action may queue nothing (a wait that rounds to 0 frames, a click on a
// missing control), and the next action must then get its turn before the same frame.
void ScriptPlayer::Refill() {
  while (frames_.empty() && next_ < script_.actions.size())
    Expand(script_.actions[next_++]);
}

void ScriptPlayer::BeforeFrame() {
  if (ended_) return;
  Refill();
  while (!frames_.empty()) {
    Frame& frame = frames_.front();
    if (frame.idleFrames > 0) {
      if (--frame.idleFrames == 0) frames_.pop_front();
      return;
    }
    if (const ScriptAction* until = frame.until) {
      // A screen, a scene, or a control that can take a press now.
      const bool shown = CurrentScreen(engine_) == until->name ||
                         engine_.activeSceneName() == until->name ||
                         engine_.events().PressableControl(until->name) != nullptr;
      if (!shown && frame.untilFramesLeft > 0) {
        --frame.untilFramesLeft;
        return;  // keep waiting through this frame
      }
      if (!shown)
        rt::Log::Error("script line " + std::to_string(until->line) + ": \"" +
                       rt::LogSafe(until->name, kMaxQuotedBytes) + "\" did not show within " +
                       rt::FormatFloat(static_cast<float>(until->seconds)) + " s");
      frames_.pop_front();
      Refill();
      continue;
    }
    if (const ScriptAction* wait = frame.frameWait) {
      if (engine_.time().frameCount < wait->frame) return;
      frames_.pop_front();
      Refill();
      continue;
    }
    if (frame.screen && applyScreen)
      engine_.SetScreenSize(static_cast<int>(frame.screen->x), static_cast<int>(frame.screen->y));
    for (const auto& e : frame.input)
      engine_.Post(e);
    const bool raw = frame.raw;
    if (frame.end) {
      ended_ = true;
      frames_.clear();
      return;
    }
    frames_.pop_front();
    if (!raw) return;
    Refill();
  }
}

namespace {

// Why `file` cannot take what a run writes at its end, or empty when it can. Nothing is
// created or changed: an existing file is only opened for appending and closed again.
std::string CheckOutputFile(const std::filesystem::path& file, std::string_view option) {
  const std::string where = std::string(option) + " " + file.string();
  if (file.empty()) return std::string(option) + " needs a file name";
  struct stat info {};
  if (stat(file.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return where + ": is a folder, not a file";
    // O_NONBLOCK keeps the open from hanging on a pipe that has no reader, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and without O_TRUNC the old content stays.
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      return where + ": cannot be written (" + std::generic_category().message(errno) + ")";
    close(fd);
    return {};
  }
  // A bare name such as out.json has no parent path, so the current folder is checked for it.
  const std::filesystem::path parent =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (stat(parent.c_str(), &info) != 0)
    return where + ": the folder " + parent.string() + " does not exist";
  if (!S_ISDIR(info.st_mode)) return where + ": " + parent.string() + " is not a folder";
  if (access(parent.c_str(), W_OK) != 0)
    return where + ": the folder " + parent.string() + " cannot be written (" +
           std::generic_category().message(errno) + ")";
  return {};
}

// Everything a run could refuse, checked before the data folder is touched, so that a refused
// run writes nothing at all.
std::string CheckOptions(const HeadlessOptions& options) {
  if (!std::isfinite(options.maxSeconds) || options.maxSeconds < 0)
    return "--max-seconds wants a number of seconds, not " + std::to_string(options.maxSeconds);
  if (!options.bot.empty() && !IsBotName(options.bot))
    return "unknown bot \"" + options.bot + "\" (bots: " + std::string(BotNames()) + ")";
  if (options.report != "-")
    if (std::string problem = CheckOutputFile(options.report, "--report"); !problem.empty())
      return problem;
  for (const Snapshot& s : options.snapshots)
    if (std::string problem = CheckOutputFile(s.file, "--snapshot"); !problem.empty())
      return problem;
  return {};
}

// The report, all of it or an error: a full disk or a file that takes no writes is a failure of
// the run, not a silent loss.
std::string WriteReport(const std::string& target, const std::string& text) {
  if (target == "-") {
    std::cout << text << std::flush;
    if (!std::cout) return "cannot write the report to standard output";
    return {};
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write the report to " + target;
  out << text;
  out.flush();
  out.close();
  // The stream keeps its error state, so this one test covers the write, the flush and the close.
  if (out.fail()) return "cannot write the report to " + target + " (the write failed)";
  return {};
}

}  // namespace

// Takes the outcome from the engine as it stands now, whereas RunHeadless passes on the one its
// loop ended with.
bool WriteReport(Game& game, const std::string& report, std::ostream& errors,
                 const ArrivalWatch* arrivals) {
  const std::string problem =
      WriteReport(report, Report(game, Outcome(game.engine()), arrivals).dump(2) + "\n");
  if (problem.empty()) return true;
  errors << problem << "\n";
  return false;
}

// No script file is not an error: `script` is then left as the caller passed it.
std::unique_ptr<Game> StartScripted(const GameOptions& options,
                                    const std::optional<std::filesystem::path>& scriptFile,
                                    std::optional<Script>& script, std::ostream& errors,
                                    int& exitCode, const ScriptLimits& limits) {
  if (scriptFile) {
    auto loaded = LoadScript(*scriptFile, limits);
    if (!loaded.script) {
      errors << loaded.error << "\n";
      exitCode = Game::kBadSetup;
      return nullptr;
    }
    script = std::move(loaded.script);
  }
  std::string error;
  auto game = Game::Start(options, error, exitCode);
  if (!game) errors << error << "\n";
  return game;
}

int RunHeadless(const HeadlessOptions& options, std::ostream& errors) {
  if (std::string problem = CheckOptions(options); !problem.empty()) {
    errors << problem << "\n";
    return Game::kBadSetup;
  }
  std::optional<Script> script;
  int exitCode = 0;
  ScriptLimits limits;
  limits.maxSeconds = options.maxSeconds;
  auto game = StartScripted(options.game, options.script, script, errors, exitCode, limits);
  if (!game) return exitCode;
  rt::Engine& engine = game->engine();
  std::unique_ptr<Bot> bot;
  if (!options.bot.empty()) {
    std::string error;
    bot = MakeBot(options.bot, engine, error);
    if (!bot) {
      errors << error << "\n";
      return Game::kBadSetup;
    }
  }
  if (options.level)
    game->StartLevel(*options.level);
  else
    game->OpenFirstScene();

  ScriptPlayer player(engine, script ? std::move(*script) : Script{}, options.fps);
  const double step = 1.0 / options.fps;
  const auto maxFrames = static_cast<uint64_t>(std::llround(options.maxSeconds * options.fps));
  std::string outcome = "running";
  SnapshotTaker snapshots(options.snapshots, options.fps, options.frameDrawer);
  ArrivalWatch arrivals;  // reported for the built-in players, whose runs the balance tools read
  const auto started = std::chrono::steady_clock::now();
  while (engine.time().frameCount < maxFrames) {
    player.BeforeFrame();
    if (player.ended()) break;
    if (bot) bot->BeforeFrame();
    engine.Step(step);
    if (options.realtime) {  // the frame's end on the wall clock; a late frame does not wait
      const std::chrono::duration<double> due(static_cast<double>(engine.time().frameCount) * step);
      std::this_thread::sleep_until(
          started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(due));
    }
    snapshots.AfterFrame(engine);
    arrivals.AfterFrame(engine);
    outcome = Outcome(engine);
    // A run of the whole game may go on from the end of a battle through its panels (Next,
    // Home) while its script has more to do.
    const bool battleOver = outcome == "victory" || outcome == "defeat";
    if (battleOver && !options.level && !player.finished()) continue;
    if (outcome != "running") break;
  }
  game->prefs().Flush();
  game->prefs().SyncNow();  // the program's exit
  bool failed = false;
  if (game->prefs().unsaved()) {
    errors << "the progress could not be saved to " << game->prefs().file().string()
           << " (see the lines above)\n";
    failed = true;
  }

  const std::string text = Report(*game, outcome, bot ? &arrivals : nullptr).dump(2) + "\n";
  if (std::string problem = WriteReport(options.report, text); !problem.empty()) {
    errors << problem << "\n";
    failed = true;
  }
  if (!snapshots.Finish(errors)) failed = true;
  if (player.missingControls() > 0) {
    errors << "the script named " << player.missingControls()
           << (player.missingControls() == 1 ? " control" : " controls")
           << " that the scene did not have (see the lines above)\n";
    failed = true;
  }
  return failed ? Game::kBadSetup : 0;
}

}  // namespace vd
