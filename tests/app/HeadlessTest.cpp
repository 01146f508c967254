// The headless runner: scripts played through the event system, the report, and how a run
// refuses to start.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Headless.h"
#include "config/Content.h"
#include "platform/Log.h"
#include "support/EngineFixture.h"
#include "support/Process.h"
#include "support/ShortCampaign.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs scripts against an engine inside the test process, so these tests can look at the player
// after each frame. Controls made by Control() append their own name to `clicks` when their
// listener fires, so that vector shows which controls really got a press, and in what order,
// rather than which ones the script named.
class ScriptPlayerTest : public vdtest::EngineTest {
 protected:
  // The `canvas` reference is bound by its member initializer before this body runs, and `engine`
  // comes from the base class, so both exist by now. Controls are created as children of this
  // canvas.
  ScriptPlayerTest() { canvas.AddComponent<rt::Canvas>(); }
  rt::Button& Control(const std::string& name, rt::Vec2 at) {
    auto& o = engine.CreateObject(name, &canvas);
    o.AddComponent<rt::RectTransform>().Place({0, 0}, at, {200, 100});
    o.AddComponent<rt::Image>();
    auto& b = o.AddComponent<rt::Button>();
    // `name` is captured by value because the listener fires long after Control() has returned,
    // when a reference to the caller's temporary string would dangle.
    b.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // `frames` is a budget, not an exact length: a script that finishes early just idles, while one
  // that needs more frames fails the check at the end. A failed ASSERT here leaves only this
  // helper, and the calling test carries on with its own checks.
  void Play(const std::string& text, int frames) {
    auto parsed = vd::ParseScript(text, "test");
    ASSERT_TRUE(parsed.script) << parsed.error;
    vd::ScriptPlayer player(engine, *parsed.script, 60);
    for (int i = 0; i < frames; ++i) {
      // The player acts before the step so that its input is seen by that same frame; the wait
      // test below counts on this when it expects the click within frame 7.
      player.BeforeFrame();
      engine.Step(1.0 / 60);
    }
    EXPECT_TRUE(player.finished());
  }
  rt::SceneObject& canvas = engine.CreateObject("Canvas");
  std::vector<std::string> clicks;
};

// All callbacks write to one list, so a test can check the order between different kinds of event,
// not just that each one came. Escape is polled in Update(), so it is logged only if the key goes
// down during a frame that updates.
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
  // These two share one spot and their creation order matters: "Cover" is made second and so lies
  // on top. The other controls sit 300 apart and are 200 wide, so none of them overlaps a
  // neighbour.
  Control("Under", {900, 0});
  Control("Cover", {900, 0});  // drawn over "Under"
  rt::LogRecorder log;
  Play("click Go\nclick Hidden\nclick Locked\nclick Under\nclick Missing\nclick Go\n", 10);
  // Six clicks leave three entries. The inactive and the non-interactable control add nothing,
  // "click Under" lands on "Cover", and the unknown name is logged with its line, counted from 1,
  // without stopping the last "click Go".
  EXPECT_EQ(clicks, (std::vector<std::string>{"Go", "Cover", "Go"}));
  EXPECT_TRUE(log.Contains("script line 5: no control named \"Missing\""));
}

