// What the player learns of the animals: the next wave's preview, a new kind's card (once per
// kind across battles, from the store's file), a boss's banner, and the guide to the kinds met,
// over the pause panel and the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/Report.h"
#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/UnitStats.h"
#include "config/Content.h"
#include "config/GuideContent.h"
#include "frontend/SceneDrawer.h"
#include "frontend/TextFit.h"
#include "platform/Audio.h"
#include "screens/AnimalGuide.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::AnimalCard;
using vd::AnimalGuide;
using vd::EnemyKind;
using vd::EnemySpawner;
using vd::WavePreview;

class AnimalGuideTest : public vdtest::GameTest {
 protected:
  AnimalGuideTest() { Start(); }
  void Start() {
    game = vdtest::StartGame(dir.path());
    game->prefs().SetInt("tutorial", 4);  // past the first battle's tutorial
    engine().SetAudio(&audio);
  }
  // The game closed and started again on the same data folder: the store read from its file.
  void Restart() {
    game.reset();
    Start();
  }
  void Battle(int level) {
    game->StartLevel(level);
    Frames(3);
  }
  EnemySpawner& Spawner() { return *engine().FindObjectOfType<EnemySpawner>(); }
  // Releases one enemy of `kind` now, through the wave driver's own release.
  void Release(EnemyKind kind) {
    EnemySpawner& s = Spawner();
    vd::Wave& wave = s.waves[static_cast<size_t>(s.waveIndex)];
    wave.counts = {};
    wave[kind] = 1;
    wave.totalEnemies = 1;
    s.SpwanEnemy();
    Frames(1);
  }
  template <class T>
  T& Find() {
    T* t = engine().FindObjectOfType<T>();
    EXPECT_NE(t, nullptr);
    return *t;
  }
  bool Shows(const std::string& name) { return engine().Find(name) != nullptr; }
  std::string TextOf(const std::string& name) {
    const rt::SceneObject* o = engine().FindIncludingInactive(name);
    const rt::Text* t = o ? o->GetComponent<rt::Text>() : nullptr;
    return t ? t->text : "(no label " + name + ")";
  }
  size_t Plays(const std::string& clip) {
    size_t n = 0;
    for (const std::string& c : audio.played)
      n += c == clip ? 1 : 0;
    return n;
  }

  rt::AudioRecorder audio;
};

// The preview shows the wave the countdown leads to, kind by kind with its count as the level's
// table has it, with "Boss!" before the boss wave, and "Last wave" on the last one; the wave
// being released does not change it.
TEST_F(AnimalGuideTest, ThePreviewShowsTheNextWaveOfTheLevelsTable) {
  const int level = 14;  // its last wave has a boss
  Battle(level);
  const std::vector<vd::WaveDef>& table = game->content().Level(level)->waves;
  ASSERT_GE(table.size(), 3u);
  WavePreview& preview = Find<WavePreview>();
  bool sawBoss = false;
  for (size_t wave = 0; wave < table.size(); ++wave) {
    SCOPED_TRACE(wave);
    ASSERT_EQ(Spawner().waveIndex, static_cast<int>(wave));
    Frames(1);
    const bool last = wave + 1 == table.size();
    std::vector<std::pair<size_t, int>> want;
    bool boss = false;
    if (!last)
      for (size_t k = 0; k < 10; ++k)
        if (const int n = table[wave + 1].counts[k]; n > 0) {
          want.emplace_back(k, n);
          boss = boss || k % 2 == 1;
        }
    std::vector<std::pair<size_t, int>> got;
    for (const WavePreview::Entry& e : preview.shown())
      got.emplace_back(e.kind, e.count);
    EXPECT_EQ(got, want);
    EXPECT_EQ(preview.showsBoss(), boss);
    EXPECT_EQ(Shows("WavePreview/Boss"), boss);
    EXPECT_EQ(Shows("WavePreview/Last"), last);
    sawBoss = sawBoss || boss;
    // Each shown kind's picture is its model, with its count beside it.
    for (size_t i = 0; i < want.size(); ++i) {
      const std::string slot = "WavePreview/Slot." + std::to_string(i + 1);
      const rt::SceneObject* o = engine().Find(slot);
      ASSERT_NE(o, nullptr) << slot;
      const rt::Look* look = rt::Look::Of(o->FindChild("Picture"));
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->model, game->content().enemies.kinds[want[i].first].name);
      EXPECT_EQ(o->FindChild("Count")->GetComponent<rt::Text>()->text,
                "x" + std::to_string(want[i].second));
    }
    EXPECT_FALSE(Shows("WavePreview/Slot." + std::to_string(want.size() + 1)));
    // Releasing the current wave leaves the preview as it was.
    Spawner().SpwanEnemy();
    Frames(1);
    EXPECT_EQ(preview.shown().size(), want.size());
    Spawner().NextWave();
  }
  EXPECT_TRUE(sawBoss);
  EXPECT_EQ(Spawner().waveIndex, static_cast<int>(table.size()) - 1) << "the last wave stays";
}

