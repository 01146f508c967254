// A whole run as a player makes it: from the first scene through the menus into a battle and
// back, and Quit ending the program cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/Headless.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A first run opens on the privacy consent (shown a moment after the scene): tick it and go
// on to the main menu.
constexpr const char* kConsent =
    "until StartScene 1\nwait 0.5\nclick ontoglevaluechange\nclick onnextlevelnew\n";

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

TEST(MenusFlow, FromTheMainMenuIntoTheFirstBattleAndHomeAgain) {
  vdtest::TempDir dir;
  const fs::path script = dir.path() / "menus.txt";
  // A new player: the first battle's tutorial is showing, and the pause panel's Home leaves it.
  std::ofstream(script) << kConsent << R"(until MainMenu 5
click Play
until LevelSelection 5
click OnClick.2
click OnClick.1
until PlayScene 5
wait 1
click ShowUI.5
click Pause/Home
until MainMenu 5
)";
  vd::HeadlessOptions options;
  options.game.dataDir = dir.path() / "data";
  options.script = script;
  options.maxSeconds = 20;
  options.report = (dir.path() / "report.json").string();
  std::ostringstream errors;
  ASSERT_EQ(vd::RunHeadless(options, errors), 0) << errors.str();

  const auto report = ReadJson(options.report);
  EXPECT_EQ(report["outcome"], "running");
  EXPECT_EQ(report["scene"], "MainMenu");
  EXPECT_EQ(report["screen"], nullptr);
  EXPECT_EQ(report["timeScale"], 1.0);
  EXPECT_EQ(report["level"], 1) << "level 2 is locked for a new player";
  EXPECT_EQ(report["prefs"]["tutorial"], 0) << "the battle was the tutorial's";

  std::ifstream events(*options.game.dataDir / "analytics.jsonl");
  std::string line, more;
  ASSERT_TRUE(std::getline(events, line));
  const auto event = nlohmann::json::parse(line);
  EXPECT_EQ(event["event"], "LevelStart");
  EXPECT_EQ(event["params"], nlohmann::json::parse(R"({"Level No": "1"})"));
  EXPECT_FALSE(std::getline(events, more)) << "one battle, one start";
}

TEST(MenusFlow, AWonBattleGoesOnThroughItsPanelWhileTheScriptHasMore) {
  vdtest::TempDir dir;
  const fs::path script = dir.path() / "win.txt";
  std::ofstream(script) << kConsent << R"(until MainMenu 5
click Play
until LevelSelection 5
click OnClick.1
until Victory 300
click Victory/Home
until MainMenu 5
)";
  vd::HeadlessOptions options;
  options.game.dataDir = dir.path() / "data";
  options.script = script;
  options.bot = "basic";  // wins the first battle, tutorial and all
  options.maxSeconds = 300;
  options.report = (dir.path() / "report.json").string();
  std::ostringstream errors;
  ASSERT_EQ(vd::RunHeadless(options, errors), 0) << errors.str();
  const auto report = ReadJson(options.report);
  EXPECT_EQ(report["scene"], "MainMenu");
  EXPECT_EQ(report["outcome"], "running");
  EXPECT_EQ(report["prefs"]["levels_played"], 1);
}

TEST(MenusFlow, QuitEndsTheRunAtOnceWithItsReportAndTheStoreSaved) {
  vdtest::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path script = dir.path() / "quit.txt";
  std::ofstream(script) << kConsent << "until MainMenu 5\nwait 1\nclick Quit\n";
  auto done = vdtest::Run(VARANDEL_VARANDEL_EXE,
                          {"--headless", "--data-dir", data.string(), "--script", script.string(),
                           "--set", "storeBase=https://store.example/"});
  ASSERT_EQ(done.exitCode, 0) << done.err;
  const auto report = nlohmann::json::parse(done.out);
  EXPECT_EQ(report["outcome"], "quit");
  EXPECT_EQ(report["scene"], "MainMenu");
  EXPECT_LT(report["frames"].get<int>(), 3 * 60) << "not run on to the time limit";
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
}

}  // namespace

namespace {

// `until` with a control's name waits until the control takes a press: the consent's tick is
// pressed as soon as its panel shows, with no guessed wait.
TEST(MenusFlow, UntilAControlWaitsForItToTakeAPress) {
  struct Case {
    const char* script;
    const char* scene;
  };
  for (const Case c : {
           Case{"until StartScene 1\nclick ontoglevaluechange\nclick onnextlevelnew\n",
                "StartScene"},  // too early: the panel is not there yet
           Case{"until ontoglevaluechange 4\nclick ontoglevaluechange\nclick onnextlevelnew\n",
                "MainMenu"},
       }) {
    SCOPED_TRACE(c.script);
    vdtest::TempDir dir;
    const fs::path script = dir.path() / "consent.txt";
    std::ofstream(script) << c.script << "until MainMenu 3\n";
    vd::HeadlessOptions options;
    options.game.dataDir = dir.path() / "data";
    options.script = script;
    options.maxSeconds = 4;  // less than the wait's limit: a wait that sat it out fails
    options.report = (dir.path() / "report.json").string();
    std::ostringstream errors;
    ASSERT_EQ(vd::RunHeadless(options, errors), 0) << errors.str();
    EXPECT_EQ(ReadJson(options.report)["scene"], c.scene);
  }
}

TEST(MenusFlow, NoSecondsPlayNoFrameAndStillReport) {
  vdtest::TempDir dir;
  auto done = vdtest::Run(
      VARANDEL_VARANDEL_EXE,
      {"--headless", "--data-dir", (dir.path() / "data").string(), "--max-seconds", "0"});
  ASSERT_EQ(done.exitCode, 0) << done.err;
  const auto report = nlohmann::json::parse(done.out);
  EXPECT_EQ(report["frames"], 0);
  EXPECT_EQ(report["outcome"], "running");
  auto refused = vdtest::Run(VARANDEL_VARANDEL_EXE, {"--headless", "--max-seconds", "-1"});
  EXPECT_EQ(refused.exitCode, 2);
}

}  // namespace
