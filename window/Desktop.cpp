#include "window/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "app/Headless.h"
#include "app/Recorder.h"
#include "app/Script.h"
#include "frontend/DrawList.h"
#include "frontend/MixerAudio.h"
#include "frontend/Offscreen.h"
#include "frontend/SceneDrawer.h"
#include "frontend/SdlRenderer.h"
#include "frontend/Shortcuts.h"
#include "platform/Log.h"
#include "screens/CameraScript.h"
#include "screens/SmallControls.h"

namespace vd {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

std::optional<rt::Key> KeyOf(SDL_Keycode k) {
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<rt::Key>(static_cast<int>(rt::Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_a && k <= SDLK_z)
    return static_cast<rt::Key>(static_cast<int>(rt::Key::A) + (k - SDLK_a));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return rt::Key::Escape;
    case SDLK_SPACE:
      return rt::Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return rt::Key::Return;
    case SDLK_BACKSPACE:
      return rt::Key::Backspace;
    case SDLK_TAB:
      return rt::Key::Tab;
    case SDLK_F11:
      return rt::Key::F11;
    default:
      return std::nullopt;
  }
}

rt::InputEvent Pointer(rt::InputEvent::Kind kind, rt::Vec2 at) {
  rt::InputEvent e{kind};
  e.position = at;
  return e;
}

rt::InputEvent Flag(rt::InputEvent::Kind kind, bool value) {
  rt::InputEvent e{kind};
  e.flag = value;
  return e;
}

class Desktop {
 public:
  Desktop(Game& game, SDL_Window* window, SDL_Renderer* renderer)
      : game_(game), engine_(game.engine()), window_(window), backend_(renderer) {}

  // One round of the window's events into the engine's input.
  bool PumpEvents();
  // The wheel's notch and a whole-screen pinch, in degrees of field of view.
  static constexpr float kWheelDegrees = 2.5f;
  static constexpr float kPinchDegrees = 40;
  void Zoom(float degrees);
  // One fixed step of the game; `draw` builds the frame's picture too.
  bool Step(ScriptPlayer* script, bool draw);  // false when the script has ended
  // Shows the last picture built and hands the frame's results to the desktop.
  void Present();
  void UpdateScreenSize();
  void SetFullScreen(bool on);
  void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  void SetUpAudio();
  std::shared_ptr<const rt::Picture> Grab();

 private:
  rt::Vec2 ToScreen(float windowX, float windowY) const;
  void OnKey(const SDL_KeyboardEvent& key, bool down);
  void Background(bool leaving);
  void SaveFallbackScreenshot();

  Game& game_;
  rt::Engine& engine_;
  SDL_Window* window_;
  fe::SdlRenderer backend_;
  fe::SceneDrawer drawer_;
  fe::DrawList list_;
  std::unique_ptr<fe::MixerAudio> audio_;
  int outputWidth_ = 1, outputHeight_ = 1;
  rt::Vec2 mouse_{};
  std::optional<SDL_FingerID> finger_;
  fe::KeyboardShortcuts shortcuts_;
  bool background_ = false;
  int clipboardChanges_ = 0;
  int sleepTimeout_ = 0;
  InputRecorder* recorder_ = nullptr;
};

rt::Vec2 Desktop::ToScreen(float windowX, float windowY) const {
  // The drawable may be larger than the window on high-density displays.
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return {windowX * static_cast<float>(outputWidth_) / static_cast<float>(std::max(1, w)),
          windowY * static_cast<float>(outputHeight_) / static_cast<float>(std::max(1, h))};
}

void Desktop::UpdateScreenSize() {
  SDL_Renderer* r = SDL_GetRenderer(window_);
  int w = 0, h = 0;
  if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return;
  if (w == outputWidth_ && h == outputHeight_ && engine_.screenWidth() == w &&
      engine_.screenHeight() == h)
    return;
  outputWidth_ = w;
  outputHeight_ = h;
  engine_.SetScreenSize(w, h);
  if (recorder_) recorder_->Screen(engine_, w, h);
}

void Desktop::SetFullScreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Without a window manager no resize event may follow: measure again at once, and the
  // frames after it measure too.
  SDL_PumpEvents();
  UpdateScreenSize();
}

