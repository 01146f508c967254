// The scene loader: the clock at a request, the two-second wait, the background load, the
// blink and the loading animation.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/GameStats.h"
#include "config/Content.h"
#include "config/JsonReader.h"
#include "config/ScreensContent.h"
#include "menus/SceneLoader.h"
#include "platform/AdSdk.h"
#include "scenes/LoaderTemplate.h"
#include "support/EngineFixture.h"

namespace {

using vd::LoaderAnim;
using vd::SceneLoader;

// Each scene here holds a single object named after the scene, so Find("Here") or Find("There")
// tells whose objects are in the engine. The tests make their requests through SceneLoader's
// static calls and then advance frames themselves. Loading screen and current scene change only as
// those frames run.
class SceneLoaderTest : public vdtest::EngineTest {
 protected:
  SceneLoaderTest() {
    // The scene builders run long after this loop has ended, so `name` is captured by value. A
    // reference to the loop variable would dangle by then.
    for (const char* name : {"Here", "There"})
      engine.AddScene(name, [this, name](rt::Engine& e) {
        e.CreateObject(name);
        ++built;
      });
    // Default content is enough for the timing tests. The test that reads titles and tips
    // registers the template again with the shipped content, and that later registration is the
    // one its loads use.
    vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
    engine.LoadScene("Here");
    // After this frame "Here" stands and `built` is 1, the starting point for the count in the
    // reload test.
    Frames(1);
  }
  // Finds the loading screen by its object's name; null means that none is up, before a request as
  // well as after the load has replaced it.
  rt::SceneObject* Loader() const { return engine.Find("SceneLoader"); }

  // Members are set up before the constructor's body runs, so lines logged while the scenes are
  // registered and "Here" is loaded are recorded too. The missing-scene test counts on a total of
  // exactly one line.
  rt::LogRecorder log;
  // Counts builds of both scenes together, the fixture's own first load included.
  int built = 0;
};

TEST_F(SceneLoaderTest, ARequestStartsTheClockAndLoadsNoEarlierThanTwoSecondsLater) {
  engine.SetTimeScale(0);  // asked for from a paused screen
  SceneLoader::LoadScene("There", true);
  // No frame has run since the request, so the clock is set going by the call itself and not by
  // the loader's first update.
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_EQ(SceneLoader::sceneToLoad(), "There");
  EXPECT_TRUE(SceneLoader::showad());
  ASSERT_NE(Loader(), nullptr);
  // Stops 0.05 s short of the two seconds. The next run ends at 2.15 s, which leaves the load 0.15
  // s, or 9 frames at 60 a second.
  RunFor(1.95);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "Here");
  RunFor(0.2);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "There");
  EXPECT_EQ(Loader(), nullptr) << "replaced with the old scene";
}

TEST_F(SceneLoaderTest, AClockStoppedDuringTheWaitHoldsNeitherTheLoadNorTheNewScene) {
  SceneLoader::LoadScene("There", false);
  RunFor(1);
  // One second into the wait the game clock stops, and the run goes on to 2.2 s. A wait counted on
  // the scaled clock would stick at 1 s and "There" would never come.
  engine.SetTimeScale(0);  // a victory raised behind the loading screen
  RunFor(1.2);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "There");
  // Nothing in the test sets the clock going again; the load has to, or the new scene would open
  // frozen.
  EXPECT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(SceneLoaderTest, RequestingTheSceneShownLoadsAFreshCopy) {
  // Old and new objects share the name "Here", so a lookup cannot tell them apart. The Ref turns
  // false once its own object is destroyed, which proves a real reload.
  rt::Ref<rt::SceneObject> old = engine.Find("Here");
  SceneLoader::LoadScene("Here", false);
  RunFor(2.2);
  EXPECT_FALSE(old);
  EXPECT_NE(engine.Find("Here"), nullptr);
  // One build from the fixture and one from the request.
  EXPECT_EQ(built, 2);
}

TEST_F(SceneLoaderTest, AMissingSceneIsReportedOnceAndTheRequestIsUndone) {
  // Starts from a stopped clock, because a request sets the scale to 1. The 0 expected at the end
  // therefore shows that the earlier value was put back, not merely left alone.
  engine.SetTimeScale(0);
  SceneLoader::LoadScene("MainMenu", false);
  // Far longer than the two-second wait, so a loader that kept retrying would log a second line
  // and fail the count below.
  RunFor(12);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "scene \"MainMenu\" is not in the build");
  EXPECT_EQ(Loader(), nullptr);
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "Here");
  EXPECT_NE(engine.Find("Here"), nullptr);
}

