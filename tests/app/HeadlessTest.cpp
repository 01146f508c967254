// The headless runner: scripts played through the event system, the report, and how a run
// refuses to start.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Headless.h"
#include "battle/GameStats.h"
#include "support/EngineFixture.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class ScriptPlayerTest : public vdtest::EngineTest {
 protected:
  ScriptPlayerTest() { canvas.AddComponent<rt::Canvas>(); }
  rt::Button& Control(const std::string& name, rt::Vec2 at) {
    auto& o = engine.CreateObject(name, &canvas);
    o.AddComponent<rt::RectTransform>().Place({0, 0}, at, {200, 100});
    o.AddComponent<rt::Image>();
    auto& b = o.AddComponent<rt::Button>();
    b.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  void Play(const std::string& text, int frames) {
    auto parsed = vd::ParseScript(text, "test");
    ASSERT_TRUE(parsed.script) << parsed.error;
    vd::ScriptPlayer player(engine, *parsed.script, 60);
    for (int i = 0; i < frames; ++i) {
      player.BeforeFrame();
      engine.Step(1.0 / 60);
    }
    EXPECT_TRUE(player.finished());
  }
  rt::SceneObject& canvas = engine.CreateObject("Canvas");
  std::vector<std::string> clicks;
};

class FocusLog : public rt::Behaviour {
 public:
  std::vector<std::string> events;
  void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
  void Update() override {
    if (engine().input().GetKeyDown(rt::Key::Escape)) events.push_back("escape");
  }
};

TEST_F(ScriptPlayerTest, ClicksGoThroughTheEventSystemLikeAPersonsWould) {
  Control("Go", {0, 0});
  Control("Hidden", {300, 0}).gameObject().SetActive(false);
  Control("Locked", {600, 0}).interactable = false;
  Control("Under", {900, 0});
  Control("Cover", {900, 0});  // drawn over "Under"
  rt::LogRecorder log;
  Play("click Go\nclick Hidden\nclick Locked\nclick Under\nclick Missing\nclick Go\n", 10);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Go", "Cover", "Go"}));
  EXPECT_TRUE(log.Contains("script line 5: no control named \"Missing\""));
}

TEST_F(ScriptPlayerTest, WaitsHoldsKeysAndTheBackgroundTakeTheirFrames) {
  auto& log = engine.CreateObject("log").AddComponent<FocusLog>();
  auto& held = Control("Hold", {0, 0});
  Play("wait 0.5\nhold Hold 0.25\nkey Escape\nbackground\nforeground\n", 60);
  EXPECT_EQ(log.events, (std::vector<std::string>{"escape", "blur", "pause", "resume", "focus"}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Hold"}) << "a hold ends with a release on it";
  EXPECT_FALSE(held.pressed());
}

TEST_F(ScriptPlayerTest, UntilGivesUpAfterItsTimeAndSaysSo) {
  rt::LogRecorder log;
  Play("until Victory 0.5\nclick Go\n", 40);
  EXPECT_TRUE(log.Contains("script line 1: \"Victory\" did not show within 0.5 s"));
}

// ---- The program ----

std::vector<std::string> Args(const vdtest::TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(HeadlessRun, SameSeedAndScriptGiveTheSameReportByteForByte) {
  vdtest::TempDir dir;
  const fs::path script = dir.path() / "play.txt";
  // The HUD offers its video a minute into the battle: the press watches it to its end. A
  // fresh store, so the first battle's tutorial holds the waves and the battle lasts that long.
  std::ofstream(script)
      << "# a short session\nwait 63\nclick WatchVideo\nwait 20\nbackground\nforeground\n";
  std::string reports[2];
  for (auto& report : reports) {
    vdtest::TempDir run;
    auto done =
        vdtest::Run(VARANDEL_VARANDEL_EXE,
                    Args(run, {"--seed", "7", "--script", script.string(), "--max-seconds", "90",
                               "--level", "3", "--ads", "--set", "adForcedOutcome=finished"}));
    ASSERT_EQ(done.exitCode, 0) << done.err;
    report = done.out;
  }
  EXPECT_EQ(reports[0], reports[1]);
  const auto r = nlohmann::json::parse(reports[0]);
  EXPECT_EQ(r["outcome"], "running");
  EXPECT_EQ(r["level"], 3);
  EXPECT_EQ(r["frames"], 90 * 60);
  EXPECT_EQ(r["coins"], vd::GameStats::StartingCoins(3) + 500) << "the watched video paid";
  EXPECT_EQ(r["prefs"]["coins"], r["coins"]);
  EXPECT_EQ(r["scene"], "PlayScene");
  for (const char* key :
       {"gameSeconds", "seconds", "screen", "timeScale", "energy", "myCoins", "enemiesToKill"})
    EXPECT_TRUE(r.contains(key)) << key;
}

TEST(HeadlessRun, ScriptErrorNamesTheLineAndNothingRuns) {
  vdtest::TempDir dir;
  const fs::path script = dir.path() / "bad.txt";
  std::ofstream(script) << "wait 1\njump 3\n";
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, {"--script", script.string()}));
  EXPECT_EQ(done.exitCode, 2);
  EXPECT_NE(done.err.find(":2: unknown action \"jump\""), std::string::npos) << done.err;
  EXPECT_TRUE(done.out.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "data")) << "nothing written";
}

TEST(HeadlessRun, SecondCopyOnTheSameDataFolderRefusesAndWritesNothing) {
  vdtest::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  {
    rt::PrefStore seeded(data / "prefs.sqlite3");
    seeded.SetInt("energy", 321);
  }
  const auto before = fs::last_write_time(data / "prefs.sqlite3");
  auto holder = vdtest::Spawn(VARANDEL_HELPER_hold_data_lock, {data.string()});
  ASSERT_EQ(vdtest::ReadLine(holder), "locked\n");
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, {"--max-seconds", "1"}));
  vdtest::KillAndCollect(holder);
  EXPECT_EQ(done.exitCode, 1);
  EXPECT_NE(done.err.find("another copy of Varandel is already using the data folder"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(done.out.empty());
  EXPECT_EQ(fs::last_write_time(data / "prefs.sqlite3"), before);
  rt::PrefStore after(data / "prefs.sqlite3");
  EXPECT_EQ(after.GetInt("energy"), 321);
}

TEST(HeadlessRun, BadSettingIsNamed) {
  vdtest::TempDir dir;
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, {"--set", "promoServer=ftp://x"}));
  EXPECT_EQ(done.exitCode, 2);
  EXPECT_NE(done.err.find("promoServer"), std::string::npos) << done.err;
}

}  // namespace