TEST_F(ScriptPlayerTest, WaitsHoldsKeysAndTheBackgroundTakeTheirFrames) {
  auto& log = engine.CreateObject("log").AddComponent<FocusLog>();
  auto& held = Control("Hold", {0, 0});
  // At 60 frames a second the wait takes 30 frames and the hold 15, which leaves 15 of the 60 for
  // the key and the two focus changes.
  Play("wait 0.5\nhold Hold 0.25\nkey Escape\nbackground\nforeground\n", 60);
  // Going to the background blurs before it pauses, and coming back undoes this in reverse:
  // resume, then focus.
  EXPECT_EQ(log.events, (std::vector<std::string>{"escape", "blur", "pause", "resume", "focus"}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Hold"}) << "a hold ends with a release on it";
  EXPECT_FALSE(held.pressed());
}

// Steps the player by hand instead of through Play(), which demands a finished script; this one is
// meant to be stuck in its second wait. 0.1 s at 60 frames a second is 6 idle frames, so the click
// belongs to frame 7.
TEST_F(ScriptPlayerTest, WaitsAreCountedDownFrameByFrameNotQueued) {
  Control("Go", {0, 0});
  auto parsed = vd::ParseScript("wait 0.1\nclick Go\nwait 1000000\nclick Go\n", "test");
  ASSERT_TRUE(parsed.script) << parsed.error;
  vd::ScriptPlayer player(engine, *parsed.script, 60);
  for (int frame = 1; frame <= 7; ++frame) {
    player.BeforeFrame();
    engine.Step(1.0 / 60);
    EXPECT_EQ(clicks.size(), frame == 7 ? 1u : 0u) << "six idle frames, then the click";
    // If a wait were expanded into one entry per frame, the first would already queue six and the
    // second 60 million. Holding at most one entry shows that a wait is a single countdown.
    EXPECT_LE(player.queued(), 1u);
  }
  player.BeforeFrame();
  EXPECT_EQ(player.queued(), 1u) << "a million seconds is one entry";
  EXPECT_FALSE(player.finished());
}

TEST_F(ScriptPlayerTest, UntilGivesUpAfterItsTimeAndSaysSo) {
  rt::LogRecorder log;
  // Half a second is 30 frames, leaving 10 for the next line. Neither "Victory" nor "Go" exists in
  // this scene, so what counts is that the timeout is reported and the player still reaches the
  // end of the script, which Play() checks.
  Play("until Victory 0.5\nclick Go\n", 40);
  EXPECT_TRUE(log.Contains("script line 1: \"Victory\" did not show within 0.5 s"));
}

// ---- The program ----

std::vector<std::string> Args(const vdtest::TempDir& dir, std::vector<std::string> more) {
  // The `data` folder is only named here, not created. Tests of refused runs rely on that: if it
  // exists afterwards, the program made it. A test that wants a prepared store must create the
  // folder itself first.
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
    // Each run gets its own folder, since a store left by the first run would change how the
    // second one starts. The script stays in the outer folder so both runs read the same file.
    vdtest::TempDir run;
    auto done =
        vdtest::Run(VARANDEL_VARANDEL_EXE,
                    Args(run, {"--seed", "7", "--script", script.string(), "--max-seconds", "90",
                               "--level", "3", "--ads", "--set", "adForcedOutcome=finished"}));
    ASSERT_EQ(done.exitCode, 0) << done.err;
    report = done.out;
  }
  // The two runs differ in their data folder and in when they ran, so a path or a wall-clock time
  // in the report would break this comparison.
  EXPECT_EQ(reports[0], reports[1]);
  const auto r = nlohmann::json::parse(reports[0]);
  EXPECT_EQ(r["outcome"], "running");
  EXPECT_EQ(r["level"], 3);
  // No --fps is given, so this also pins the default of 60: 90 s make 5400 frames, and the run
  // used its full length.
  EXPECT_EQ(r["frames"], 90 * 60);
  EXPECT_EQ(r["myCoins"], 1250) << "level 3's starting coins";
  // The reward goes to `coins`, which becomes 1750, while `myCoins` stays at 1250. The next check
  // makes sure the stored preference holds the same 1750.
  EXPECT_EQ(r["coins"], 1250 + 500) << "the watched video paid";
  EXPECT_EQ(r["prefs"]["coins"], r["coins"]);
  EXPECT_EQ(r["scene"], "PlayScene");
  for (const char* key :
       {"gameSeconds", "seconds", "screen", "timeScale", "energy", "myCoins", "enemiesToKill"})
    EXPECT_TRUE(r.contains(key)) << key;
}

// The headless program loads no window, sound, font or web library (the dynamic loader lists
// what it loads); a run that wants pictures still gets them, through the window program.
TEST(HeadlessRun, LoadsNoWindowSoundFontOrWebLibraryAndPicturesStillGetDrawn) {
  // Names are matched as prefixes after "file=" in the loader's output. The "-2.0.so" tells the
  // core SDL library from its add-ons, whose names also begin with libSDL2.
  std::vector<std::string> windowLibraries{"libSDL2-2.0.so", "libSDL2_ttf", "libSDL2_mixer",
                                           "libcurl"};
#if VARANDEL_SELF_CONTAINED_HEADLESS
  // Built to carry SQLite, stb and the C++ runtime inside it: it loads libc and libm alone.
  for (const char* inside : {"libsqlite3", "libstb", "libstdc++", "libgcc_s"})
    windowLibraries.push_back(inside);
#endif
  // Requiring libc in the first case also proves that the loader's trace was captured. Without it,
  // the checks for absent libraries would pass on empty output.
  const struct {
    const char* what;
    bool picture;
    std::vector<std::string> loads, loadsNot;
  } cases[] = {
      {"a battle", false, {"libc.so"}, windowLibraries},
      {"a battle with a picture", true, {"libSDL2-2.0.so", "libSDL2_ttf"}, {}},
  };
  for (const auto& c : cases) {
    vdtest::TempDir dir;
    const fs::path picture = dir.path() / "frame.png";
    // The glibc loader reads LD_DEBUG from the environment at startup and writes its list to
    // stderr, so the program is started through `env`, which sets the variable and then becomes
    // the program. The exit code is therefore still the program's own.
    std::vector<std::string> args{"LD_DEBUG=files", VARANDEL_VARANDEL_EXE};
    for (const std::string& a : Args(dir, {"--bot", "basic", "--level", "1", "--max-seconds", "2",
                                           "--report", (dir.path() / "r.json").string()}))
      args.push_back(a);
    if (c.picture) {
      args.push_back("--snapshot");
      // The form is SECONDS:FILE. Second 1 lies inside the 2 s run, as it must: a picture past the
      // end is refused.
      args.push_back("1:" + picture.string());
    }
    const auto done = vdtest::Run("/usr/bin/env", args);
    // The loader's trace makes stderr very long, so a failure prints just its last 2000
    // characters. The size test keeps the unsigned subtraction from wrapping when there are fewer.
    ASSERT_EQ(done.exitCode, 0) << c.what << ": "
                                << done.err.substr(done.err.size() > 2000 ? done.err.size() - 2000
                                                                          : 0);
    EXPECT_EQ(fs::exists(picture), c.picture) << c.what;
    for (const std::string& library : c.loads)
      EXPECT_NE(done.err.find("file=" + library), std::string::npos) << c.what << ": " << library;
    for (const std::string& library : c.loadsNot)
      EXPECT_EQ(done.err.find("file=" + library), std::string::npos) << c.what << ": " << library;
  }
}

// A battle's end ends the run, at the frame its panel shows, and the report names it: the basic
// player wins level 1; the novice of seed 1, Spearmen alone and no upgrades, loses the last
// level, whose heavy kinds outrange a Spearman.
TEST(HeadlessRun, TheRunEndsWithTheBattleAndSaysHow) {
  const struct {
    const char* level;
    const char* bot;
    const char* outcome;
    const char* screen;
  } cases[] = {{"1", "basic", "victory", "Victory"}, {"30", "novice", "defeat", "Defeat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    vdtest::TempDir run;
    const auto done = vdtest::Run(
        VARANDEL_VARANDEL_EXE,
        Args(run, {"--bot", c.bot, "--seed", "1", "--level", c.level, "--max-seconds", "1000"}));
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const auto r = nlohmann::json::parse(done.out);
    EXPECT_EQ(r["outcome"], c.outcome);
    EXPECT_EQ(r["screen"], c.screen);
    // 1000 s would be 60000 frames. Fewer than that means the battle stopped the run, not the time
    // limit.
    EXPECT_LT(r["frames"].get<int>(), 1000 * 60);
  }
}

// The report says when enemies came: the first 1.1 to 1.5 s into the battle, then one wave
// held back 30 s by its wait, the next close behind it.
TEST(HeadlessRun, ReportHasTheFirstArrivalAndTheLongestStretchWithoutOne) {
  vdtest::TempDir run;
  const fs::path content = run.path() / "content";
  // The whole content folder is copied so that the edited levels.json sits beside the other files
  // it is loaded with, and the shipped content stays untouched.
  fs::copy(vd::DefaultContentDir(), content, fs::copy_options::recursive);
  nlohmann::json levels = nlohmann::json::parse(std::ifstream(content / "levels.json"));
  // The list counts from 0, so index 2 is the level that --level 3 plays. With one wolf in each
  // wave, every arrival can be traced to its wave.
  levels["levels"][2]["waves"] = nlohmann::json::parse(
      R"([{"wait": 0, "wolves": 1}, {"wait": 30, "wolves": 1}, {"wait": 5, "wolves": 1}])");
  // Opening this stream empties the file, which is fine because the levels were parsed into memory
  // above.
  std::ofstream(content / "levels.json") << levels.dump();
  {
    fs::create_directories(run.path() / "data");
    rt::PrefStore seeded(run.path() / "data" / "prefs.sqlite3");
    // On a fresh store the tutorial holds the waves back, and the arrival times below would not
    // apply. The closing brace destroys the store, so it is closed before the program opens the
    // same file.
    seeded.SetInt("tutorial", 4);
  }
  const auto done =
      vdtest::Run(VARANDEL_VARANDEL_EXE, Args(run, {"--content", content.string(), "--bot", "basic",
                                                    "--max-seconds", "60", "--level", "3"}));
  ASSERT_EQ(done.exitCode, 0) << done.err;
  const auto r = nlohmann::json::parse(done.out);
  EXPECT_GE(r["firstArrival"].get<double>(), 1.1);
  // The extra 0.02 s over the 1.5 leaves room for rounding up to the next frame, about 0.017 s.
  EXPECT_LE(r["firstArrival"].get<double>(), 1.52);
  // Wave 2 starts 29.5 s in, its wolf 1 to 4 s later; the first wolf came 1.1 to 1.5 s in.
  EXPECT_GE(r["longestQuiet"].get<double>(), 29.5 + 1 - 1.52);
  // The stretch is longest when the first wolf is early and the second late: 33.5 - 1.1 = 32.4 s,
  // plus 0.05 of slack. The lower bound is the opposite pairing, 30.5 - 1.52 = 28.98 s.
  EXPECT_LE(r["longestQuiet"].get<double>(), 29.5 + 4 - 1.1 + 0.05);
}

// --realtime paces the frames to the wall clock and changes nothing else: the same report.
TEST(HeadlessRun, RealtimeTakesTheWallClocksTimeAndGivesTheSameReport) {
  std::string reports[2];
  std::chrono::steady_clock::duration took[2];
  for (int realtime = 0; realtime < 2; ++realtime) {
    // Both runs begin with an equal store in a folder of their own, so --realtime is the one
    // option that could make their reports differ.
    vdtest::TempDir run;
    {
      fs::create_directories(run.path() / "data");
      rt::PrefStore seeded(run.path() / "data" / "prefs.sqlite3");
      seeded.SetInt("tutorial", 4);
    }
    std::vector<std::string> more{"--seed", "5", "--max-seconds", "1.5", "--level", "2"};
    if (realtime) more.push_back("--realtime");
    // A steady clock is used because the system clock may be adjusted during the run and spoil the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(run, more));
    took[realtime] = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(done.exitCode, 0) << done.err;
    reports[realtime] = done.out;
  }
  EXPECT_EQ(reports[0], reports[1]);
  // The time covers the whole process, startup included, so only a lower bound is checked; an
  // upper one would depend on how busy the machine is.
  EXPECT_GE(took[1], std::chrono::milliseconds(1500)) << "a simulated second takes a second";
  EXPECT_EQ(nlohmann::json::parse(reports[1])["frames"], 90);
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
    // The store is closed by the end of this block, before its file time is read below, so that
    // closing it cannot be mistaken for a write by the refused run.
    rt::PrefStore seeded(data / "prefs.sqlite3");
    seeded.SetInt("energy", 321);
  }
  const auto before = fs::last_write_time(data / "prefs.sqlite3");
  auto holder = vdtest::Spawn(VARANDEL_HELPER_hold_data_lock, {data.string()});
  // Reading this line waits until the helper reports that it holds the lock. Without it, the
  // program under test might get there first and run normally.
  ASSERT_EQ(vdtest::ReadLine(holder), "locked\n");
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, {"--max-seconds", "1"}));
  vdtest::KillAndCollect(holder);
  // A folder in use gives 1, while bad options and settings give 2, so a caller can tell the two
  // apart.
  EXPECT_EQ(done.exitCode, 1);
  EXPECT_NE(done.err.find("another copy of Varandel is already using the data folder"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(done.out.empty());
  // The file time is compared before the store is opened again below, since opening it might
  // itself touch the file.
  EXPECT_EQ(fs::last_write_time(data / "prefs.sqlite3"), before);
  rt::PrefStore after(data / "prefs.sqlite3");
  EXPECT_EQ(after.GetInt("energy"), 321);
}

TEST(HeadlessRun, BadSettingIsNamed) {
  vdtest::TempDir dir;
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, {"--set", "promoServer=ftp://x"}));
  // The value is well formed as key=value, so it is the setting's own check that turns down the
  // ftp address, and the message has to say which key was at fault.
  EXPECT_EQ(done.exitCode, 2);
  EXPECT_NE(done.err.find("promoServer"), std::string::npos) << done.err;
}

