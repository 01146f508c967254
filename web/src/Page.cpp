// The game in a web page: options from the page's address, the frame loop on the browser's
// animation frames, the page's events into the engine's pointer and key events, and a few
// functions the page (and its tests) call: the report, where a control is, the frame times.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BrowserAudio.h"
#include "BrowserSystem.h"
#include "GlRenderer.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Report.h"
#include "frontend/SceneDrawer.h"
#include "frontend/Shortcuts.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/UI.h"
#include "screens/PlayerOptions.h"

namespace web {
namespace {

// A frame longer than this (a stall, a tab coming back) counts as this long, as on the desktop.
constexpr float kLongestFrame = 0.1f;
// Frames whose CPU time the page keeps, for its measurements.
constexpr size_t kTimedFrames = 600;
constexpr double kFixedStep = 1.0 / 60;

struct PageOptions {
  vd::GameOptions game;
  std::optional<int> level;
  std::string bot;
  double ahead = 0;              // simulated seconds played at once before the first frame is shown
  bool aheadToLastWave = false;  // ahead=last: played at once until the last wave has come
};

// clang-format off
EM_JS(char*, vd_query, (), {
  const text = window.location.search || "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(void, vd_page_event, (const char* name, const char* detail), {
  if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(name), UTF8ToString(detail));
});

EM_JS(void, vd_copy_text, (const char* text), {
  const value = UTF8ToString(text);
  try {
    if (navigator.clipboard) navigator.clipboard.writeText(value).catch(() => {});
  } catch (e) {}
});

// The page's full screen asked for or left; what the page then is comes back through
// vd_full_screen (a refused request too: the browser grants it only near a press).
EM_JS(void, vd_ask_full_screen, (int on), {
  const now = Boolean(document.fullscreenElement);
  if (Boolean(on) === now) return;
  const done = () => { if (Module._vd_full_screen) Module._vd_full_screen(document.fullscreenElement ? 1 : 0); };
  try {
    const asked = on ? document.documentElement.requestFullscreen() : document.exitFullscreen();
    if (asked && asked.catch) asked.catch(done);
  } catch (e) { done(); }
});

EM_JS(void, vd_keep_awake, (int awake), {
  try {
    if (awake && navigator.wakeLock && !Module.vdWakeLock)
      navigator.wakeLock.request("screen").then((l) => { Module.vdWakeLock = l; }, () => {});
    if (!awake && Module.vdWakeLock) { Module.vdWakeLock.release(); Module.vdWakeLock = null; }
  } catch (e) {}
});
// clang-format on

std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      int value = 0;
      const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      if (ec == std::errc() && end == text.data() + i + 3) {
        out += static_cast<char>(value);
        i += 2;
      } else {
        out += text[i];
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

// The command line's options, as the address gives them: ?level=3&seed=7&bot=basic&set=k=v.
bool ParseOptions(std::string_view query, PageOptions& out, std::string& error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const size_t amp = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, amp);
    query.remove_prefix(std::min(amp + 1, query.size()));
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string name = Decode(pair.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1));
    auto number = [&](auto& into) {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), into);
      if (ec != std::errc() || end != value.data() + value.size()) {
        error = "the address's " + name + " is not a number: \"" + value + "\"";
        return false;
      }
      return true;
    };
    if (name == "level") {
      int level = 0;
      if (!number(level)) return false;
      out.level = level;  // checked once the content says how many levels there are
    } else if (name == "seed") {
      if (!number(out.game.seed)) return false;
    } else if (name == "bot") {
      out.bot = value;
    } else if (name == "set") {
      out.game.overrides.push_back(value);
    } else if (name == "ahead" && value == "last") {
      out.ahead = 3600;
      out.aheadToLastWave = true;
    } else if (name == "ahead") {
      if (!number(out.ahead)) return false;
      if (out.ahead < 0 || out.ahead > 3600) {
        error = "the address's ahead must be 0 to 3600 seconds, not " + value;
        return false;
      }
    } else {
      error = "the address names an unknown option \"" + name +
              "\" (known: level, seed, bot, set, ahead)";
      return false;
    }
  }
  return true;
}

