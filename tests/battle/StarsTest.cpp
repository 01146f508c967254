// A won battle's stars: from how near the animals came to the fence, kept per level in the store
// with the win, and only ever raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "config/ScreensContent.h"
#include "platform/Audio.h"
#include "scenes/BattlePanels.h"
#include "screens/Dialogs.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

TEST(StarsFor, EachLineAtItsDistanceAndJustPast) {
  const vd::StarLines lines{60, 30};
  const float nearer = -1e-3f;
  const struct {
    float closest;
    int stars;
  } cases[] = {
      {std::numeric_limits<float>::infinity(), 3},  // no animal moved at all
      {140, 3},
      {60, 3},  // on the first line is not past it
      {60 + nearer, 2},
      {30, 2},
      {30 + nearer, 1},
      {0, 1},
      {-5, 1},  // through the fence (a lost battle has no stars, but the rule holds)
  };
  for (const auto& c : cases)
    EXPECT_EQ(vd::StarsFor(c.closest, lines), c.stars) << "closest " << c.closest;
}

TEST(Approach, TheNearestAlongTheLaneCounts) {
  vd::BattleState::Approach approach;
  approach.fence = {85, 0, 140};
  approach.toFence = {0, 0, 1};
  approach.Note({85, 0, 10});
  EXPECT_FLOAT_EQ(approach.closest, 130);
  approach.Note({70, 0, 100});  // off to the side: only the way along the lane counts
  EXPECT_FLOAT_EQ(approach.closest, 40);
  approach.Note({85, 0, 50});  // falling back does not undo how near one came
  EXPECT_FLOAT_EQ(approach.closest, 40);
}

// A battle scene with the panels alone, on a store kept in a file.
class StarsSavedTest : public ::testing::Test {
 protected:
  // Wins level `level` with the animals having come `closest` to the fence, on a store opened
  // from the file afresh, and returns what the store then holds for the level, read back from
  // the file once the engine is gone.
  int WinAndReopen(int level, float closest, int* shown = nullptr) {
    {
      rt::PrefStore store(file);
      rt::Engine engine(store);
      const vd::ScreensContent screens = Screens();
      vd::BattlePanels panels;
      engine.AddScene("PlayScene", [&](rt::Engine& e) {
        panels = vd::BuildBattlePanels(e, screens);
        vd::BattleState& battle = vd::BattleState::Of(e);
        battle.starLines = {60, 30};
        battle.approach.closest = closest;
      });
      engine.LoadScene("PlayScene");
      engine.Step(1.0 / 60);
      vd::GameStats::Get().currentLevel = level;
      panels.manager->ShowUI(vd::UIType::Victory, true);
      engine.Step(1.0 / 60);
      if (shown) *shown = vd::BattleState::Of(engine).stars;
    }
    rt::PrefStore reopened(file);
    return reopened.GetInt(vd::StarsKey(level), 0);
  }
  static vd::ScreensContent Screens() {
    auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
    EXPECT_TRUE(loaded.content) << loaded.error;
    return loaded.content ? *loaded.content : vd::ScreensContent{};
  }

  vdtest::TempDir dir;
  std::filesystem::path file = dir.path() / "prefs.sqlite3";
  rt::LogRecorder log;  // the victory panel's diagnostic line
};

TEST_F(StarsSavedTest, AReplayRaisesALevelsStarsAndNeverLowersThem) {
  int shown = 0;
  EXPECT_EQ(WinAndReopen(4, 45, &shown), 2);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(WinAndReopen(4, 10, &shown), 2) << "a worse replay keeps the best";
  EXPECT_EQ(shown, 1) << "the panel shows what this battle earned";
  EXPECT_EQ(WinAndReopen(4, 75), 3);
  EXPECT_EQ(WinAndReopen(5, 10), 1) << "each level keeps its own";
  EXPECT_EQ(rt::PrefStore(file).GetInt(vd::StarsKey(4), 0), 3);
}

// The panel lights the stars one at a time on real time (the battle's clock stands still behind
// it), each with its chime, and lights no more than the win earned.
TEST(VictoryStars, LightOneByOneWhileTheClockStandsStill) {
  vdtest::TempDir dir;
  rt::PrefStore store(dir.path() / "prefs.sqlite3");
  rt::Engine engine(store);
  rt::AudioRecorder audio;
  engine.SetAudio(&audio);
  rt::LogRecorder log;
  auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const float seconds = loaded.content->victoryStarSeconds;
  vd::BattlePanels panels;
  engine.AddScene("PlayScene", [&](rt::Engine& e) {
    panels = vd::BuildBattlePanels(e, *loaded.content);
    vd::BattleState::Of(e).starLines = {60, 30};
    vd::BattleState::Of(e).approach.closest = 45;  // two stars
  });
  engine.LoadScene("PlayScene");
  engine.Step(1.0 / 60);
  panels.manager->ShowUI(vd::UIType::Victory, true);
  const auto lit = [&] {
    std::string row;
    for (int i = 1; i <= 3; ++i)
      row += engine.Find("VictoryStar." + std::to_string(i))->GetComponent<rt::Image>()->sprite ==
                     "star_on"
                 ? '+'
                 : '-';
    return row;
  };
  const auto chimes = [&] {
    return std::count_if(audio.played.begin(), audio.played.end(),
                         [](const std::string& c) { return c.starts_with("starchime"); });
  };
  const int framesPerStar = static_cast<int>(std::lround(seconds * 60));
  std::vector<std::string> seen;
  for (int frame = 0; frame < framesPerStar * 4; ++frame) {
    engine.Step(1.0 / 60);
    if (seen.empty() || seen.back() != lit()) seen.push_back(lit());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"---", "+--", "++-"}));
  EXPECT_EQ(chimes(), 2);
  EXPECT_EQ(engine.timeScale(), 0.0f);
}

TEST(StarLinesContent, BadLinesAreNamedWithTheLevel) {
  std::ifstream in(vd::DefaultContentDir() / "levels.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  const struct {
    const char* stars;
    const char* says;
  } cases[] = {
      {R"({"three": 30, "two": 30})", "levels[9].stars.two"},
      {R"({"three": 20, "two": 30})", "levels[9].stars.two"},
      {R"({"three": -1, "two": 0})", "levels[9].stars.three"},
      {R"({"three": 1001, "two": 0})", "levels[9].stars.three"},
      {R"({"three": 60})", "levels[9].stars.two"},
      {R"({"three": 60, "two": 30, "one": 0})", "levels[9].stars.one"},
      {R"({"three": 1000, "two": 0})", ""},  // both ends of the range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    nlohmann::json edited = shipped;
    edited["levels"][9]["stars"] = nlohmann::json::parse(c.stars);
    std::vector<vd::LevelDef> levels;
    const std::string error = vd::ParseLevels(edited.dump(), "levels.json", levels);
    if (!*c.says) {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_EQ(error.rfind("levels.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
