#include "app/Headless.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include "app/Bot.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace vd {

ScriptPlayer::ScriptPlayer(rt::Engine& engine, Script script, int fps)
    : engine_(engine), script_(std::move(script)), fps_(fps) {}

int ScriptPlayer::FramesFor(double seconds) const {
  return static_cast<int>(std::llround(seconds * fps_));
}

std::optional<rt::Vec2> ScriptPlayer::ControlCenter(const ScriptAction& a) const {
  // The visible control of that name if there is one; a hidden one is still pressed where it
  // would be, so the press lands on whatever is there instead, as a person's would.
  rt::SceneObject* o = engine_.Find(a.name);
  if (!o) o = engine_.FindIncludingInactive(a.name);
  auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
  if (!rect) {
    rt::Log::Error("script line " + std::to_string(a.line) + ": no control named \"" + a.name +
                   "\" in scene \"" + engine_.activeSceneName() + "\"");
    return std::nullopt;
  }
  return rect->ScreenRect().center();
}

void ScriptPlayer::Expand(const ScriptAction& a) {
  using K = ScriptAction::Kind;
  using E = rt::InputEvent::Kind;
  auto pointer = [](E kind, rt::Vec2 at) {
    rt::InputEvent e{kind};
    e.position = at;
    return e;
  };
  auto key = [&a](E kind) {
    rt::InputEvent e{kind};
    e.key = a.key;
    return e;
  };
  auto flag = [](E kind, bool value) {
    rt::InputEvent e{kind};
    e.flag = value;
    return e;
  };
  auto idle = [this](int n) {
    for (int i = 0; i < n; ++i)
      frames_.push_back({});
  };
  switch (a.kind) {
    case K::Wait:
      idle(FramesFor(a.seconds));
      break;
    case K::Click:
      if (auto at = ControlCenter(a))
        frames_.push_back({{pointer(E::PointerDown, *at), pointer(E::PointerUp, *at)}});
      break;
    case K::Hold:
      if (auto at = ControlCenter(a)) {
        frames_.push_back({{pointer(E::PointerDown, *at)}});
        idle(FramesFor(a.seconds) - 1);
        frames_.push_back({{pointer(E::PointerUp, *at)}});
      }
      break;
    case K::Drag:
      if (auto at = ControlCenter(a)) {
        // The move spreads over ten frames, as a hand's would.
        constexpr int kSteps = 10;
        frames_.push_back({{pointer(E::PointerDown, *at)}});
        for (int i = 1; i <= kSteps; ++i) {
          const float t = static_cast<float>(i) / kSteps;
          const rt::Vec2 p{at->x + static_cast<float>(a.dx) * t,
                           at->y + static_cast<float>(a.dy) * t};
          frames_.push_back({{pointer(E::PointerMove, p)}});
        }
        frames_.push_back({{pointer(
            E::PointerUp, {at->x + static_cast<float>(a.dx), at->y + static_cast<float>(a.dy)})}});
      }
      break;
    case K::Key:
      frames_.push_back({{key(E::KeyDown)}});
      frames_.push_back({{key(E::KeyUp)}});
      break;
    case K::Background:  // focus goes first, then the pause, as on a phone
      frames_.push_back({{flag(E::Focus, false), flag(E::Pause, true)}});
      break;
    case K::Foreground:
      frames_.push_back({{flag(E::Pause, false), flag(E::Focus, true)}});
      break;
    case K::Until:
      frames_.push_back({{}, &a, FramesFor(a.seconds)});
      break;
    case K::Screen: {
      Frame f;
      f.raw = true;
      f.screen = rt::Vec2{static_cast<float>(a.dx), static_cast<float>(a.dy)};
      frames_.push_back(f);
      break;
    }
    case K::Frame: {
      Frame f;
      f.frameWait = &a;
      frames_.push_back(f);
      break;
    }
    case K::Down:
    case K::Up:
    case K::Move: {
      const E kind = a.kind == K::Down ? E::PointerDown
                     : a.kind == K::Up ? E::PointerUp
                                       : E::PointerMove;
      Frame f;
      f.raw = true;
      f.input = {pointer(kind, {static_cast<float>(a.dx), static_cast<float>(a.dy)})};
      frames_.push_back(f);
      break;
    }
    case K::KeyDown:
    case K::KeyUp: {
      Frame f;
      f.raw = true;
      f.input = {key(a.kind == K::KeyDown ? E::KeyDown : E::KeyUp)};
      frames_.push_back(f);
      break;
    }
    case K::End: {
      Frame f;
      f.raw = true;
      f.end = true;
      frames_.push_back(f);
      break;
    }
  }
}

void ScriptPlayer::Refill() {
  while (frames_.empty() && next_ < script_.actions.size())
    Expand(script_.actions[next_++]);
}

void ScriptPlayer::BeforeFrame() {
  if (ended_) return;
  Refill();
  while (!frames_.empty()) {
    Frame& frame = frames_.front();
    if (const ScriptAction* until = frame.until) {
      // A screen, a scene, or a control that can take a press now.
      const bool shown = CurrentScreen(engine_) == until->name ||
                         engine_.activeSceneName() == until->name ||
                         engine_.events().PressableControl(until->name) != nullptr;
      if (!shown && frame.untilFramesLeft-- > 0) return;  // keep waiting through this frame
      if (!shown)
        rt::Log::Error("script line " + std::to_string(until->line) + ": \"" + until->name +
                       "\" did not show within " +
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

bool WriteReport(Game& game, const std::string& report, std::ostream& errors) {
  const std::string text = Report(game, Outcome(game.engine())).dump(2) + "\n";
  if (report == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(report, std::ios::binary | std::ios::trunc);
  out << text;
  if (out) return true;
  errors << "cannot write the report to " << report << "\n";
  return false;
}

std::unique_ptr<Game> StartScripted(const GameOptions& options,
                                    const std::optional<std::filesystem::path>& scriptFile,
                                    std::optional<Script>& script, std::ostream& errors,
                                    int& exitCode) {
  if (scriptFile) {
    auto loaded = LoadScript(*scriptFile);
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
  std::optional<Script> script;
  int exitCode = 0;
  auto game = StartScripted(options.game, options.script, script, errors, exitCode);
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
  SnapshotTaker snapshots(options.snapshots, options.fps);
  while (engine.time().frameCount < maxFrames) {
    player.BeforeFrame();
    if (player.ended()) break;
    if (bot) bot->BeforeFrame();
    engine.Step(step);
    snapshots.AfterFrame(engine);
    outcome = Outcome(engine);
    // A run of the whole game may go on from the end of a battle through its panels (Next,
    // Home) while its script has more to do.
    const bool battleOver = outcome == "victory" || outcome == "defeat";
    if (battleOver && !options.level && !player.finished()) continue;
    if (outcome != "running") break;
  }
  game->prefs().Flush();

  const std::string text = Report(*game, outcome).dump(2) + "\n";
  if (options.report == "-") {
    std::cout << text << std::flush;
  } else {
    std::ofstream out(options.report, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      errors << "cannot write the report to " << options.report << "\n";
      return Game::kBadSetup;
    }
  }
  return snapshots.Finish(errors) ? 0 : Game::kBadSetup;
}

}  // namespace vd