class Page {
 public:
  bool Start(const PageOptions& options, std::string& error);
  void Frame(double nowMs);

  rt::Engine& engine() { return game_->engine(); }
  vd::Game& game() { return *game_; }
  bool running() const { return running_; }
  bool touch() const { return touch_; }

  void OnPointer(int kind, float x, float y);
  void OnKey(rt::Key key, bool down);
  void OnHidden(bool hidden);
  void OnTouch(bool touch, float leastControl);
  void OnFullScreen(bool on);
  // Another tab plays now: no more frames, sounds or writes.
  void Stop();
  double MedianFrameMs() const;
  size_t timedFrames() const { return frameMs_.size(); }

 private:
  std::unique_ptr<vd::Game> game_;
  std::unique_ptr<vd::Bot> bot_;
  std::unique_ptr<GlRenderer> renderer_;
  BrowserAudio audio_;
  fe::SceneDrawer drawer_;
  fe::DrawList list_;
  fe::KeyboardShortcuts shortcuts_;
  bool touch_ = false;
  int keysHiddenIn_ = -1;  // the scene whose key list was last hidden, on a touch screen
  rt::Vec2 mouse_{};
  double lastMs_ = -1;
  bool hidden_ = false;
  bool running_ = false;
  bool firstFrame_ = true;
  int width_ = 0, height_ = 0;
  int clipboardChanges_ = 0;
  int sleepTimeout_ = 0;
  std::vector<double> frameMs_;
  size_t nextTimed_ = 0;
};

bool Page::Start(const PageOptions& options, std::string& error) {
  vd::GameOptions game = options.game;
  // A player's game, as the window's: the ad network (none as shipped; set=adNetwork=test for
  // the test one) and the house ads as the settings say.
  game.adNetworkFromSettings = true;
  game.houseAds = true;
  game.dataDir = "/varandel";  // the preference store's name in the page's storage
  game.makeSystem = [](const std::filesystem::path&, std::vector<std::string> installed) {
    return std::make_unique<BrowserSystem>(std::move(installed));
  };
  int exitCode = 0;
  game_ = vd::Game::Start(game, error, exitCode);
  if (!game_) return false;
  if (const int last = game_->content().LevelCount();
      options.level && (*options.level < 1 || *options.level > last)) {
    error = "the address's level must be 1 to " + std::to_string(last) + ", not " +
            std::to_string(*options.level);
    return false;
  }
  if (!options.bot.empty()) {
    bot_ = vd::MakeBot(options.bot, engine(), error);
    if (!bot_) return false;
  }

  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.antialias = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.preserveDrawingBuffer = true;  // so the page's pixels can be read between frames
  attributes.majorVersion = 1;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    error = "this browser cannot draw the game (no WebGL)";
    return false;
  }
  std::ifstream in("/DejaVuSans.ttf", std::ios::binary);
  std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (font.empty()) rt::Log::Error("the font DejaVuSans.ttf did not load; texts are not drawn");
  renderer_ = std::make_unique<GlRenderer>(std::move(font));
  if (!renderer_->ok()) {
    error = renderer_->error();
    return false;
  }
  audio_.SetMuted(game_->prefs().GetInt(fe::kMutePref, 0) != 0);
  engine().SetAudio(&audio_);
  game_->system().onFullScreen = [](bool on) { vd_ask_full_screen(on ? 1 : 0); };
  // The stored value was applied before the page could hear it: asked for now, and put right
  // when the browser refuses (it grants full screen only near a press).
  vd_ask_full_screen(game_->system().fullScreen() ? 1 : 0);
  engine().SetMaximumDeltaTime(kLongestFrame);

  emscripten_get_canvas_element_size("#canvas", &width_, &height_);
  engine().SetScreenSize(std::max(1, width_), std::max(1, height_));
  if (options.level)
    game_->StartLevel(*options.level);
  else
    game_->OpenFirstScene();
  // Played at the headless runner's fixed step, undrawn: a measurement can start late in a
  // battle without waiting for it in real time.
  for (int frame = 1; frame * kFixedStep <= options.ahead && !engine().quitRequested(); ++frame) {
    if (bot_) bot_->BeforeFrame();
    engine().Step(kFixedStep);
    if (options.aheadToLastWave && frame % 60 == 0) {
      const nlohmann::json r = vd::Report(*game_, vd::Outcome(engine()));
      if (r.value("outcome", "") != "running" || r.value("wave", 0) >= r.value("waves", 1)) break;
    }
  }
  running_ = true;
  return true;
}

