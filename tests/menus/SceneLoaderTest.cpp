// The scene loader: the clock at a request, the two-second wait, the background load, the
// blink and the loading animation.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/Content.h"
#include "config/ScreensContent.h"
#include "menus/SceneLoader.h"
#include "scenes/LoaderTemplate.h"
#include "support/EngineFixture.h"

namespace {

using vd::LoaderAnim;
using vd::SceneLoader;

class SceneLoaderTest : public vdtest::EngineTest {
 protected:
  SceneLoaderTest() {
    for (const char* name : {"Here", "There"})
      engine.AddScene(name, [this, name](rt::Engine& e) {
        e.CreateObject(name);
        ++built;
      });
    vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
    engine.LoadScene("Here");
    Frames(1);
  }
  rt::SceneObject* Loader() const { return engine.Find("SceneLoader"); }

  rt::LogRecorder log;
  int built = 0;
};

TEST_F(SceneLoaderTest, ARequestStartsTheClockAndLoadsNoEarlierThanTwoSecondsLater) {
  engine.SetTimeScale(0);  // asked for from a paused screen
  SceneLoader::LoadScene("There", true);
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_EQ(SceneLoader::sceneToLoad(), "There");
  EXPECT_TRUE(SceneLoader::showad());
  ASSERT_NE(Loader(), nullptr);
  RunFor(1.95);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "Here");
  RunFor(0.2);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "There");
  EXPECT_EQ(Loader(), nullptr) << "replaced with the old scene";
}

TEST_F(SceneLoaderTest, AClockStoppedDuringTheWaitHoldsNeitherTheLoadNorTheNewScene) {
  SceneLoader::LoadScene("There", false);
  RunFor(1);
  engine.SetTimeScale(0);  // a victory raised behind the loading screen
  RunFor(1.2);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "There");
  EXPECT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(SceneLoaderTest, RequestingTheSceneShownLoadsAFreshCopy) {
  rt::Ref<rt::SceneObject> old = engine.Find("Here");
  SceneLoader::LoadScene("Here", false);
  RunFor(2.2);
  EXPECT_FALSE(old);
  EXPECT_NE(engine.Find("Here"), nullptr);
  EXPECT_EQ(built, 2);
}

TEST_F(SceneLoaderTest, AMissingSceneIsReportedOnceAndTheRequestIsUndone) {
  engine.SetTimeScale(0);
  SceneLoader::LoadScene("MainMenu", false);
  RunFor(12);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "scene \"MainMenu\" is not in the build");
  EXPECT_EQ(Loader(), nullptr);
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_EQ(SceneLoader::CurrentSceneName(), "Here");
  EXPECT_NE(engine.Find("Here"), nullptr);
}

TEST(SceneLoaderResources, AMissingLoaderTemplateIsReportedAndChangesNothing) {
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  rt::LogRecorder log;
  engine.SetTimeScale(0);
  SceneLoader::LoadScene("There", false);
  EXPECT_TRUE(log.Contains("resource \"SceneLoader\" is not registered"));
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(SceneLoaderTest, TheLoadingTextBlinksEveryHalfSecond) {
  SceneLoader::LoadScene("There", false);
  rt::SceneObject* loading = Loader()->GetComponent<SceneLoader>()->loading.get();
  ASSERT_NE(loading, nullptr);
  std::vector<bool> seen;
  RunFor(0.25);
  for (int i = 0; i < 4; ++i) {
    seen.push_back(loading->activeSelf());
    RunFor(0.5);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

// Copies a LoaderAnim with `count` objects, as a template would.
std::vector<rt::Ref<rt::SceneObject>> Animate(rt::Engine& engine, int count) {
  std::vector<rt::Ref<rt::SceneObject>> shown;
  engine.Instantiate(rt::Template("Dots", [count, &shown](rt::SceneObject& root) {
    auto& anim = root.AddComponent<LoaderAnim>();
    for (int i = 0; i < count; ++i) {
      auto& dot = root.engine().CreateObject("Dot", &root);
      dot.SetActive(false);
      anim.texts.emplace_back(dot);
      shown.emplace_back(dot);
    }
  }));
  return shown;
}

TEST_F(SceneLoaderTest, TheAnimationShowsOneObjectAtATimeInALoop) {
  const auto dots = Animate(engine, 3);
  std::vector<int> seen;
  RunFor(0.25);
  for (int i = 0; i < 5; ++i) {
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
  if (child == 0) {
    const uint64_t before = engine.time().frameCount;
    Animate(engine, 0);
    Frames(2);
    ::_exit(engine.time().frameCount == before + 2 ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < 1000 && done == 0; ++waited) {  // up to 10 s: a hold, not speed
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) ::usleep(10000);
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the animation held the frame";
  }
  ASSERT_EQ(done, child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the frames did not run";
}

}  // namespace