void Desktop::SetUpAudio() {
  audio_ = std::make_unique<fe::MixerAudio>();
  if (!audio_->ok()) {
    rt::Log::Debug(audio_->error());
    return;
  }
  audio_->Prepare(ContentClips(game_.content()));
  audio_->SetMuted(game_.prefs().GetInt(fe::kMutePref, 0) != 0);
  engine_.SetAudio(audio_.get());
}

void Desktop::Background(bool leaving) {
  if (leaving == background_) return;
  background_ = leaving;
  using K = rt::InputEvent::Kind;
  // As a phone does it: the focus goes before the pause, and comes back after it.
  if (leaving) {
    engine_.Post(Flag(K::Focus, false));
    engine_.Post(Flag(K::Pause, true));
  } else {
    engine_.Post(Flag(K::Pause, false));
    engine_.Post(Flag(K::Focus, true));
  }
}

void Desktop::SaveFallbackScreenshot() {
  // Without the screenshot aid in the scene, K still keeps the picture, in the data folder.
  const std::filesystem::path folder = game_.dataFolder() / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const auto picture = Grab();
  if (!picture) return;
  for (int n = 0; n < 100000; ++n) {
    const std::filesystem::path file = folder / ("Screenshot-" + std::to_string(n) + ".png");
    if (std::filesystem::exists(file, ec)) continue;
    std::string error;
    if (!fe::WritePng(*picture, file, error)) rt::Log::Error(error);
    return;
  }
}

void Desktop::OnKey(const SDL_KeyboardEvent& key, bool down) {
  const std::optional<rt::Key> k = KeyOf(key.keysym.sym);
  if (!k) return;
  if (down && key.repeat) return;
  rt::InputEvent e{down ? rt::InputEvent::Kind::KeyDown : rt::InputEvent::Kind::KeyUp};
  e.key = *k;
  engine_.Post(e);  // the game hears every key: Escape is its back key, K its screenshot key
  if (!down) {
    shortcuts_.KeyUp(engine_, *k, mouse_);
    return;
  }
  // F11 and M reach the game as the keys they are (a script's too), where the player's
  // settings take them.
  if (*k != rt::Key::F11 && *k != fe::kMuteKey) shortcuts_.KeyDown(engine_, *k, mouse_);
}

void Desktop::Zoom(float degrees) {
  if (degrees == 0) return;
  if (auto* drag = engine_.FindObjectOfType<vd::PanelDragBehavior>()) drag->Zoom(degrees);
}

bool Desktop::PumpEvents() {
  using K = rt::InputEvent::Kind;
  SDL_Event ev;
  bool moved = false;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        return false;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (moved) engine_.Post(Pointer(K::PointerMove, mouse_));
        moved = false;
        OnKey(ev.key, ev.type == SDL_KEYDOWN);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            Background(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            Background(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScreenSize();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry touches
        // Moves are gathered: the frame hears where the mouse went, once.
        mouse_ = ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        moved = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        if (moved) engine_.Post(Pointer(K::PointerMove, mouse_));
        moved = false;
        mouse_ = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        engine_.Post(
            Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp, mouse_));
        break;
      case SDL_MOUSEWHEEL:  // a notch away from the player zooms in
        Zoom(-static_cast<float>(ev.wheel.y) * kWheelDegrees);
        break;
      case SDL_MULTIGESTURE:  // fingers spreading apart zoom in
        if (ev.mgesture.numFingers == 2) Zoom(-ev.mgesture.dDist * kPinchDegrees);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The first finger is the pointer; others are ignored until it lifts.
        if (ev.type == SDL_FINGERDOWN && !finger_) finger_ = ev.tfinger.fingerId;
        if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
        mouse_ = {ev.tfinger.x * static_cast<float>(outputWidth_),
                  ev.tfinger.y * static_cast<float>(outputHeight_)};
        const K kind = ev.type == SDL_FINGERDOWN ? K::PointerDown
                       : ev.type == SDL_FINGERUP ? K::PointerUp
                                                 : K::PointerMove;
        engine_.Post(Pointer(kind, mouse_));
        if (ev.type == SDL_FINGERUP) finger_.reset();
        break;
      }
      default:
        break;
    }
  }
  if (moved) engine_.Post(Pointer(K::PointerMove, mouse_));
  return true;
}