// The first wolf of any battle brings its card, and the record is on disk at once; another
// wolf, in this battle or the next after the game was closed, brings none; a new kind does.
// The card stops nothing: the clock runs on at its pace.
TEST_F(AnimalGuideTest, TheCardShowsOncePerKindAcrossBattles) {
  Battle(3);
  EXPECT_FALSE(Shows("AnimalCard/Card"));
  Release(EnemyKind::wolf);
  AnimalCard& card = Find<AnimalCard>();
  EXPECT_EQ(card.showing(), static_cast<int>(EnemyKind::wolf));
  EXPECT_TRUE(Shows("AnimalCard/Card"));
  EXPECT_EQ(TextOf("AnimalCard/Title"), game->content().enemies.kinds[0].title);
  EXPECT_EQ(TextOf("AnimalCard/Tip"), game->content().enemies.kinds[0].tip);
  EXPECT_EQ(engine().timeScale(), 1.0f);
  EXPECT_TRUE(vd::HasMet(game->prefs(), 0));
  EXPECT_FALSE(game->prefs().unsaved()) << "the record is flushed with the card";
  // Two new kinds together: the second waits its turn.
  Release(EnemyKind::rhino);
  Release(EnemyKind::wolf);
  EXPECT_EQ(card.showing(), static_cast<int>(EnemyKind::wolf));
  ASSERT_EQ(card.waiting().size(), 1u);
  Frames(60 * 8);
  EXPECT_EQ(card.showing(), static_cast<int>(EnemyKind::rhino));
  Frames(60 * 8);
  EXPECT_EQ(card.showing(), -1);
  EXPECT_FALSE(Shows("AnimalCard/Card"));

  Restart();
  Battle(5);
  Release(EnemyKind::wolf);
  Release(EnemyKind::rhino);
  EXPECT_EQ(Find<AnimalCard>().showing(), -1) << "met in the last battle, read from the file";
  Release(EnemyKind::bear);
  EXPECT_EQ(Find<AnimalCard>().showing(), static_cast<int>(EnemyKind::bear));
}

// While the clock stands (the pause panel) the card waits: it is not missed behind the panel.
TEST_F(AnimalGuideTest, TheCardWaitsWhileTheClockStands) {
  Battle(3);
  Release(EnemyKind::cheetah);
  Press("ShowUI.5");
  ASSERT_EQ(engine().timeScale(), 0.0f);
  Frames(60 * 20);
  Press("Resume");
  EXPECT_EQ(Find<AnimalCard>().showing(), static_cast<int>(EnemyKind::cheetah));
  Frames(60 * 8);
  EXPECT_EQ(Find<AnimalCard>().showing(), -1);
}

