// The battle scene under load, built through the game's own start-up and templates.
//
// BM_StressBattleMemory  resident memory of the 2,000-enemy battle (VmRSS / VmHWM).
// BM_StressBattleFrame   one Engine::Step of a level-30 battle holding N living enemies, 200
//                        soldiers standing and shooting, their projectiles in flight and 20
//                        workers walking; N = 200, 500, 1,000, 2,000, all on one 65-unit
//                        stretch of the lane (so the crowd grows denser with N).
// BM_StressBattleSpread  the same at constant density: the stretch grows with N (65 units for
//                        2,000 enemies), N = 2,000 and 20,000.
// BM_WholeBattleBot      `varandel --headless --level 30 --bot B` in process, to the battle's
//                        end (or 30 simulated minutes), start-up included, its data folder on
//                        the disk as a player's: simulated seconds per wall second
//                        (x_real_time). By the basic and by the upgrader bot; the upgrader
//                        also on a data folder an earlier run left (upgrader_existing_store).
// BM_EveryLevelUpgrader  levels 1 to 30 by the upgrader, each from a fresh data folder on the
//                        disk: the slowest level's x_real_time (min_x_real_time), and which.
// Both say how much of their wall time is the disk: the syncs the store asked for (syncs) and
// the wall time spent in them (sync_ms, sync_share); and how much is the start-up: a game
// started on a fresh folder to the first frame of the battle, after the run, so with the
// content as the run's process has it (startup_ms, startup_share), and the content read by a
// process that never read it (content_cold_ms: what a lone `varandel --headless` pays on top).
//
// The stress battles also report their slowest frame, the 99th percentile and the median frame
// (frame_max_ms, frame_p99_ms, frame_median_ms), each frame timed on its own, and the slowest
// frame by the thread's processor time (frame_cpu_max_ms), which leaves out the time another
// process had the core.
//
// The stress battles keep their data folder on the memory file system, so the saves each kill
// makes stay out of the timed frames.
//
// How the stress battle is kept going while it is measured:
//  - every enemy and soldier gets a billion hit points (their base health field, before their
//    Start), so hits land, bars move and energy is paid as usual but nobody dies: no victory,
//    no falling soldiers, no enemy left without a target;
//  - the defeat line is removed, so no enemy can end the battle by running through it;
//  - the scene's EnemySpawner is switched off once the battle is set up, so the number of
//    living enemies is exactly N throughout (its level-30 waves would add about one a second).
// Enemies are copies of the spawner's own templates in the proportions of level 30's wave
// table, spread along the lane; their own Start picks their lateral place. The first 16
// soldiers take the slots the SpawnPointManager hands out; the rest are placed by hand in rows
// near the house and finished the way arriving on a slot finishes them (Activate, the walk
// marker and the PlacementController removed). Workers are copies of the worker template.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SyncCounter.h"
#include "TempFolder.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Headless.h"
#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SoldierSpwaner.h"
#include "battle/SpawnPointManager.h"
#include "battle/Tower.h"
#include "battle/Worker.h"
#include "config/Content.h"
#include "menus/SceneLoader.h"
#include "platform/Log.h"
#include "promo/TandrilInterstitialAd.h"
#include "screens/StatsUIController.h"
#include "screens/UIManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kLevel = 30;
constexpr int kSoldiers = 200;
constexpr int kWorkers = 20;
constexpr int kHuge = 1'000'000'000;  // hit points nobody gets through in a benchmark
constexpr int kMeasuredFrames = 600;  // ten simulated seconds, the same window for every N
// Seconds played before measuring: at 5 most enemies are still running at the soldiers (about a
// third shoot); at 30 nearly all of them stand in range and shoot.
constexpr int kAdvancing = 5;
constexpr int kEngaged = 30;
constexpr int kSampleEvery = 60;  // frames between looks at what the battle holds
constexpr double kCapSeconds = 30 * 60;

using vdbench::TempFolder;

// A game with its data folder in a fresh temporary directory, past the tutorial, the battle
// of a level (30 unless said) loaded.
struct Session {
  TempFolder folder;
  std::unique_ptr<vd::Game> game;