std::shared_ptr<const rt::Picture> Desktop::Grab() {
  // Draws the last frame's list again into the back buffer and reads it; the next frame
  // clears it anyway.
  backend_.Draw(list_);
  return backend_.ReadPixels();
}

bool Desktop::Step(ScriptPlayer* script, bool draw) {
  if (script) script->BeforeFrame();
  if (script && script->ended()) return false;
  fe::DrawOptions options;
  options.muted = audio_ && audio_->muted();
  if (draw)
    engine_.drawHook = [this, options] { drawer_.Build(engine_, list_, options); };
  else
    engine_.drawHook = nullptr;
  engine_.Step(1.0 / kWindowFps);
  if (engine_.input().GetKeyDown(rt::Key::K) && !engine_.FindObjectOfType<CaptureScreenshot>())
    SaveFallbackScreenshot();
  return true;
}

void Desktop::Present() {
  UpdateScreenSize();  // a switch of full screen may come without an event
  backend_.Draw(list_);
  SDL_RenderPresent(SDL_GetRenderer(window_));

  rt::System& system = game_.system();
  if (system.clipboardChanges() != clipboardChanges_) {
    clipboardChanges_ = system.clipboardChanges();
    SDL_SetClipboardText(system.clipboardText().c_str());
  }
  if (engine_.sleepTimeout != sleepTimeout_) {
    sleepTimeout_ = engine_.sleepTimeout;
    if (sleepTimeout_ < 0)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
}

// One word of a shell command, quoted when it has to be.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._-/=:,+@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

double RefreshPeriod(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return 1.0 / mode.refresh_rate;
  return 1.0 / 60;
}

}  // namespace

std::vector<std::string> ContentClips(const Content& content) {
  std::vector<std::string> clips;
  for (const EnemyKindDef& kind : content.enemies.kinds) {
    clips.push_back(kind.attackSound);
    clips.push_back(kind.deathSound);
  }
  for (const SoldierKind& kind : content.soldiers.kinds) {
    clips.push_back(kind.fireSound);
    clips.push_back(kind.deathSound);
  }
  clips.push_back(content.enemies.tower.destroyedSound);
  const auto& ui = content.controls.clips;
  for (const std::string& clip : {ui.buttonClick, ui.tabClick, ui.animationIn, ui.animationOut})
    clips.push_back(clip);
  std::sort(clips.begin(), clips.end());
  clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
  std::erase(clips, std::string());
  return clips;
}

std::string ReplayCommand(const DesktopOptions& options, const Settings& settings) {
  // The headless runner plays on the test network without fill unless told otherwise: it gets
  // the ad network the window had, and the settings that shaped it.
  std::string command = "varandel --headless";
  command += settings.adNetwork == "none" ? " --set adNetwork=none" : " --ads";
  command += " --seed " + std::to_string(options.game.seed);
  if (options.game.settingsFile != DefaultSettingsFile())
    command += " --settings " + ShellWord(options.game.settingsFile.string());
  for (const std::string& item : options.game.overrides)
    command += " --set " + ShellWord(item);
  if (options.record) command += " --script " + ShellWord(options.record->string());
  return command;
}