// Every kind's card reads whole on every screen down to a phone's 844x390: its numbers and its
// tip each fit their own box at the size they are drawn, none spilling onto the next line's box
// or below the card onto the buy buttons.
TEST_F(AnimalGuideTest, EveryKindsCardFitsItsBoxesOnEveryScreen) {
  const struct {
    int width, height;
  } screens[] = {{844, 390}, {800, 480}, {1280, 720}, {1920, 1080}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    game.reset();
    vd::GameOptions options;
    options.screenWidth = screen.width;
    options.screenHeight = screen.height;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    Battle(3);
    const AnimalCard& card = Find<AnimalCard>();
    const float scale = std::min(static_cast<float>(screen.width) / rt::Canvas::kReferenceWidth,
                                 static_cast<float>(screen.height) / rt::Canvas::kReferenceHeight);
    const rt::Rect plate = card.card->ScreenRect();
    for (size_t k = 0; k < vd::kAnimalKinds; ++k) {
      const std::pair<const rt::Text*, std::string> lines[] = {
          {card.numbers.get(), vd::NumbersLine(card.facts[k], card.texts)},
          {card.tip.get(), card.facts[k].tip}};
      for (const auto& [label, text] : lines) {
        SCOPED_TRACE(text);
        const rt::Rect box = label->gameObject().GetComponent<rt::RectTransform>()->ScreenRect();
        const float size = fe::FitFontSize(text, box, label->fontSize * scale);
        const int count = fe::LineCount(text, size, box.width * 0.92f);
        EXPECT_LE(static_cast<float>(count) * fe::LineHeight(size), box.height + 0.5f)
            << count << " lines at " << size << " px in " << box.width << "x" << box.height;
        EXPECT_LE(box.y + box.height, plate.y + plate.height) << "inside the card";
      }
    }
  }
}

// A boss brings its banner with its name and the horn, once; a plain animal neither.
TEST_F(AnimalGuideTest, ABossBringsItsBannerAndTheHorn) {
  Battle(3);
  Release(EnemyKind::wolf);
  EXPECT_FALSE(Shows("BossBanner/Plate"));
  EXPECT_EQ(Plays(game->content().guide.banner.sound), 0u);
  Release(EnemyKind::bearboss);
  EXPECT_TRUE(Shows("BossBanner/Plate"));
  EXPECT_EQ(TextOf("BossBanner/Text"),
            "A boss comes: " + game->content().enemies.kinds[7].title + "!");
  EXPECT_EQ(Plays(game->content().guide.banner.sound), 1u);
  Frames(static_cast<int>(60 * (game->content().guide.banner.seconds + 0.5f)));
  EXPECT_FALSE(Shows("BossBanner/Plate"));
}

// A kill's flying energy never writes over the boss's name: the banner's plate and name come
// after it in the picture's list. While the pause panel stops the clock the banner steps aside
// (it would lie over the panel), and it comes back for the rest of its time.
TEST_F(AnimalGuideTest, TheBannerLiesOverTheFlyingNumbersAndStepsAsideForAPanel) {
  Battle(3);
  Release(EnemyKind::wolf);
  vd::Enemy& wolf = Find<vd::Enemy>();
  Release(EnemyKind::wolfboss);
  wolf.ApplyDamage(1 << 20);
  Frames(2);
  fe::SceneDrawer drawer;
  fe::DrawList list;
  drawer.Build(engine(), list);
  const rt::SceneObject* plate = engine().Find("BossBanner/Plate");
  const rt::SceneObject* name = engine().Find("BossBanner/Text");
  ASSERT_TRUE(plate && name);
  long flying = -1, plateAt = -1, nameAt = -1;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const fe::Command& c = list.commands[i];
    if (c.kind == fe::CommandKind::Text && !c.source && c.text.rfind('+', 0) == 0)
      flying = static_cast<long>(i);
    if (c.source == plate && plateAt < 0) plateAt = static_cast<long>(i);
    if (c.source == name && c.kind == fe::CommandKind::Text) nameAt = static_cast<long>(i);
  }
  ASSERT_GE(flying, 0) << "the kill's energy is on its way";
  ASSERT_GE(plateAt, 0);
  EXPECT_GT(plateAt, flying);
  EXPECT_GT(nameAt, plateAt);

  Press("ShowUI.5");
  ASSERT_EQ(engine().timeScale(), 0.0f);
  Frames(60 * 10);
  EXPECT_FALSE(Shows("BossBanner/Plate")) << "aside while the panel stops the clock";
  Press("Resume");
  Frames(2);
  EXPECT_TRUE(Shows("BossBanner/Plate")) << "its time did not run out behind the panel";
  Frames(static_cast<int>(60 * (game->content().guide.banner.seconds + 0.5f)));
  EXPECT_FALSE(Shows("BossBanner/Plate"));
}