  explicit Session(uint64_t seed, TempFolder::Where where = TempFolder::Where::Memory,
                   int level = kLevel)
      : folder(where) {
    vd::GameOptions options;
    options.dataDir = folder.path();
    options.seed = seed;
    std::string error;
    int code = 0;
    game = vd::Game::Start(options, error, code);
    if (!game) throw std::runtime_error("the game did not start: " + error);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(level);
    engine().Step(kFrame);  // the scene switch happens at the end of this frame
    if (engine().activeSceneName() != "PlayScene" || vd::CurrentScreen(engine()) != "Play")
      throw std::runtime_error("the battle scene did not come up");
  }
  ~Session() {
    game.reset();  // before the folder goes: the store and the lock live in it
  }
  rt::Engine& engine() { return game->engine(); }
};

// Level 30's enemy mix, by the spawner's own table: kind k comes as often as its share of all
// the level's enemies.
constexpr auto& kKinds = vd::EnemySpawner::kTemplates;

// Smooth weighted round robin: deterministic, and every prefix of the sequence keeps the mix.
class KindSequence {
 public:
  explicit KindSequence(const std::vector<vd::Wave>& waves) {
    for (const vd::Wave& w : waves)
      for (size_t k = 0; k < kKinds.size(); ++k)
        weight_[k] += w.counts[k];
    for (int w : weight_)
      total_ += w;
  }
  size_t Next() {
    size_t pick = 0;
    for (size_t k = 0; k < kKinds.size(); ++k) {
      credit_[k] += weight_[k];
      if (credit_[k] > credit_[pick]) pick = k;
    }
    credit_[pick] -= total_;
    return pick;
  }
  bool empty() const { return total_ == 0; }

 private:
  std::array<int, 10> weight_{}, credit_{};
  int total_ = 0;
};

// Builds the stress battle on a fresh level-30 scene. The enemies stand along `stretch` units of
// the lane.
void BuildStressBattle(Session& s, int enemyCount, int warmupFrames, float stretch = 65) {
  rt::Engine& e = s.engine();
  auto* spawner = e.FindObjectOfType<vd::EnemySpawner>(true);
  auto* shop = e.FindObjectOfType<vd::SoldierSpwaner>(true);
  auto* manager = vd::SpawnPointManager::defaultManager();
  if (!spawner || !shop || !manager) throw std::runtime_error("the battle scene lacks its units");
  KindSequence kinds(spawner->waves);
  if (kinds.empty()) throw std::runtime_error("level 30 has no waves");
  spawner->SetEnabled(false);
  if (rt::SceneObject* line = e.Find("DefeatTrigger")) e.Destroy(*line);

  // Along the lane from near the spawner to just short of the soldiers' reach.
  const rt::SceneObject& spawnAt = spawner->gameObject();
  const rt::Vec3 origin = spawnAt.position();
  for (int i = 0; i < enemyCount; ++i) {
    const rt::Template& prefab = spawner->*kKinds[kinds.Next()];
    const float z = 50 + stretch * (static_cast<float>(i) + 0.5f) / static_cast<float>(enemyCount);
    rt::SceneObject& o =
        e.Instantiate(prefab, {origin.x, origin.y, origin.z + z}, spawnAt.rotation());
    o.GetComponent<vd::Enemy>()->health = kHuge;
  }

  // Soldiers as a purchase makes them, at the barracks, the four kinds in turn.
  const rt::Template* kindsOfSoldier[] = {&shop->archer, &shop->rifleman, &shop->swordman,
                                          &shop->spearman};
  const rt::SceneObject& barracks = shop->gameObject();
  std::vector<vd::Soldier*> soldiers;
  for (int i = 0; i < kSoldiers; ++i) {
    rt::SceneObject& o =
        e.Instantiate(*kindsOfSoldier[i % 4], barracks.position(), barracks.rotation());
    auto* soldier = o.GetComponent<vd::Soldier>();
    soldier->health = kHuge;
    soldiers.push_back(soldier);
  }
  for (int i = 0; i < kWorkers; ++i)
    e.Instantiate(shop->labor, barracks.position(), barracks.rotation());

  e.Step(kFrame);  // every Start: slots handed out, the rest queued for one

  // The ones with a slot stand on it and arrive in their next frame; the others stand in rows
  // before the house and are finished as an arrival finishes a soldier.
  constexpr int kPerRow = 24;
  int placed = 0;
  for (vd::Soldier* soldier : soldiers) {
    rt::SceneObject& o = soldier->gameObject();
    if (vd::SpawnPoint* slot = soldier->targetPoint.get()) {
      o.SetPosition(
          {slot->gameObject().position().x, o.position().y, slot->gameObject().position().z});
      continue;
    }
    const int row = placed / kPerRow, column = placed % kPerRow;
    ++placed;
    o.SetPosition({63.0f + 2.0f * static_cast<float>(column), o.position().y,
                   134.0f + 2.0f * static_cast<float>(row)});
    if (auto* walker = o.GetComponent<vd::PlacementController>()) {
      if (walker->khaanak) e.Destroy(*walker->khaanak);
      e.Destroy(*walker);
    }
    soldier->Activate();
  }
  manager->pendingSoldiers.clear();  // all of them have their place now

  for (int i = 0; i < warmupFrames; ++i)
    e.Step(kFrame);
}