// Uses a bare engine instead of the fixture, whose constructor would register the template.
TEST(SceneLoaderResources, AMissingLoaderTemplateIsReportedAndChangesNothing) {
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  rt::LogRecorder log;
  engine.SetTimeScale(0);
  SceneLoader::LoadScene("There", false);
  EXPECT_TRUE(log.Contains("resource \"SceneLoader\" is not registered"));
  // The clock is still stopped, so the template has to be found before the request touches the
  // time scale.
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(SceneLoaderTest, TheLoadingTextBlinksEveryHalfSecond) {
  SceneLoader::LoadScene("There", false);
  rt::SceneObject* loading = Loader()->GetComponent<SceneLoader>()->loading.get();
  ASSERT_NE(loading, nullptr);
  std::vector<bool> seen;
  // Samples fall in the middle of each half second, at 0.25, 0.75, 1.25 and 1.75 s, so a frame's
  // rounding at a switch cannot change the result. The loop's last run ends at 2.25 s, past the
  // load, so `loading` must not be read after it.
  RunFor(0.25);
  for (int i = 0; i < 4; ++i) {
    seen.push_back(loading->activeSelf());
    RunFor(0.5);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SceneLoaderTest, WithoutAnAdNetworkTheScreenStaysHalfASecond) {
  rt::AdNetworkOptions none;
  none.available = false;
  // Not used by name again: it only has to exist, with no network available, while the loader
  // decides how long to wait. The other tests make no AdSdk of their own and wait two seconds.
  rt::AdSdk sdk(engine, none);
  SceneLoader::LoadScene("There", false);
  RunFor(0.45);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "Here");
  RunFor(0.15);  // the wait and the load's three frames
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "There");
}

TEST_F(SceneLoaderTest, TheScreenNamesWhatComesGivesATipAndFillsItsBar) {
  vd::ScreensContent content;
  ASSERT_EQ(vd::ParseScreensContent(*vd::ReadFileText(vd::DefaultContentDir() / "screens.json"),
                                    "screens.json", content),
            "");
  vd::RegisterLoaderTemplate(engine, content);
  engine.AddScene("PlayScene", [](rt::Engine& e) { e.CreateObject("Battle"); });
  const std::vector<std::string>& tips = content.loader.texts.tips;
  // With a single tip the two loads that take turns could not show different ones.
  ASSERT_GE(tips.size(), 2u);

  // The first and last loads share level 4, so the empty title of "There" comes from the scene and
  // not from the level.
  const struct {
    const char* scene;
    int level;
    const char* title;
  } loads[] = {{"There", 4, ""},
               {"PlayScene", 1, "Level 1: The Farm Gate"},
               {"PlayScene", 4, "Level 4: Swift Shadows"}};
  std::vector<std::string> tipsSeen;
  for (const auto& load : loads) {
    SCOPED_TRACE(load.scene);
    // Has to be set before the request: the title is compared below without a frame in between.
    vd::GameStats::Get().currentLevel = load.level;
    SceneLoader::LoadScene(load.scene, false);
    const SceneLoader* loader = Loader()->GetComponent<SceneLoader>();
    ASSERT_TRUE(loader->title && loader->tip && loader->bar);
    EXPECT_EQ(loader->title->text, load.title);
    tipsSeen.push_back(loader->tip->text);
    // Steady while the text blinks, the bar growing from empty towards full.
    float fill = -1;
    // Two seconds are 120 frames at 60 a second, and the rest is room for the load. The loop ends
    // as soon as the loader is gone, since `loader` points into it; if it never goes, the check
    // after the loop fails.
    for (int frame = 0; frame < 125 && Loader(); ++frame) {
      EXPECT_TRUE(loader->tip->gameObject().activeInHierarchy());
      EXPECT_GE(loader->bar->fillAmount, fill) << frame;
      fill = loader->bar->fillAmount;
      Frames(1);
      // `fill` was read before this first frame ran, so it is the bar's starting value.
      if (frame == 0) {
        EXPECT_LT(fill, 0.02f);
      }
    }
    EXPECT_GT(fill, 0.79f) << "full but for the load's own frames";
    EXPECT_EQ(Loader(), nullptr);
  }
  // The first battle opens on the battle's rule, out of turn; the others take turns.
  EXPECT_EQ(tipsSeen[1], tips[0]);
  // Entries 0 and 2 are "There" and level 4. The first battle between them uses no turn, so these
  // two get neighbouring tips.
  EXPECT_NE(tipsSeen[0], tipsSeen[2]);
  for (const std::string& tip : tipsSeen)
    EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << tip;
}