// A boss that comes out while a window is open over the battle waits for it: the dragon's offer
// and the workers' panel (the clock runs on), the pause panel over the dragon's offer. Its banner
// is neither shown nor drawn while the window is open, however long, and its time does not run;
// once the window closes it shows for its whole time.
TEST_F(AnimalGuideTest, ABossBannerWaitsForTheWindowsOverTheBattle) {
  const struct {
    const char* name;
    std::vector<std::string> open, close;
  } cases[] = {
      {"the dragon's offer", {"ShwDrgnUnlkPnl"}, {"DrgnUnlkPnl/Close"}},
      {"the workers' panel", {"ShowWorkerPanel"}, {"WorkerPanel/Close"}},
      {"the pause panel over the dragon's offer",
       {"ShwDrgnUnlkPnl", "ShowUI.5"},
       {"Resume", "DrgnUnlkPnl/Close"}},
  };
  const float seconds = game->content().guide.banner.seconds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Battle(11);  // a level with the dragon's offer
    Frames(2);
    for (const std::string& control : c.open)
      Press(control);
    Release(EnemyKind::wolfboss);
    auto drawn = [&] {
      fe::SceneDrawer drawer;
      fe::DrawList list;
      drawer.Build(engine(), list);
      const rt::SceneObject* plate = engine().FindIncludingInactive("BossBanner/Plate");
      return std::any_of(list.commands.begin(), list.commands.end(), [&](const fe::Command& cmd) {
        for (const rt::SceneObject* o = cmd.source; o; o = o->parent())
          if (o == plate) return true;
        return false;
      });
    };
    EXPECT_EQ(Plays(game->content().guide.banner.sound), 1u) << "the horn as it comes";
    EXPECT_FALSE(Shows("BossBanner/Plate"));
    EXPECT_FALSE(drawn());
    Frames(static_cast<int>(60 * (seconds + 1)));
    EXPECT_FALSE(Shows("BossBanner/Plate")) << "still waiting";
    for (const std::string& control : c.close)
      Press(control);
    EXPECT_TRUE(Shows("BossBanner/Plate")) << "the window closed";
    EXPECT_TRUE(drawn());
    Frames(static_cast<int>(60 * (seconds - 0.5f)));
    EXPECT_TRUE(Shows("BossBanner/Plate")) << "its whole time";
    Frames(60);
    EXPECT_FALSE(Shows("BossBanner/Plate"));
    audio.played.clear();
  }
  // Not even for the rest of the frame the boss comes out in.
  Battle(11);
  Press("ShwDrgnUnlkPnl");
  Release(EnemyKind::wolf);
  vd::BattleState::Of(engine()).events.bossArrived.Emit(Find<vd::Enemy>());
  EXPECT_FALSE(Shows("BossBanner/Plate"));
}