// What the battle holds at one moment, counted the way a player would see it.
struct Census {
  double enemies = 0, enemiesAttacking = 0, soldiersAttacking = 0, enemyShots = 0, soldierShots = 0,
         workers = 0, contacts = 0, objects = 0;

  void Add(rt::Engine& e) {
    for (const auto& o : e.objects()) {
      if (o->removalMarked()) continue;
      if (const auto* enemy = o->GetComponent<vd::Enemy>()) {
        ++enemies;
        if (enemy->animator && enemy->animator->currentState() == "attack") ++enemiesAttacking;
      } else if (const auto* soldier = o->GetComponent<vd::Soldier>()) {
        if (soldier->target && !o->GetComponent<vd::PlacementController>()) ++soldiersAttacking;
      } else if (o->GetComponent<vd::EnemyBullet>()) {
        ++enemyShots;
      } else if (o->GetComponent<vd::Bullet>()) {
        ++soldierShots;  // the tower's among them
      } else if (o->GetComponent<vd::Worker>()) {
        ++workers;
      }
    }
    contacts += static_cast<double>(e.physics().contactCount());
    objects += static_cast<double>(e.objects().size());
  }
};

double StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr);
  return -1;
}

void BM_StressBattleMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double before = 0, built = 0, engaged = 0, peak = 0;
  for (auto _ : state) {
    before = StatusKiB("VmRSS");
    Session s(1);
    BuildStressBattle(s, n, kAdvancing * 60);
    built = StatusKiB("VmRSS");
    for (int i = kAdvancing * 60; i < kEngaged * 60; ++i)
      s.engine().Step(kFrame);
    engaged = StatusKiB("VmRSS");
    peak = StatusKiB("VmHWM");
  }
  state.counters["enemies"] = n;
  state.counters["VmRSS_MB_before"] = before / 1024;
  state.counters["VmRSS_MB_built"] = built / 1024;
  state.counters["VmRSS_MB_engaged"] = engaged / 1024;
  state.counters["VmHWM_MB"] = peak / 1024;
}
// First in the file, so in a full run the peak is this battle's and not a later one's.
BENCHMARK(BM_StressBattleMemory)->Arg(2'000)->Iterations(1)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void MeasureStressBattle(benchmark::State& state, int n, int warmupSeconds, float stretch) {
  Session s(1);
  BuildStressBattle(s, n, warmupSeconds * 60, stretch);
  rt::Engine& e = s.engine();
  Census census;
  int samples = 0, frame = 0;
  // Each frame's own wall time too: a goal on the slowest frame needs the spikes, not the mean.
  // The thread's own processor time per frame beside it: on a shared machine a frame's wall
  // time also holds the time the thread was not running at all.
  std::vector<double> frameMs, frameCpuMs;
  frameMs.reserve(state.max_iterations);
  frameCpuMs.reserve(state.max_iterations);
  for (auto _ : state) {
    const double cpuBegin = ThreadCpuMs();
    const auto begin = std::chrono::steady_clock::now();
    e.Step(kFrame);
    frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count());
    frameCpuMs.push_back(ThreadCpuMs() - cpuBegin);
    if (++frame % kSampleEvery == 0) {
      state.PauseTiming();
      census.Add(e);
      ++samples;
      state.ResumeTiming();
    }
  }
  using C = benchmark::Counter;
  const double k = samples > 0 ? 1.0 / samples : 0;
  state.counters["enemies"] = n;
  state.counters["time_per_enemy"] = C(n, C::kIsIterationInvariantRate | C::kInvert);
  state.counters["alive_enemies"] = census.enemies * k;
  state.counters["enemies_attacking"] = census.enemiesAttacking * k;
  state.counters["soldiers_attacking"] = census.soldiersAttacking * k;
  state.counters["enemy_shots"] = census.enemyShots * k;
  state.counters["soldier_shots"] = census.soldierShots * k;
  state.counters["workers"] = census.workers * k;
  state.counters["contacts"] = census.contacts * k;
  state.counters["objects"] = census.objects * k;
  state.counters["still_playing"] = vd::CurrentScreen(e) == "Play" ? 1 : 0;
  if (!frameMs.empty()) {
    std::sort(frameMs.begin(), frameMs.end());
    const size_t p99 = std::min(frameMs.size() - 1, frameMs.size() * 99 / 100);
    state.counters["frame_max_ms"] = frameMs.back();
    state.counters["frame_p99_ms"] = frameMs[p99];
    state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["frame_cpu_max_ms"] = *std::max_element(frameCpuMs.begin(), frameCpuMs.end());
  }
}