// Copies a LoaderAnim with `count` objects, as a template would.
std::vector<rt::Ref<rt::SceneObject>> Animate(rt::Engine& engine, int count) {
  // The callback fills this through a reference, which works because Instantiate runs it before
  // returning.
  std::vector<rt::Ref<rt::SceneObject>> shown;
  engine.Instantiate(rt::Template("Dots", [count, &shown](rt::SceneObject& root) {
    auto& anim = root.AddComponent<LoaderAnim>();
    for (int i = 0; i < count; ++i) {
      auto& dot = root.engine().CreateObject("Dot", &root);
      // Starts hidden, so a dot seen active later was switched on by the animation.
      dot.SetActive(false);
      // Both lists grow in the same order, so an index into the returned one is also the
      // animation's step.
      anim.texts.emplace_back(dot);
      shown.emplace_back(dot);
    }
  }));
  return shown;
}

TEST_F(SceneLoaderTest, TheAnimationShowsOneObjectAtATimeInALoop) {
  const auto dots = Animate(engine, 3);
  std::vector<int> seen;
  // Reads at 0.25 s and then every 0.5 s, in the middle of each step; the fourth reading, at 1.75
  // s, shows the wrap from the last dot to the first.
  RunFor(0.25);
  for (int i = 0; i < 5; ++i) {
    // If no dot were lit, -1 would go into `seen`; the count catches two lit at once.
    int on = -1, count = 0;
    for (size_t d = 0; d < dots.size(); ++d)
      if (dots[d]->activeSelf()) on = static_cast<int>(d), ++count;
    EXPECT_EQ(count, 1);
    seen.push_back(on);
    RunFor(0.5);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
}

// A cycle over nothing that never waited would hold the frame for good. The start and two
// frames run in a child process, so that a hold fails the test instead of stalling the suite.
TEST_F(SceneLoaderTest, AnAnimationWithNothingToShowDoesNotHoldTheFrame) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child works on its own copy of the engine and leaves through _exit, so it neither returns
  // into the test runner nor flushes output buffers copied from the parent.
  if (child == 0) {
    const uint64_t before = engine.time().frameCount;
    Animate(engine, 0);
    Frames(2);
    ::_exit(engine.time().frameCount == before + 2 ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < 1000 && done == 0; ++waited) {  // up to 10 s: a hold, not speed
    // With WNOHANG the result is 0 while the child still runs, its pid once it has ended and -1 on
    // an error. The last two both end the loop, and the check on `done` below tells them apart.
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) ::usleep(10000);
  }
  // The killed child is then waited for without WNOHANG, so it does not stay behind as a zombie.
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the animation held the frame";
  }
  ASSERT_EQ(done, child);
  // The exit status means something only after a normal exit, so a child that crashed fails here
  // as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the frames did not run";
}

}  // namespace