// Every door that takes nonsense refuses it before the data folder is touched: a refused run
// leaves no store, no lock, no analytics and no report behind.
TEST(HeadlessRun, BadOptionsAndPathsAreRefusedBeforeAnythingIsWritten) {
  vdtest::TempDir dir;
  const fs::path fifo = dir.path() / "fifo", file = dir.path() / "file";
  // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends. A program
  // that read them without first checking the file type would hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(file) << "x";
  const fs::path longWait = dir.path() / "long.txt";
  std::ofstream(longWait) << "wait 3\n";
  const std::string report = (dir.path() / "report.json").string();
  // 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit seed can hold. The
  // long.txt case has two valid options that clash: a wait of 3 s in a run of 2 s.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--report", ""}, "--report needs a file name"},
      {{"--report", (dir.path() / "missing" / "r.json").string()}, "does not exist"},
      {{"--report", dir.path().string()}, "is a folder, not a file"},
      {{"--report", (file / "r.json").string()}, "is not a folder"},
      {{"--bot", "nosuch"}, "unknown bot \"nosuch\""},
      {{"--max-seconds", "nan"}, "--max-seconds wants a number of seconds"},
      {{"--seed", ""}, "--seed wants a whole number"},
      {{"--seed", "-1"}, "--seed wants a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed wants a whole number"},
      {{"--seed", "7x"}, "--seed wants a whole number"},
      {{"--script", "/dev/zero"}, "/dev/zero: cannot be read (not a regular file)"},
      {{"--script", fifo.string()}, "cannot be read (not a regular file)"},
      {{"--script", longWait.string(), "--max-seconds", "2"},
       "\"3\" seconds is longer than the whole run (--max-seconds 2)"},
      {{"--settings", "/dev/zero"}, "/dev/zero: cannot be read (not a regular file)"},
      {{"--settings", fifo.string()}, "cannot be read (not a regular file)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Cases about --report bring their own. Adding a second would get the run refused for the
    // repeated option instead of for the reason being tested.
    if (args[0] != "--report") args.insert(args.end(), {"--report", report});
    const auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, args));
    EXPECT_EQ(done.exitCode, 2) << c.says;
    EXPECT_NE(done.err.find(c.says), std::string::npos) << c.says << ": " << done.err;
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << c.says << ": nothing written";
    EXPECT_FALSE(fs::exists(report)) << c.says;
  }

  // An empty --data-dir would quietly fall back to the default folder.
  const auto empty = vdtest::Run(VARANDEL_VARANDEL_EXE, {"--headless", "--data-dir", ""});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_NE(empty.err.find("--data-dir needs a folder"), std::string::npos) << empty.err;
  // A folder that cannot be made is a bad setup, not "another copy is running".
  const auto unmade =
      vdtest::Run(VARANDEL_VARANDEL_EXE, {"--headless", "--data-dir", (file / "data").string()});
  // The parent is a regular file, so creating the folder fails whatever rights the test runs with.
  EXPECT_EQ(unmade.exitCode, 2);
  EXPECT_NE(unmade.err.find("cannot create the data folder"), std::string::npos) << unmade.err;
}