void BM_StressBattleFrame(benchmark::State& state) {
  MeasureStressBattle(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      65);
}
BENCHMARK(BM_StressBattleFrame)
    ->ArgNames({"enemies", "after_s"})
    ->ArgsProduct({{200, 500, 1'000, 2'000}, {kAdvancing, kEngaged}})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

void BM_StressBattleSpread(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MeasureStressBattle(state, n, kAdvancing, 65.0f * static_cast<float>(n) / 2'000);
}
BENCHMARK(BM_StressBattleSpread)
    ->ArgNames({"enemies"})
    ->Arg(2'000)
    ->Arg(20'000)
    ->Iterations(kMeasuredFrames / 2)
    ->Unit(benchmark::kMillisecond);

struct BattleRun {
  std::string outcome = "running";
  double frames = 0, gameSeconds = 0, wall = 0, cpu = 0, kills = 0, wave = 0;
  vdbench::SyncCounter::Totals synced;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The wall seconds from nothing to the first frame of a level's battle, on a fresh data folder
// on the disk (the store's making included), as a run starts.
double StartUpSeconds(int level) {
  TempFolder folder;
  const auto start = std::chrono::steady_clock::now();
  vd::GameOptions options;
  options.dataDir = folder.path();
  options.seed = 1;
  std::string error;
  int code = 0;
  auto game = vd::Game::Start(options, error, code);
  if (!game) throw std::runtime_error("the game did not start: " + error);
  game->StartLevel(level);
  game->engine().Step(kFrame);
  const double seconds = SecondsSince(start);
  game.reset();
  return seconds;
}

// The content read from a folder this process never read (a copy of the shipped one).
double ColdContentSeconds() {
  TempFolder folder;
  std::filesystem::copy(vd::DefaultContentDir(), folder.path() / "content");
  const auto start = std::chrono::steady_clock::now();
  const vd::ContentResult loaded = vd::LoadContent(folder.path() / "content");
  const double seconds = SecondsSince(start);
  if (!loaded.content) throw std::runtime_error(loaded.error);
  return seconds;
}

// One `varandel --headless --level L --bot B` run, start-up and report included, its data
// folder on the disk as a player's: a fresh one, or `dataDir` as earlier runs left it.
BattleRun PlayLevel(const char* botName, int level, std::string& error,
                    const std::filesystem::path* dataDir = nullptr) {
  BattleRun run;
  std::optional<TempFolder> fresh;
  if (dataDir == nullptr) dataDir = &fresh.emplace().path();
  vd::HeadlessOptions options;
  options.game.dataDir = *dataDir;
  options.game.seed = 1;
  options.level = level;
  options.bot = botName;
  options.maxSeconds = kCapSeconds;
  options.report = (*dataDir / "report.json").string();
  std::ostringstream errors;
  vdbench::SyncCounter::Install();
  const auto synced = vdbench::SyncCounter::Now();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  const int code = vd::RunHeadless(options, errors);
  run.cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  run.wall = SecondsSince(start);
  run.synced = vdbench::SyncCounter::Now() - synced;
  if (code != 0) {
    error = "the headless run failed: " + errors.str();
    return run;
  }
  std::ifstream in(options.report);
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  if (!report.is_object()) {
    error = "the headless run wrote no report";
    return run;
  }
  run.outcome = report.value("outcome", "running");
  run.frames = report.value("frames", 0.0);
  run.gameSeconds = report.value("gameSeconds", 0.0);
  run.kills = report.value("kills", 0.0);
  run.wave = report.value("wave", 0.0);
  return run;
}

// `existingStore`: the data folder holds what the same run left there before (its store
// among it), a player's usual start; otherwise a fresh folder, a first start.
void BM_WholeBattleBot(benchmark::State& state, const char* botName, bool existingStore) {
  BattleRun run;
  for (auto _ : state) {
    std::string error;
    std::optional<TempFolder> played;
    if (existingStore) PlayLevel(botName, kLevel, error, &played.emplace().path());
    if (error.empty())
      run = PlayLevel(botName, kLevel, error, existingStore ? &played->path() : nullptr);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(run.wall);
  }
  state.counters["simulated_s"] = run.frames * kFrame;
  state.counters["game_s"] = run.gameSeconds;
  state.counters["x_real_time"] = run.frames * kFrame / run.wall;
  // The same over the processor time alone: what is left once the disk's syncs are not waited
  // for (on a busy disk they are most of the wall time).
  state.counters["x_cpu_time"] = run.frames * kFrame / run.cpu;
  state.counters["victory"] = run.outcome == "victory" ? 1 : 0;
  state.counters["kills"] = run.kills;
  state.counters["wave"] = run.wave;
  state.counters["syncs"] = static_cast<double>(run.synced.syncs);
  state.counters["sync_ms"] = run.synced.seconds * 1e3;
  state.counters["sync_share"] = run.synced.seconds / run.wall;
  const double startUp = StartUpSeconds(kLevel);
  state.counters["startup_ms"] = startUp * 1e3;
  state.counters["startup_share"] = startUp / run.wall;
  state.counters["content_cold_ms"] = ColdContentSeconds() * 1e3;
  state.SetLabel(run.outcome);
}
BENCHMARK_CAPTURE(BM_WholeBattleBot, basic, "basic", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeBattleBot, upgrader, "upgrader", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeBattleBot, upgrader_existing_store, "upgrader", true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_EveryLevelUpgrader(benchmark::State& state) {
  double slowest = 0, slowestLevel = 0, slowestWall = 0, slowestCpu = 0, simulated = 0, wall = 0,
         cpu = 0;
  vdbench::SyncCounter::Totals synced;
  for (auto _ : state) {
    slowest = slowestCpu = 1e300;
    simulated = wall = cpu = 0;
    synced = {};
    const vd::ContentResult content = vd::LoadContent(vd::DefaultContentDir());
    const int levels = content.content ? content.content->LevelCount() : 0;
    for (int level = 1; level <= levels; ++level) {
      std::string error;
      const BattleRun run = PlayLevel("upgrader", level, error);
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      const double x = run.frames * kFrame / run.wall;
      if (x < slowest) {
        slowest = x;
        slowestLevel = level;
        slowestWall = run.wall;
      }
      slowestCpu = std::min(slowestCpu, run.frames * kFrame / run.cpu);
      simulated += run.frames * kFrame;
      wall += run.wall;
      cpu += run.cpu;
      synced.syncs += run.synced.syncs;
      synced.seconds += run.synced.seconds;
    }
    state.SetIterationTime(wall);
  }
  state.counters["min_x_real_time"] = slowest;
  state.counters["slowest_level"] = slowestLevel;
  state.counters["x_real_time"] = simulated / wall;
  state.counters["min_x_cpu_time"] = slowestCpu;
  state.counters["x_cpu_time"] = simulated / cpu;
  state.counters["syncs"] = static_cast<double>(synced.syncs);
  state.counters["sync_ms"] = synced.seconds * 1e3;
  state.counters["sync_share"] = synced.seconds / wall;
  // The start-up of the slowest level, as its run had it (the content read before).
  const double startUp = StartUpSeconds(static_cast<int>(slowestLevel));
  state.counters["startup_ms"] = startUp * 1e3;
  state.counters["startup_share_of_slowest"] = startUp / slowestWall;
}
BENCHMARK(BM_EveryLevelUpgrader)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Workers log their stats at every start; the lines would only interleave with the table.
  rt::Log::SetMinimumLevel(rt::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