namespace {

// ---- What the loading screen says ----

TEST(LoaderContent, ProblemsNameTheKeyAndWhatIsWrong) {
  std::string error;
  // Read once; each case edits its own copy, so a message can only come from that case's single
  // change.
  const auto shipped = vd::JsonReader::LoadFile(vd::DefaultContentDir() / "screens.json", error);
  ASSERT_TRUE(shipped) << error;
  using Edit = std::function<void(nlohmann::json&)>;
  const auto names = [](size_t n) { return nlohmann::json(std::vector<std::string>(n, "A name")); };
  // Limits are tried on both sides: a wait of 0 or 2 is accepted, -0.01 and 2.01 are refused.
  // Positions in messages count from 1, so changing levelNames[29] is reported as text 30.
  const struct {
    Edit edit;
    const char* message;  // "" for good content
  } cases[] = {
      {[&](nlohmann::json& j) { j["loader"]["levelNames"] = names(29); },
       "screens.json: loader.levelNames: expected 30 texts, got 29"},
      {[&](nlohmann::json& j) { j["loader"]["levelNames"] = names(31); },
       "screens.json: loader.levelNames: expected 30 texts, got 31"},
      {[&](nlohmann::json& j) { j["loader"]["levelNames"][29] = " "; },
       "screens.json: loader.levelNames: text 30 is empty"},
      {[](nlohmann::json& j) { j["loader"]["tips"] = nlohmann::json::array(); },
       "screens.json: loader.tips: expected at least 1 text, got 0"},
      {[](nlohmann::json& j) { j["loader"]["tips"] = {"Fine."}; }, ""},
      {[](nlohmann::json& j) {
         // A braced list of two plain strings becomes a JSON array, not a key with its value.
         j["loader"]["tips"] = {"Fine.", ""};
       },
       "screens.json: loader.tips: text 2 is empty"},
      {[](nlohmann::json& j) { j["loader"]["levelTitle"] = "Level {number}"; },
       "screens.json: loader.levelTitle: expected a text with {number} and {name}"},
      {[](nlohmann::json& j) { j["loader"]["sceneTitles"].erase("MainMenu"); },
       "screens.json: loader.sceneTitles.MainMenu: missing"},
      {[](nlohmann::json& j) { j["loader"]["waitWithoutAdNetwork"] = 0; }, ""},
      {[](nlohmann::json& j) { j["loader"]["waitWithoutAdNetwork"] = 2; }, ""},
      {[](nlohmann::json& j) { j["loader"]["waitWithoutAdNetwork"] = 2.01; },
       "screens.json: loader.waitWithoutAdNetwork: expected a number from 0 to 2, got the number "
       "2.01"},
      {[](nlohmann::json& j) { j["loader"]["waitWithoutAdNetwork"] = -0.01; },
       "screens.json: loader.waitWithoutAdNetwork: expected a number from 0 to 2, got the number "
       "-0.01"},
      {[](nlohmann::json& j) { j["shopWithoutAdNetwork"]["message"] = " "; },
       "screens.json: shopWithoutAdNetwork.message: expected a text to read, got an empty one"},
      {[](nlohmann::json& j) { j["campaignWon"]["shortMostShown"] = 0; },
       "screens.json: campaignWon.shortMostShown: expected a number from 1 to 30, got the number "
       "0"},
      // The caption beside the tower's reload gauge: both its texts, its size at both ends.
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["label"]["text"] = ""; },
       "screens.json: hud.towerGauge.label: the caption has no text"},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"].erase("ready"); },
       "screens.json: hud.towerGauge.ready: missing"},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["label"]["fontSize"] = 8; }, ""},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["label"]["fontSize"] = 7; },
       "screens.json: hud.towerGauge.label.fontSize: expected a number from 8 to 200, got the "
       "number 7"},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["label"]["fontSize"] = 200; }, ""},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["label"]["fontSize"] = 201; },
       "screens.json: hud.towerGauge.label.fontSize: expected a number from 8 to 200, got the "
       "number 201"},
      {[](nlohmann::json& j) { j["hud"]["towerGauge"]["colour"] = "red"; },
       "screens.json: hud.towerGauge.colour: unknown key"},
      {[](nlohmann::json& j) { j["hud"].erase("towerGauge"); }, ""},
  };
  for (const auto& c : cases) {
    nlohmann::json doc = *shipped;
    c.edit(doc);
    vd::ScreensContent out;
    // With the shipped campaign's 30 levels, each of which the loading screen names.
    EXPECT_EQ(vd::ParseScreensContent(doc.dump(), "screens.json", out, 30), c.message)
        << doc["loader"];
  }
}

TEST(LoaderContent, TitlesNameTheLevelOrTheMenu) {
  vd::ScreensContent content;
  std::string error;
  ASSERT_EQ(vd::ParseScreensContent(*vd::ReadFileText(vd::DefaultContentDir() / "screens.json"),
                                    "screens.json", content),
            "");
  // Refers into `content`, which has to outlive it.
  const vd::LoaderTexts& texts = content.loader.texts;
  const struct {
    const char* scene;
    int level;
    const char* title;
  } cases[] = {
      {"PlayScene", 1, "Level 1: The Farm Gate"},
      {"PlayScene", 30, "Level 30: The Final Stand"},
      {"PlayScene", 31, "Level 31"},  // one past: no name, and no dangling colon
      {"PlayScene", 0, "Level 0"},
      {"MainMenu", 7, "Main menu"},
      {"LevelSelection", 7, "Choose a level"},
      {"Elsewhere", 7, ""},
  };
  // The level matters only for "PlayScene": the menus are asked with level 7 and keep their fixed
  // titles, and a scene without a title gives an empty text.
  for (const auto& c : cases)
    EXPECT_EQ(SceneLoader::TitleFor(texts, c.scene, c.level), c.title) << c.scene << c.level;
}

}  // namespace
