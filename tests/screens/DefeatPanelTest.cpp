// The defeat panel tells what lost the battle, from what the battle recorded: the animal that
// reached the house, the wave, the battle's figures and a hint for that animal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Headless.h"
#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "frontend/TextFit.h"
#include "screens/UIManager.h"
#include "support/DrawnBattle.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::EnemyKind;

class DefeatPanelTest : public vdtest::GameTest {
 protected:
  void Start(const std::filesystem::path& content = vd::DefaultContentDir()) {
    vd::GameOptions options;
    options.seed = 5;
    options.contentDir = content;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_NE(game, nullptr);
    game->prefs().SetInt("tutorial", 4);
  }
  std::string Screen() { return std::string(vd::CurrentScreen(engine())); }
  // Steps until the defeat panel shows; at most `seconds` of game time.
  void UntilDefeat(double seconds) {
    for (int i = 0; i < seconds * 60 && Screen() != "Defeat"; ++i)
      Frames(1);
  }
  // An animal of `kind` let out at the fence, as the spawner lets one out.
  void AtTheFence(EnemyKind kind) {
    auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    const rt::SceneObject* fence = engine().Find("DefeatTrigger");
    ASSERT_NE(fence, nullptr);
    engine().Instantiate(spawner->*vd::EnemySpawner::kTemplates[static_cast<size_t>(kind)],
                         fence->position(), spawner->gameObject().rotation());
  }
  std::string Text(const char* label) {
    const rt::SceneObject* box = engine().FindIncludingInactive("DefeatUI")->FindChild("Box");
    const rt::SceneObject* o = box ? box->FindChild(label) : nullptr;
    return o ? o->GetComponent<rt::Text>()->text : "(no " + std::string(label) + ")";
  }
  const vd::EnemyKindDef& Kind(EnemyKind kind) {
    return game->content().enemies.kinds[static_cast<size_t>(kind)];
  }
  static constexpr const char* kGeneralHint = "Upgrades bought with energy last for every battle.";
};

// Each animal is named with its article and brings its own hint; the message and the figures
// are this battle's.
TEST_F(DefeatPanelTest, NamesTheAnimalThatReachedTheHouseWithItsHint) {
  const struct {
    EnemyKind kind;
    const char* message;
  } cases[] = {
      {EnemyKind::rhino, "A Rhino reached the house."},
      {EnemyKind::elephantboss, "An Elephant leader reached the house."},
      {EnemyKind::cheetah, "A Cheetah reached the house."},
  };
  Start();
  for (const auto& c : cases) {
    game->StartLevel(4);
    Frames(60);
    AtTheFence(c.kind);
    UntilDefeat(2);
    ASSERT_EQ(Screen(), "Defeat") << c.message;
    EXPECT_EQ(vd::BattleState::Of(engine()).lostTo, static_cast<int>(c.kind));
    EXPECT_EQ(Text("Message"), c.message);
    ASSERT_FALSE(Kind(c.kind).hint.empty()) << c.message;
    EXPECT_EQ(Text("Defeat/Hint"), Kind(c.kind).hint);
    EXPECT_NE(Text("Defeat/Hint"), Kind(EnemyKind::wolf).hint) << "not the first kind's";
  }
}

// A battle lost in a later wave says which of how many; a restart after it shows the new
// battle's wave, kills, energy and time, not the lost one's.
TEST_F(DefeatPanelTest, TheWaveAndFiguresAreEachBattlesOwn) {
  Start();
  const int level = 4;
  const int waves = static_cast<int>(game->content().Level(level)->waves.size());
  ASSERT_GE(waves, 3);
  game->StartLevel(level);
  Frames(2);
  auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  ASSERT_NE(spawner, nullptr);
  // Two animals felled in the first battle, then the spawner is on its third wave.
  int felled = 0;
  for (int i = 0; i < 60 * 60 && felled < 2; ++i) {
    Frames(1);
    if (vd::Enemy* e = vd::BattleState::Of(engine()).enemies.empty()
                           ? nullptr
                           : engine().FindObjectOfType<vd::Enemy>()) {
      e->ApplyDamage(1000000);
      ++felled;
    }
  }
  ASSERT_EQ(felled, 2);
  spawner->NextWave();
  spawner->NextWave();
  const int earned = vd::BattleState::Of(engine()).energyEarned;
  ASSERT_GT(earned, 0);
  AtTheFence(EnemyKind::bear);
  UntilDefeat(2);
  ASSERT_EQ(Screen(), "Defeat");
  EXPECT_EQ(Text("Defeat/Wave"), "Wave 3 of " + std::to_string(waves));
  const std::string first = Text("Defeat/Summary");
  EXPECT_EQ(first.rfind("Kills: 2   Energy earned: " + std::to_string(earned) + "   Time: ", 0), 0u)
      << first;
  EXPECT_EQ(Text("Message"), "A Bear reached the house.");

  Press("Defeat/Restart");
  for (int i = 0; i < 10 * 60 && !(engine().activeSceneName() == "PlayScene" &&
                                   Screen() == "Play" && vd::BattleState::Of(engine()).lostTo < 0);
       ++i)
    Frames(1);
  ASSERT_EQ(Screen(), "Play");
  Frames(3 * 60);
  AtTheFence(EnemyKind::wolfboss);
  UntilDefeat(2);
  ASSERT_EQ(Screen(), "Defeat");
  EXPECT_EQ(Text("Message"), "A Wolf leader reached the house.");
  EXPECT_EQ(Text("Defeat/Wave"), "Wave 1 of " + std::to_string(waves));
  EXPECT_EQ(Text("Defeat/Summary"), "Kills: 0   Energy earned: 0   Time: 0:03");
  EXPECT_EQ(Text("Defeat/Hint"), Kind(EnemyKind::wolfboss).hint);
}