// Every option's value by its form and range, each range at both ends and one past, before
// anything is written; the values that pass at the ends play.
TEST(HeadlessRun, EveryOptionsFormAndRangeIsCheckedFirst) {
  vdtest::TempDir dir;
  const std::string picture = (dir.path() / "x.png").string();
  // Accepted range ends mostly use --max-seconds 0 to stay quick. A picture at second 2 of a 2 s
  // run is allowed, but 2.02 is over a frame late, and a run of 0 s has no frame for one even at
  // 0. A lone "--headless" counts as two because Args() already passes it. The last value carries
  // an escape byte and a UTF-8 control character, which the message must show as text.
  const struct {
    std::vector<std::string> args;
    std::string says;  // empty: the run plays (exit 0)
  } cases[] = {
      {{"--fps", "1", "--max-seconds", "0"}, ""},
      {{"--fps", "1000", "--max-seconds", "0"}, ""},
      {{"--fps", "0"}, "--fps wants a whole number of frames a second from 1 to 1000"},
      {{"--fps", "1001"}, "--fps wants a whole number"},
      {{"--fps", "0x10"}, "in decimal digits, not \"0x10\""},
      {{"--fps", "+5"}, "--fps wants a whole number"},
      {{"--fps", "6e1"}, "--fps wants a whole number"},
      {{"--fps", ""}, "--fps wants a whole number"},
      {{"--level", "1", "--max-seconds", "0"}, ""},
      {{"--level", "30", "--max-seconds", "0"}, ""},
      {{"--level", "0"}, "--level wants a level from 1 to 30"},
      {{"--level", "31"}, "--level wants a level from 1 to 30"},
      {{"--level", "0x1e"}, "--level wants a level from 1 to 30"},
      {{"--max-seconds", "0"}, ""},
      {{"--max-seconds", "1e300"}, "--max-seconds wants a number of seconds from 0 to 1000000"},
      {{"--max-seconds", "1000000.5"}, "--max-seconds wants a number"},
      {{"--max-seconds", "-1"}, "--max-seconds wants a number"},
      {{"--max-seconds", "0x10"}, "--max-seconds wants a number"},
      {{"--max-seconds", "inf"}, "--max-seconds wants a number"},
      // 1000000 itself is a run's length: here its picture one past it is what fails.
      {{"--max-seconds", "1000000", "--snapshot", "1000000.5:" + picture},
       "second 1000000.5 is past the end of the run (--max-seconds 1000000)"},
      {{"--max-seconds", "2", "--snapshot", "2:" + picture}, ""},
      {{"--max-seconds", "2", "--snapshot", "2.02:" + picture},
       "second 2.02 is past the end of the run (--max-seconds 2)"},
      {{"--snapshot", "1e300:" + picture}, "past the end of the run (--max-seconds 900)"},
      {{"--max-seconds", "0", "--snapshot", "0:" + picture}, "past the end of the run"},
      {{"--snapshot", "nan:" + picture}, "--snapshot wants SECONDS:FILE"},
      {{"--snapshot", "inf:" + picture}, "--snapshot wants SECONDS:FILE"},
      {{"--bot", ""}, "--bot needs a name: basic, upgrader"},
      {{"--screen", ""}, "--screen needs WIDTHxHEIGHT"},
      {{"--settings", ""}, "--settings needs a file"},
      {{"--content", ""}, "--content needs a folder"},
      {{"--script", ""}, "--script needs a file"},
      {{"--set", ""}, "--set needs key=value"},
      {{"--headless"}, "--headless is given 2 times: give it once"},
      {{"--ads", "--ads"}, "--ads is given 2 times: give it once"},
      {{"--verbose", "--verbose", "--verbose"}, "--verbose is given 3 times"},
      {{"--fps", "30", "--fps", "30"}, "--fps: At Most 1 required but received 2"},
      {{"--level", "1", "--level", "2"}, "--level: At Most 1 required but received 2"},
      {{"--fps", std::string("6\x1b[2J\xc2\x9b") + std::string(200, '0')},
       "not \"6\\x1b[2J\\u009b"},
  };
  for (const auto& c : cases) {
    // One case contains terminal control bytes and 200 zeros, so the label is escaped and cut to
    // keep the test's own output readable.
    const std::string what = rt::LogSafe(testing::PrintToString(c.args), 120);
    // Accepted cases leave a data folder and perhaps a picture behind. Unless both are removed,
    // the next refused case would be blamed for them.
    fs::remove_all(dir.path() / "data");
    fs::remove(picture);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--report", (dir.path() / "report.json").string()});
    const auto done = vdtest::Run(VARANDEL_VARANDEL_EXE, Args(dir, args));
    if (c.says.empty()) {
      EXPECT_EQ(done.exitCode, 0) << what << ": " << done.err;
      continue;
    }
    EXPECT_EQ(done.exitCode, 2) << what;
    EXPECT_NE(done.err.find(c.says), std::string::npos) << what << ": " << done.err;
    // Even the value with 200 zeros must give a short message, so a long argument cannot flood
    // stderr.
    EXPECT_LE(done.err.size(), 300u) << what;
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << what << ": nothing written";
    EXPECT_FALSE(fs::exists(picture)) << what;
  }
}

