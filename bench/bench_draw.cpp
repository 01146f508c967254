// Drawing a level-30 battle at 1920x1080, built through the game's own start-up and played by
// the basic bot, with every upgrade bought, until the field is busy.
//
// BM_DrawList/E/N    the scene turned into the frame's drawing list (projection, sorting, UI).
// BM_DrawSoftware/E/N  the list built and drawn off screen as the --snapshot pictures are, on
//                    one thread: shapes filled straight into the pixels nearest first (each
//                    pixel written once), texts through SDL's software renderer. The whole CPU
//                    cost of a frame's picture (the window's renderer does the same work on the
//                    GPU, so this is the upper bound).
// BM_DrawSoftwareBands/E/N/T  the same with the shapes filled in strips on T threads: wall time.
// BM_DrawSoftwarePlaying/E/N  the same while the battle goes on between pictures, with the
//                    field's feedback (trails, flashes, bursts, payouts) under way.
// BM_StartToFirstFrame  from the start of the game (settings, content, store, scenes) to its
//                    first drawn frame.
// E: enemies on the field when it is measured; N: enemies added along the lane on top of the waves'
// (a crowd). Counters: shapes (polygons) and texts a frame, living enemies and soldiers, resident
// memory (VmRSS) and its peak (VmHWM) in MB; pixels the shapes wrote a frame (filled_M, blended_M).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Headless.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/Soldier.h"
#include "frontend/Offscreen.h"
#include "frontend/Raster.h"
#include "platform/Log.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kLevel = 30;
// The bot plays level 30 with a fully upgraded defence until this many enemies are on the
// field at once (or its battle ends): 0 is its army standing before the first wave, 6 a late
// wave on the field (level 30 brings few, heavy enemies: about ten at most at once).
constexpr double kMostSeconds = 15 * 60;

using vdbench::TempFolder;

double StatusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return std::strtod(line.c_str() + std::strlen(key), nullptr) / 1024;
  return 0;
}

struct Battle {
  TempFolder folder;
  std::unique_ptr<vd::Game> game;
  std::unique_ptr<vd::Bot> bot;

  explicit Battle(size_t enemiesOnField) {
    vd::GameOptions options;
    options.dataDir = folder.path();
    std::string error;
    int code = 0;
    game = vd::Game::Start(options, error, code);
    if (!game) throw std::runtime_error("the game did not start: " + error);
    game->prefs().SetInt("tutorial", 4);
    game->prefs().SetInt("levels_played", kLevel);
    // A player who reaches level 30 has freed the dragon and bought every upgrade.
    game->prefs().SetInt("DragonP", 1);
    for (const char* kind : {"Archer", "Rifleman", "Swordman", "Spearman", "Tower"})
      for (const char* stat : {"damage", "attackSpeed", "attackRange", "health"})
        game->prefs().SetInt(std::string(kind) + "_" + stat + "Level", 4);
    for (const char* stat : {"damage", "attackSpeed"})
      game->prefs().SetInt(std::string("Dragon_") + stat + "Level", 4);
    bot = vd::MakeBot("basic", engine(), error);
    game->StartLevel(kLevel);
    for (int frame = 0; frame < static_cast<int>(kMostSeconds / kFrame); ++frame) {
      bot->BeforeFrame();
      engine().Step(kFrame);
      if (vd::CurrentScreen(engine()) != "Play" && frame > 10) break;
      if (frame > 60 * 60 && vd::EnemySpawner::enemies().size() >= enemiesOnField) break;
    }
  }
  // Adds `count` enemies of every kind along the lane, as a crowded wave would bring them.
  void Crowd(int count) {
    auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>(true);
    if (!spawner) return;
    const rt::Template* kinds[] = {&spawner->wolf,     &spawner->rhino,       &spawner->cheetah,
                                   &spawner->bear,     &spawner->elephant,    &spawner->wolfboss,
                                   &spawner->bearboss, &spawner->elephantboss};
    for (int i = 0; i < count; ++i)
      engine().Instantiate(*kinds[i % 8], {85, 0, 10 + 100.0f * static_cast<float>(i) / count});
    engine().Step(kFrame);
  }
  ~Battle() {
    bot.reset();
    game.reset();
  }
  rt::Engine& engine() { return game->engine(); }
};

void Count(benchmark::State& state, rt::Engine& engine, const fe::DrawList& list) {
  double shapes = 0, texts = 0;
  for (const fe::Command& c : list.commands) {
    if (c.kind == fe::CommandKind::Polygon) ++shapes;
    if (c.kind == fe::CommandKind::Text) ++texts;
  }
  state.counters["shapes"] = shapes;
  state.counters["texts"] = texts;
  state.counters["enemies"] = static_cast<double>(vd::EnemySpawner::enemies().size());
  state.counters["second"] = engine.time().time;  // of the battle, when measured
  state.counters["soldiers"] = static_cast<double>(engine.FindObjectsOfType<vd::Soldier>().size());
  state.counters["VmRSS_MB"] = StatusMegabytes("VmRSS:");
  state.counters["VmHWM_MB"] = StatusMegabytes("VmHWM:");
}

// Pixels the shapes wrote a frame, in millions: filled opaque and blended see-through. The
// screen has 2.07 million at 1920x1080; more is drawing over what was drawn.
void Written(benchmark::State& state, const fe::Offscreen& offscreen) {
  const double frames = static_cast<double>(state.iterations()) * 1e6;
  state.counters["filled_M"] = static_cast<double>(offscreen.filled()) / frames;
  state.counters["blended_M"] = static_cast<double>(offscreen.blended()) / frames;
}