// A copy of the shipped content with `from` replaced by `to` in enemies.json.
void CopyContentWith(const std::filesystem::path& to, const std::string& from,
                     const std::string& replacement) {
  std::filesystem::copy(vd::DefaultContentDir(), to, std::filesystem::copy_options::recursive);
  const std::filesystem::path file = to / "enemies.json";
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  std::string s = text.str();
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), replacement);
  std::ofstream(file, std::ios::trunc) << s;
}

const std::string kRhinoHint =
    R"("hint": "Rhinos shrug off light blows: Riflemen and Spearmen with damage upgrades.")";

// An animal without a hint of its own gets the general one.
TEST_F(DefeatPanelTest, AnAnimalWithoutAHintGetsTheGeneralOne) {
  vdtest::TempDir content;
  CopyContentWith(content.path() / "c", "\",\n                " + kRhinoHint, "\"");
  Start(content.path() / "c");
  EXPECT_EQ(Kind(EnemyKind::rhino).hint, "");
  game->StartLevel(4);
  Frames(60);
  AtTheFence(EnemyKind::rhino);
  UntilDefeat(2);
  ASSERT_EQ(Screen(), "Defeat");
  EXPECT_EQ(Text("Message"), "A Rhino reached the house.");
  EXPECT_EQ(Text("Defeat/Hint"), kGeneralHint);
}

// A hint that is not one line of text stops the start with the file and the key.
TEST(DefeatHintContent, AHintOfTheWrongKindIsNamed) {
  const struct {
    std::string hint, error;
  } cases[] = {
      {R"("hint": 5)", "enemies.json: kinds.rhino.guide.hint: expected text, got the number 5"},
      {R"("hint": "")", "enemies.json: kinds.rhino.guide.hint: expected one line of 1 to 90"},
      {"\"hint\": \"" + std::string(91, 'x') + "\"",
       "enemies.json: kinds.rhino.guide.hint: expected one line of 1 to 90"},
  };
  for (const auto& c : cases) {
    vdtest::TempDir dir;
    CopyContentWith(dir.path() / "c", kRhinoHint, c.hint);
    vd::GameOptions options;
    options.dataDir = dir.path() / "d";
    options.contentDir = dir.path() / "c";
    std::string error;
    int code = 0;
    EXPECT_EQ(vd::Game::Start(options, error, code), nullptr) << c.hint;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Every animal's message and hint, and the longest figures line, fit their boxes at least 12
// pixels tall on a phone's screen and on the smallest window.
class DefeatPanelFitTest : public vdtest::DrawnBattleTest {};

TEST_F(DefeatPanelFitTest, EveryAnimalsTextsFitOnSmallScreens) {
  for (const auto& [width, height] : {std::pair{844, 390}, std::pair{800, 480}}) {
    Start(width, height, 4);
    rt::Engine& e = game->engine();
    vd::BattleState& battle = vd::BattleState::Of(e);
    battle.wave = 99;
    battle.waves = 100;
    battle.enemiesInBattle = 9999;
    battle.energyEarned = 99999;
    for (size_t kind = 0; kind < vd::kEnemyKinds.size(); ++kind) {
      battle.lostTo = static_cast<int>(kind);
      rt::SceneObject* panel = e.FindIncludingInactive("DefeatUI");
      ASSERT_NE(panel, nullptr);
      panel->SetActive(false);
      panel->SetActive(true);
      Frames(1);
      int texts = 0;
      for (const fe::Command& c : Draw().commands) {
        if (c.kind != fe::CommandKind::Text || c.text.empty()) continue;
        const rt::SceneObject* o = c.source;
        if (!o || !o->parent() || o->parent()->name != "Box") continue;
        ++texts;
        const float drawn = fe::FitFontSize(c.text, c.rect, c.fontSize);
        const std::string what =
            std::to_string(width) + "x" + std::to_string(height) + ": \"" + c.text + "\"";
        EXPECT_GE(drawn, 12) << what;
        EXPECT_TRUE(fe::TextFits(c.text, c.rect, drawn)) << what << " runs out of its box";
      }
      EXPECT_GE(texts, 5) << vd::kEnemyKinds[kind];
    }
  }
}

}  // namespace