void Page::OnPointer(int kind, float x, float y) {
  using K = rt::InputEvent::Kind;
  mouse_ = {x, y};
  rt::InputEvent e{kind == 0 ? K::PointerDown : kind == 1 ? K::PointerUp : K::PointerMove};
  e.position = mouse_;
  engine().Post(e);
}

void Page::OnKey(rt::Key key, bool down) {
  rt::InputEvent e{down ? rt::InputEvent::Kind::KeyDown : rt::InputEvent::Kind::KeyUp};
  e.key = key;
  engine().Post(e);  // the game hears every key: Escape is its back key
  if (!down) {
    shortcuts_.KeyUp(engine(), key, mouse_);
    return;
  }
  if (key == rt::Key::F11) return;  // the page itself goes full screen, in the key's handler
  // M reaches the game as the key it is, where the player's settings switch the sound.
  if (key != fe::kMuteKey) shortcuts_.KeyDown(engine(), key, mouse_);
}

void Page::OnHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  using K = rt::InputEvent::Kind;
  auto flag = [this](K kind, bool value) {
    rt::InputEvent e{kind};
    e.flag = value;
    engine().Post(e);
  };
  // As a phone does it: the focus goes before the pause, and comes back after it.
  if (hidden) {
    flag(K::Focus, false);
    flag(K::Pause, true);
  } else {
    flag(K::Pause, false);
    flag(K::Focus, true);
  }
  // A hidden page gets no frames; the notifications are heard now, and what they save is kept
  // before the browser may end the page.
  if (hidden && running_) {
    engine().Step(0);
    game_->prefs().Flush();
  }
}

void Page::OnTouch(bool touch, float leastControl) {
  touch_ = touch;
  engine().minControlSize = touch ? leastControl : 0;
  keysHiddenIn_ = -1;
}

void Page::OnFullScreen(bool on) {
  if (!running_) return;
  if (vd::PlayerOptionValues::Read(game_->prefs()).fullScreen != on)
    vd::PlayerOptions::SetFullScreen(engine(), on);  // stores it; the page is so already
  else if (game_->system().fullScreen() != on)
    game_->system().SetFullScreen(on);
}

void Page::Stop() {
  running_ = false;
  engine().drawHook = nullptr;
  game_->system().onFullScreen = nullptr;
  audio_.SetMuted(true);
}

// What a press at that point reaches: the first of the topmost graphic and its parents that
// takes a press (a click, or a press held as the sliders take it).
rt::SceneObject* PressedAt(rt::Engine& engine, rt::Vec2 at) {
  for (rt::SceneObject* o = engine.events().Hit(at); o; o = o->parent())
    for (const auto& b : o->behaviours())
      if (b->isActiveAndEnabled() &&
          (b->Handles(rt::kPointerClick) || b->Handles(rt::kPointerDown)))
        return o;
  return nullptr;
}