void BM_DrawList(benchmark::State& state) {
  rt::LogRecorder quiet;  // the battle's diagnostics stay out of the figures
  Battle battle(static_cast<size_t>(state.range(0)));
  battle.Crowd(static_cast<int>(state.range(1)));
  fe::SceneDrawer drawer;
  fe::DrawList list;
  for (auto _ : state) {
    drawer.Build(battle.engine(), list);
    benchmark::DoNotOptimize(list.commands.data());
  }
  Count(state, battle.engine(), list);
}
BENCHMARK(BM_DrawList)->Args({0, 0})->Args({6, 0})->Args({0, 200})->Unit(benchmark::kMillisecond);

void BM_DrawSoftware(benchmark::State& state) {
  rt::LogRecorder quiet;  // the battle's diagnostics stay out of the figures
  Battle battle(static_cast<size_t>(state.range(0)));
  battle.Crowd(static_cast<int>(state.range(1)));
  fe::Offscreen offscreen;
  std::string error;
  for (auto _ : state)
    if (!offscreen.Draw(battle.engine(), error)) state.SkipWithError(error.c_str());
  Count(state, battle.engine(), offscreen.list());
  Written(state, offscreen);
}
BENCHMARK(BM_DrawSoftware)
    ->Args({0, 0})
    ->Args({6, 0})
    ->Args({0, 200})
    ->Unit(benchmark::kMillisecond);

// Only the filling of the frame's shapes, nearest first, into pixels of its own (the list
// built once, the texts left out): the share of BM_DrawSoftware the rasteriser has.
void BM_FillShapes(benchmark::State& state) {
  rt::LogRecorder quiet;
  Battle battle(static_cast<size_t>(state.range(0)));
  battle.Crowd(static_cast<int>(state.range(1)));
  fe::SceneDrawer drawer;
  fe::DrawList list;
  drawer.Build(battle.engine(), list);
  std::vector<uint8_t> pixels(static_cast<size_t>(list.width) * list.height * 4);
  fe::Raster raster(pixels.data(), list.width, list.height, list.width * 4);
  for (auto _ : state) {
    raster.HoldClear(list.clear);
    for (const fe::Command& c : list.commands) {
      if (c.kind == fe::CommandKind::Polygon) raster.HoldPolygon(&list.vertices[c.first], c.count);
      if (c.kind == fe::CommandKind::Rect) raster.HoldRect(c.rect, c.color);
      if (c.kind == fe::CommandKind::RoundedRect) raster.HoldRect(c.rect, c.color);
      if (c.kind == fe::CommandKind::Text) raster.Release();
    }
    raster.Release();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["filled_M"] =
      static_cast<double>(raster.filled()) / static_cast<double>(state.iterations()) / 1e6;
}
BENCHMARK(BM_FillShapes)->Args({0, 200})->Unit(benchmark::kMillisecond);

// The same frames with the shapes filled in strips of rows on T threads (the caller's among
// them): wall time, as the threads share the work of one picture (CPU time counts the
// caller's only). Pin it to T cores or more, or the strips wait for each other.
void BM_DrawSoftwareBands(benchmark::State& state) {
  rt::LogRecorder quiet;
  Battle battle(static_cast<size_t>(state.range(0)));
  battle.Crowd(static_cast<int>(state.range(1)));
  fe::Offscreen offscreen;
  offscreen.SpreadOver(static_cast<int>(state.range(2)));
  std::string error;
  for (auto _ : state)
    if (!offscreen.Draw(battle.engine(), error)) state.SkipWithError(error.c_str());
  Count(state, battle.engine(), offscreen.list());
  Written(state, offscreen);
  state.counters["threads"] = static_cast<double>(state.range(2));
}
BENCHMARK(BM_DrawSoftwareBands)
    ->Args({0, 200, 2})
    ->Args({0, 200, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The crowded lane while the battle goes on: the game steps a frame between two pictures (not
// timed), so shots fly with their trails, hits flash, deaths burst and payouts rise as a
// player sees them.
void BM_DrawSoftwarePlaying(benchmark::State& state) {
  rt::LogRecorder quiet;
  Battle battle(static_cast<size_t>(state.range(0)));
  battle.Crowd(static_cast<int>(state.range(1)));
  fe::Offscreen offscreen;
  std::string error;
  double effects = 0;  // see-through shapes and rising payouts on the field: the feedback
  for (auto _ : state) {
    state.PauseTiming();
    battle.bot->BeforeFrame();
    battle.engine().Step(kFrame);
    state.ResumeTiming();
    if (!offscreen.Draw(battle.engine(), error)) state.SkipWithError(error.c_str());
    for (const fe::Command& c : offscreen.list().commands)
      effects += c.layer == fe::Layer::World && (c.kind == fe::CommandKind::Text || c.color.a < 1);
  }
  Count(state, battle.engine(), offscreen.list());
  Written(state, offscreen);
  state.counters["feedback"] = benchmark::Counter(effects, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawSoftwarePlaying)->Args({6, 0})->Args({0, 200})->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
  rt::LogRecorder quiet;  // the battle's diagnostics stay out of the figures
  for (auto _ : state) {
    TempFolder folder;
    const auto start = std::chrono::steady_clock::now();
    vd::GameOptions options;
    options.dataDir = folder.path();
    std::string error;
    int code = 0;
    auto game = vd::Game::Start(options, error, code);
    if (!game) {
      state.SkipWithError(error.c_str());
      break;
    }
    game->OpenFirstScene();
    game->engine().Step(kFrame);
    fe::Offscreen offscreen;
    if (!offscreen.Draw(game->engine(), error)) state.SkipWithError(error.c_str());
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    game.reset();
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