// The guide lights and names the kinds met and shows the others as dark shapes that do not
// open; a met kind's page counts the hits each defender needs with its damage as upgraded now.
TEST_F(AnimalGuideTest, TheGuideListsWhatWasMetAndDarkShapesForTheRest) {
  const std::vector<size_t> met = {0, 3, 8};  // wolf, rhino boss, elephant
  for (size_t k : met)
    game->prefs().SetInt(vd::MetKey(k), 1);
  game->prefs().SetInt("Archer_damageLevel", 3);
  engine().LoadScene("MainMenu");
  Frames(3);
  Press("Animals");
  ASSERT_TRUE(Shows("AnimalGuide"));
  const AnimalGuide& guide = Find<AnimalGuide>();
  const vd::EnemyContent& enemies = game->content().enemies;
  for (size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const bool isMet = std::find(met.begin(), met.end(), k) != met.end();
    const AnimalGuide::Tile& tile = guide.tiles[k];
    EXPECT_EQ(tile.picture->model, enemies.kinds[k].name);
    EXPECT_EQ(tile.picture->silhouette, !isMet);
    EXPECT_EQ(tile.button->interactable, isMet);
    EXPECT_EQ(tile.title->text, isMet ? enemies.kinds[k].title : "Not met yet");
  }
  Press("AnimalGuide/Tile.2");
  EXPECT_FALSE(Shows("AnimalPage")) << "the rhino is not met: its tile does not open";
  Press("AnimalGuide/Tile.9");
  ASSERT_TRUE(Shows("AnimalPage"));
  EXPECT_EQ(guide.pageKind(), 8);
  EXPECT_FALSE(Shows("AnimalGuide/Close")) << "the page's Back is the one close in sight";
  const int health = enemies.kinds[8].health;
  const int archer = vd::SoldierStartValue(game->content().soldiers.Kind("Archer").damage, 3);
  const int rifleman = game->content().soldiers.Kind("Rifleman").damage;
  const std::string hits = TextOf("AnimalPage/Hits");
  EXPECT_NE(hits.find("Archer " + std::to_string((health + archer - 1) / archer) + ","),
            std::string::npos)
      << hits;
  EXPECT_NE(hits.find("Rifleman " + std::to_string((health + rifleman - 1) / rifleman) + ","),
            std::string::npos)
      << hits;
  EXPECT_NE(hits.find("Tower "), std::string::npos) << hits;
  EXPECT_EQ(TextOf("AnimalPage/Tip"), enemies.kinds[8].tip);
  // Closed and opened again, it reads the store afresh.
  Press("AnimalPage/Close");
  EXPECT_TRUE(Shows("AnimalGuide/Close")) << "back on the grid";
  Press("AnimalGuide/Close");
  game->prefs().SetInt(vd::MetKey(1), 1);
  Press("Animals");
  EXPECT_FALSE(Find<AnimalGuide>().tiles[1].picture->silhouette);
  EXPECT_FALSE(Shows("AnimalPage")) << "the guide opens on its grid";
}

// Panels over panels, with the clock stopped: pause, the guide over it, a page over that. Escape
// and the close controls take them off one at a time, the clock standing until Resume.
TEST_F(AnimalGuideTest, ThePausePanelsGuideClosesALevelAtATime) {
  game->prefs().SetInt(vd::MetKey(0), 1);
  Battle(3);
  struct Step {
    const char* what;
    bool escape;          // Escape, else the control
    const char* control;  // pressed when not Escape
    std::vector<const char*> shown, hidden;
    float clock;
  };
  const std::vector<Step> steps = {
      {"pause", false, "ShowUI.5", {"PauseUI"}, {"AnimalGuide"}, 0},
      {"guide", false, "Pause/Animals", {"PauseUI", "AnimalGuide"}, {"AnimalPage"}, 0},
      {"page", false, "AnimalGuide/Tile.1", {"PauseUI", "AnimalGuide", "AnimalPage"}, {}, 0},
      {"escape: page", true, "", {"PauseUI", "AnimalGuide"}, {"AnimalPage"}, 0},
      {"page again", false, "AnimalGuide/Tile.1", {"AnimalPage"}, {}, 0},
      {"its close", false, "AnimalPage/Close", {"AnimalGuide"}, {"AnimalPage"}, 0},
      {"escape: guide", true, "", {"PauseUI"}, {"AnimalGuide", "AnimalPage"}, 0},
      {"guide again", false, "Pause/Animals", {"AnimalGuide"}, {}, 0},
      {"page again, the guide's close out of sight",
       false,
       "AnimalGuide/Tile.1",
       {"PauseUI", "AnimalGuide", "AnimalPage"},
       {"AnimalGuide/Close"},
       0},
      {"its close again", false, "AnimalPage/Close", {"AnimalGuide"}, {"AnimalPage"}, 0},
      {"guide's close", false, "AnimalGuide/Close", {"PauseUI"}, {"AnimalGuide"}, 0},
      {"escape: resume", true, "", {}, {"PauseUI", "AnimalGuide"}, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.escape)
      Escape();
    else
      Press(s.control);
    for (const char* name : s.shown)
      EXPECT_TRUE(Shows(name)) << name;
    for (const char* name : s.hidden)
      EXPECT_FALSE(Shows(name)) << name;
    EXPECT_EQ(engine().timeScale(), s.clock);
  }
}