// No keyboard on a touch screen: the settings' list of keys goes (its labels are the ones named
// Keys...).
void HideKeyList(rt::Engine& engine) {
  for (const auto& o : engine.objects())
    if (o->name.starts_with("Keys") && o->GetComponent<rt::Text>()) o->SetActive(false);
}

void Page::Frame(double nowMs) {
  const double start = emscripten_get_now();
  const double delta = lastMs_ < 0 ? 0 : (nowMs - lastMs_) / 1000;
  lastMs_ = nowMs;
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  if ((w != width_ || h != height_) && w > 0 && h > 0) {
    width_ = w;
    height_ = h;
    engine().SetScreenSize(w, h);
  }
  if (touch_ && keysHiddenIn_ != engine().activeSceneIndex()) {
    keysHiddenIn_ = engine().activeSceneIndex();
    HideKeyList(engine());
  }
  if (bot_) bot_->BeforeFrame();
  fe::DrawOptions options;
  options.muted = audio_.muted();
  options.keyHints = !touch_;
  engine().drawHook = [this, options] { drawer_.Build(engine(), list_, options); };
  engine().Step(delta);
  renderer_->Draw(list_);
  audio_.Poll();

  rt::System& system = game_->system();
  if (system.clipboardChanges() != clipboardChanges_) {
    clipboardChanges_ = system.clipboardChanges();
    vd_copy_text(system.clipboardText().c_str());
  }
  if (engine().sleepTimeout != sleepTimeout_) {
    sleepTimeout_ = engine().sleepTimeout;
    vd_keep_awake(sleepTimeout_ < 0 ? 1 : 0);
  }
  const double spent = emscripten_get_now() - start;
  if (frameMs_.size() < kTimedFrames)
    frameMs_.push_back(spent);
  else
    frameMs_[nextTimed_++ % kTimedFrames] = spent;
  if (firstFrame_) {
    firstFrame_ = false;
    vd_page_event("firstFrame", "");
  }
  if (engine().quitRequested()) {
    running_ = false;
    engine().drawHook = nullptr;
    game_->prefs().Flush();
    vd_page_event("quit", "");
  }
}

double Page::MedianFrameMs() const {
  if (frameMs_.empty()) return 0;
  std::vector<double> sorted = frameMs_;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                   sorted.end());
  return sorted[sorted.size() / 2];
}

Page* page = nullptr;
std::string answer;  // the last text handed to the page

EM_BOOL OnAnimationFrame(double nowMs, void*) {
  if (!page || !page->running()) return EM_FALSE;
  page->Frame(nowMs);
  return page->running() ? EM_TRUE : EM_FALSE;
}

std::optional<rt::Key> KeyOf(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c == ' ') return rt::Key::Space;
    if (c >= '0' && c <= '9')
      return static_cast<rt::Key>(static_cast<int>(rt::Key::Num0) + (c - '0'));
    if (c >= 'a' && c <= 'z') return static_cast<rt::Key>(static_cast<int>(rt::Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<rt::Key>(static_cast<int>(rt::Key::A) + (c - 'A'));
    return std::nullopt;
  }
  if (name == "Escape" || name == "BrowserBack") return rt::Key::Escape;
  if (name == "Enter") return rt::Key::Return;
  if (name == "Backspace") return rt::Key::Backspace;
  if (name == "Tab") return rt::Key::Tab;
  if (name == "F11") return rt::Key::F11;
  return std::nullopt;
}

}  // namespace
}  // namespace web