// --level runs to the content's last level: with a campaign of three, 3 plays and 4 is refused
// as 31 is with the shipped 30; a content that does not load is said as such, before anything is
// written.
TEST(HeadlessRun, TheLevelsRangeIsTheContents) {
  vdtest::TempDir dir;
  const fs::path three = dir.path() / "three", none = dir.path() / "none";
  vdtest::WriteShortCampaign(three, 3);
  vdtest::WriteShortCampaign(none, 1);
  // A complete campaign is written first and then only its level list is emptied, so the empty
  // list is the one thing that can be wrong with this content.
  std::ofstream(none / "levels.json", std::ios::trunc) << "{\"levels\": []}";
  // For the content without levels, "--level 1" is the smallest number possible, yet the message
  // must name the content file rather than complain about the option.
  const struct {
    fs::path content;
    std::string level, says;  // says empty: the run plays (exit 0)
  } cases[] = {
      {three, "1", ""},
      {three, "3", ""},
      {three, "4", "--level wants a level from 1 to 3 in decimal digits, not \"4\""},
      {three, "0", "--level wants a level from 1 to 3 in decimal digits, not \"0\""},
      {none, "1", (none / "levels.json").string() + ": levels: expected at least 1 level, got 0"},
  };
  for (const auto& c : cases) {
    const std::string what = c.content.filename().string() + " --level " + c.level;
    fs::remove_all(dir.path() / "data");
    const auto done =
        vdtest::Run(VARANDEL_VARANDEL_EXE,
                    Args(dir, {"--content", c.content.string(), "--level", c.level, "--max-seconds",
                               "0", "--report", (dir.path() / "report.json").string()}));
    if (c.says.empty()) {
      EXPECT_EQ(done.exitCode, 0) << what << ": " << done.err;
      continue;
    }
    EXPECT_EQ(done.exitCode, 2) << what;
    EXPECT_NE(done.err.find(c.says), std::string::npos) << what << ": " << done.err;
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << what << ": nothing written";
  }
}

// What only shows at the end of a run still fails it: a report that could not be written, a
// script that pressed a control the scene never had.
TEST(HeadlessRun, WhatFailsAtTheEndFailsTheRun) {
  vdtest::TempDir dir;
  const fs::path script = dir.path() / "s.txt";
  std::ofstream(script) << "wait 0.5\nclick NoSuchControl\n";
  // /dev/full can be opened but every write to it fails with "no space left", so the fault cannot
  // show until the report is written.
  const auto full = vdtest::Run(VARANDEL_VARANDEL_EXE,
                                Args(dir, {"--max-seconds", "1", "--report", "/dev/full"}));
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find("cannot write the report to /dev/full"), std::string::npos) << full.err;

  // A missing control does not stop the script or the run. It is counted, and the count turns the
  // exit code to 2 once the run has played out, with the report already on stdout.
  const auto missing = vdtest::Run(VARANDEL_VARANDEL_EXE,
                                   Args(dir, {"--max-seconds", "1", "--script", script.string()}));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("the script named 1 control that the scene did not have"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.out.find("\"outcome\""), std::string::npos) << "the report is still written";
}

}  // namespace