namespace {

// The window and its renderer; false, with the reason written, when there is none.
bool OpenWindow(SDL_Window*& window, SDL_Renderer*& renderer, std::ostream& errors) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    errors << "cannot open a window: " << SDL_GetError()
           << " (varandel --headless runs without one)\n";
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  window =
      SDL_CreateWindow("Varandel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                       kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer) return true;
  errors << "cannot open a window: " << SDL_GetError()
         << " (varandel --headless runs without one)\n";
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return false;
}

// Fixed steps as real time asks, until the window closes, the game quits, the script ends or
// the time is up.
void PlayInRealTime(Desktop& desktop, rt::Engine& engine, ScriptPlayer* player,
                    const DesktopOptions& options, double period) {
  const double step = 1.0 / kWindowFps;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 last = start;
  double owed = step;  // the first drawn frame steps once
  if (options.maxSeconds && *options.maxSeconds <= 0) return;
  while (desktop.PumpEvents() && !engine.quitRequested()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    owed += static_cast<double>(now - last) / static_cast<double>(frequency);
    last = now;
    // As many fixed steps as real time asks; the rest of a stall is dropped.
    const int steps = std::min(static_cast<int>(owed / step), kMostStepsPerFrame);
    owed = steps == kMostStepsPerFrame ? std::min(owed - steps * step, step) : owed - steps * step;
    for (int i = 0; i < steps && !(player && player->ended()) && !engine.quitRequested(); ++i)
      desktop.Step(player, i == steps - 1);
    desktop.Present();
    if (player && player->ended()) break;
    if (options.maxSeconds &&
        static_cast<double>(now - start) / static_cast<double>(frequency) >= *options.maxSeconds)
      break;
    // Where vsync does not hold the frame (no display to wait for), wait out the period.
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
    if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
  }
}

// The end of a played run: the store flushed, the report written, and what only shows at the
// end failing the run as in a headless one. Returns the exit code.
int EndRun(Game& game, const DesktopOptions& options, const ScriptPlayer* player,
           std::ostream& errors) {
  int code = 0;
  game.prefs().Flush();
  game.prefs().SyncNow();  // the program's exit
  if (options.report && !WriteReport(game, *options.report, errors, nullptr))
    code = Game::kBadSetup;
  if (game.prefs().unsaved()) {
    errors << "the progress could not be saved to " << game.prefs().file().string() << "\n";
    code = Game::kBadSetup;
  }
  if (player && player->missingControls() > 0) {
    errors << "the script named " << player->missingControls()
           << " control(s) that the scene did not have (see the lines above)\n";
    code = Game::kBadSetup;
  }
  return code;
}

}  // namespace

int RunDesktop(const DesktopOptions& options, std::ostream& errors) {
  std::optional<Script> script;
  int exitCode = 0;
  auto game = StartScripted(options.game, options.script, script, errors, exitCode);
  if (!game) return exitCode;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (!OpenWindow(window, renderer, errors)) return Game::kBadSetup;

  int code = 0;
  {
    rt::Engine& engine = game->engine();
    Desktop desktop(*game, window, renderer);
    desktop.UpdateScreenSize();
    desktop.SetUpAudio();
    CaptureScreenshot::frameGrabber() = [&desktop] { return desktop.Grab(); };

    if (options.level)
      game->StartLevel(*options.level);
    else
      game->OpenFirstScene();

    std::optional<ScriptPlayer> player;
    if (script) player.emplace(engine, std::move(*script), kWindowFps);
    std::optional<InputRecorder> recorder;
    if (options.record) {
      recorder.emplace(*options.record, ReplayCommand(options, game->settings()));
      if (!recorder->ok()) {
        errors << "cannot write the recording to " << options.record->string() << "\n";
        code = Game::kBadSetup;
      } else {
        desktop.SetRecorder(&*recorder);
        InputRecorder* r = &*recorder;
        engine.postObserver = [r, &engine](const rt::InputEvent& e) { r->Event(engine, e); };
        r->Screen(engine, engine.screenWidth(), engine.screenHeight());
      }
    }
    if (rt::System* system = engine.system())
      system->onFullScreen = [&desktop](bool on) { desktop.SetFullScreen(on); };

    if (code == 0)
      PlayInRealTime(desktop, engine, player ? &*player : nullptr, options, RefreshPeriod(window));
    if (recorder && recorder->ok()) recorder->End(engine);
    engine.postObserver = nullptr;
    if (rt::System* system = engine.system()) system->onFullScreen = nullptr;
    const int ended = EndRun(*game, options, player ? &*player : nullptr, errors);
    if (code == 0) code = ended;
    CaptureScreenshot::frameGrabber() = nullptr;
    engine.drawHook = nullptr;
    engine.SetAudio(nullptr);
  }
  game.reset();  // the game's objects go before the sound they may play
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace vd