extern "C" {

// kind: 0 down, 1 up, 2 move; in the canvas's pixels.
EMSCRIPTEN_KEEPALIVE void vd_pointer(int kind, float x, float y) {
  if (web::page && web::page->running()) web::page->OnPointer(kind, x, y);
}

// `name`: the KeyboardEvent's key. 1 when the game has a use for it (the page then keeps it
// from the browser).
EMSCRIPTEN_KEEPALIVE int vd_key(const char* name, int down) {
  const auto key = web::KeyOf(name);
  if (!key || !web::page || !web::page->running()) return 0;
  web::page->OnKey(*key, down != 0);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void vd_hidden(int hidden) {
  if (web::page) web::page->OnHidden(hidden != 0);
}

// A touch screen, and the least size of a control on it in the canvas's pixels.
EMSCRIPTEN_KEEPALIVE void vd_touch(int touch, float leastControl) {
  if (web::page) web::page->OnTouch(touch != 0, leastControl);
}

// The page is now full screen (1) or not, however that came about.
EMSCRIPTEN_KEEPALIVE void vd_full_screen(int on) {
  if (web::page) web::page->OnFullScreen(on != 0);
}

// 1 when the controls show the keys that press them (not on a touch screen).
EMSCRIPTEN_KEEPALIVE int vd_key_badges() {
  return web::page && !web::page->touch() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void vd_stop() {
  if (web::page && web::page->running()) web::page->Stop();
}

// The headless runner's report of the game as it is now, as JSON.
EMSCRIPTEN_KEEPALIVE const char* vd_report() {
  if (!web::page) return "null";
  web::answer = vd::Report(web::page->game(), vd::Outcome(web::page->engine())).dump();
  return web::answer.c_str();
}

// Where the control of that object name is, in the canvas's pixels, and whether it shows.
EMSCRIPTEN_KEEPALIVE const char* vd_control(const char* name) {
  if (!web::page) return "null";
  rt::Engine& engine = web::page->engine();
  rt::SceneObject* o = engine.Find(name);
  const bool shown = o != nullptr;
  if (!o) o = engine.FindIncludingInactive(name);
  auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
  if (!rect) return "null";
  const rt::Rect r = rect->ScreenRect();
  web::answer =
      nlohmann::json{
          {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}, {"shown", shown}}
          .dump();
  return web::answer.c_str();
}

// Every control a press would reach now (shown, on top at its middle), with its box in the
// canvas's pixels.
EMSCRIPTEN_KEEPALIVE const char* vd_controls() {
  if (!web::page) return "null";
  rt::Engine& engine = web::page->engine();
  nlohmann::json out = nlohmann::json::array();
  for (const auto& o : engine.objects()) {
    if (!o->activeInHierarchy()) continue;
    auto* rect = o->GetComponent<rt::RectTransform>();
    if (!rect) continue;
    const rt::Rect r = rect->ScreenRect();
    if (web::PressedAt(engine, r.center()) != o.get()) continue;
    out.push_back(
        {{"name", o->name}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
  }
  web::answer = out.dump();
  return web::answer.c_str();
}

// The median CPU time of the frames the page kept (the last 600), in milliseconds, and their
// number.
EMSCRIPTEN_KEEPALIVE const char* vd_frame_times() {
  if (!web::page) return "null";
  web::answer =
      nlohmann::json{{"medianMs", web::page->MedianFrameMs()}, {"frames", web::page->timedFrames()}}
          .dump();
  return web::answer.c_str();
}

}  // extern "C"

int main() {
  // Debug lines to the console's log, errors to its errors, as the desktop splits them.
  rt::Log::SetSink([](rt::LogLevel level, std::string_view line) {
    std::FILE* to = level == rt::LogLevel::Error ? stderr : stdout;
    std::fprintf(to, "%s%.*s\n", level == rt::LogLevel::Error ? "error: " : "",
                 static_cast<int>(line.size()), line.data());
    std::fflush(to);
  });
  char* query = web::vd_query();
  std::string error;
  web::PageOptions options;
  const bool parsed = web::ParseOptions(query, options, error);
  std::free(query);
  static web::Page page;
  if (!parsed || !page.Start(options, error)) {
    rt::Log::Error(error);
    web::vd_page_event("failed", error.c_str());
    return 0;
  }
  web::page = &page;
  emscripten_request_animation_frame_loop(web::OnAnimationFrame, nullptr);
  return 0;
}