// On the main menu the guide and its page close with Escape, and then Escape does nothing.
TEST_F(AnimalGuideTest, TheMenusGuideClosesWithEscape) {
  game->prefs().SetInt(vd::MetKey(0), 1);
  engine().LoadScene("MainMenu");
  Frames(3);
  Press("Animals");
  Press("AnimalGuide/Tile.1");
  ASSERT_TRUE(Shows("AnimalPage"));
  Escape();
  EXPECT_FALSE(Shows("AnimalPage"));
  EXPECT_TRUE(Shows("AnimalGuide"));
  Escape();
  EXPECT_FALSE(Shows("AnimalGuide"));
  Escape();
  EXPECT_EQ(engine().activeSceneName(), "MainMenu");
  EXPECT_TRUE(Shows("Animals"));
}

// Bad guide content names the file and the key.
TEST(GuideContentTest, BadDataNamesTheFileAndTheKey) {
  const std::string good = vdtest::ReadFile(vd::DefaultContentDir() / "guide.json");
  vd::GuideContent out;
  ASSERT_EQ(vd::ParseGuideContent(good, "guide.json", out), "");
  struct Case {
    std::string from, to, key;
  };
  const std::vector<Case> cases = {
      {"\"preview\": {\"anchor\": \"top\"", "\"preview\": {\"anchor\": \"up\"", "preview.anchor"},
      {"\"seconds\": 7", "\"seconds\": 0", "card.seconds"},
      {"\"sound\": \"boss_horn\"", "\"sound\": \"trumpet\"", "banner.sound"},
      {"\"columns\": 5", "\"columns\": 2", "guide.columns"},
      {"\"unknown\": \"Not met yet\",", "", "guide.unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const std::string error = vd::ParseGuideContent(text, "guide.json", out);
    EXPECT_NE(error.find("guide.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
  }
}

// A kind's title and tip are one line each, within their lengths; a kind without them goes by
// its name.
TEST(GuideContentTest, AKindsTitleAndTipAreOneShortLine) {
  const std::string good = vdtest::ReadFile(vd::DefaultContentDir() / "enemies.json");
  const std::string tip =
      "\"tip\": \"Quick and many, but light: any soldier stops a pack of wolves.\"";
  struct Case {
    std::string from, to, problem;  // empty problem: no problem
  };
  const std::vector<Case> cases = {
      {tip, "\"tip\": \"" + std::string(vd::kGuideTipLength, 'a') + "\"", ""},
      {tip, "\"tip\": \"" + std::string(vd::kGuideTipLength + 1, 'a') + "\"", "guide.tip"},
      {tip, "\"tip\": \"two\\nlines\"", "guide.tip"},
      {"\"title\": \"Wolf\"", "\"title\": \"\"", "guide.title"},
      {"\"guide\": {\"title\": \"Wolf\",", "\"guide\": {\"name\": \"Wolf\",", "guide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    vd::EnemyContent out;
    const std::string error = vd::ParseEnemyKinds(text, "enemies.json", out);
    if (c.problem.empty()) {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_NE(error.find("enemies.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace

namespace {

// The kinds met are the player's guide, not the battle's doing: a report leaves them out, so a
// run reports as it did before the guide.
TEST_F(AnimalGuideTest, AReportLeavesTheKindsMetOut) {
  Battle(3);
  Release(vd::EnemyKind::wolf);
  ASSERT_TRUE(vd::HasMet(game->prefs(), 0));
  const nlohmann::ordered_json report = vd::Report(*game, "running", nullptr);
  EXPECT_FALSE(report["prefs"].contains(vd::MetKey(0)));
  EXPECT_TRUE(report["prefs"].contains("tutorial"));
}

}  // namespace
