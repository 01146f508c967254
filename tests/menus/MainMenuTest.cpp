// The main menu: its controls, the more-apps question, the rating stars and the share panel.
#include <gtest/gtest.h>

#include <vector>

#include "menus/MainMenu.h"
#include "menus/MenuFixture.h"
#include "menus/SceneLoader.h"
#include "menus/StarScript.h"
#include "promo/NativeAd.h"
#include "promo/OvrinAds.h"

namespace {

using vd::MainMenu;
using vd::StarScript;

// The constructor opens the main menu, so every test begins with it built. Stars and Lit look the
// script up on each call, which keeps them right after a test opens the menu again.
class MainMenuTest : public vdtest::MenuTest {
 protected:
  MainMenuTest() { Open("MainMenu"); }
  StarScript& Stars() { return *engine.FindObjectOfType<StarScript>(true); }
  std::vector<bool> Lit() {
    std::vector<bool> lit;
    // One entry per button in the script's own order; a star counts as lit when its image carries
    // the script's starOn sprite.
    for (const auto& b : Stars().buttons)
      lit.push_back(b->gameObject().GetComponent<rt::Image>()->sprite == Stars().starOn);
    return lit;
  }
};

TEST_F(MainMenuTest, StartingKeepsTheDisplayAwakeAndTheClockRunning) {
  // Both values are set wrong beforehand, so the ones checked below can only come from opening the
  // menu.
  engine.SetTimeScale(0);
  engine.sleepTimeout = 30;
  Open("MainMenu");  // as from a paused battle's Home, without the loader's help
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_EQ(engine.sleepTimeout, -1);
}

TEST_F(MainMenuTest, MoreAppsPanelOpensClosesAndLeadsToTheMakersPage) {
  // Each case gives the presses in order, whether the panel is shown after the last one, and how
  // many pages were opened in all.
  const struct {
    std::vector<const char*> presses;
    bool shown;
    size_t opened;
  } cases[] = {
      {{"MoreApps"}, true, 0},
      {{"MoreApps", "moreno"}, false, 0},
      {{"MoreApps", "moreyes"}, true, 1},  // the panel stays as it was
      {{"MoreApps", "moreyes", "moreno"}, false, 1},
      {{"moreno"}, false, 0},  // a hidden panel's control takes no press
  };
  for (const auto& c : cases) {
    // A fresh menu hides the panel again, but the recorder belongs to the fixture and lives
    // through all the cases, so it is cleared by hand.
    Open("MainMenu");
    system.opened.clear();
    for (const char* press : c.presses)
      Click(press);
    EXPECT_EQ(Shown("MorePanel"), c.shown) << c.presses.back();
    // Must stop the test on a mismatch, because the first entry is read just below.
    ASSERT_EQ(system.opened.size(), c.opened) << c.presses.back();
    if (c.opened) {
      EXPECT_EQ(system.opened[0], "https://store.example/store/apps/developer?id=Varandel%20Games");
    }
  }
}

TEST_F(MainMenuTest, SetStarsLightsTheFirstStarsAndNoMore) {
  ASSERT_EQ(Stars().buttons.size(), 5u);
  EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false, false, false})) << "one at first";
  const struct {
    int stars;
    std::vector<bool> lit;
  } cases[] = {
      {0, {false, false, false, false, false}},  {3, {true, true, true, false, false}},
      {5, {true, true, true, true, true}},       {9, {true, true, true, true, true}},
      {-2, {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    Stars().SetStars(c.stars);
    EXPECT_EQ(Lit(), c.lit) << c.stars;
    // The number is kept as given even when it is out of range: 9 lights all five stars and -2
    // none, but currentStars still reads 9 or -2.
    EXPECT_EQ(Stars().currentStars, c.stars);
  }
}

TEST_F(MainMenuTest, TheRatingPanelOpensWithItsControlAndRatesWhateverTheStars) {
  EXPECT_FALSE(Shown("RatePanel"));
  Click("RateUs");
  ASSERT_TRUE(Shown("RatePanel"));
  Click("SetStars.4");
  EXPECT_EQ(Stars().currentStars, 4);
  // Going down from 4 to 2 checks that stars three and four are put out again, not only that new
  // ones are lit.
  Click("SetStars.2");
  EXPECT_EQ(Lit(), (std::vector<bool>{true, true, false, false, false}));
  // Rated with two stars chosen: a low choice leads to the store page just as a high one would.
  Click("Rate");
  ASSERT_EQ(system.opened.size(), 1u);
  EXPECT_EQ(system.opened[0], links.detailsPage);
  Click("RatePanel/Close");
  EXPECT_FALSE(Shown("RatePanel"));
}

TEST_F(MainMenuTest, ShareShowsTheChooserWithTheTitleSubjectAndStoreAddress) {
  Click("Share");
  ASSERT_TRUE(Shown("SharePanel"));
  auto text = [this](const char* name) {
    return engine.Find(name)->GetComponent<rt::Text>()->text;
  };
  EXPECT_EQ(text("ShareTitle"), "Share Via");
  EXPECT_EQ(text("ShareSubject"), "Varandel");
  EXPECT_EQ(text("ShareText"), links.detailsPage);

  // Copying must not open anything, which the single opened address after the Email press
  // confirms.
  Click("CopyLink");
  EXPECT_EQ(system.clipboardText(), links.detailsPage);
  Click("Email");
  ASSERT_EQ(system.opened.size(), 1u);
  EXPECT_EQ(system.opened[0], vd::ShareSheet::MailAddress("Varandel", links.detailsPage));
  EXPECT_EQ(system.opened[0].rfind("mailto:?subject=Varandel&body=https%3A%2F%2F", 0), 0u);
  Click("SharePanel/Close");
  EXPECT_FALSE(Shown("SharePanel"));
}

TEST_F(MainMenuTest, PlayGoesToTheLevelSelectionAndQuitAsksToEnd) {
  Click("Play");
  EXPECT_EQ(vd::SceneLoader::sceneToLoad(), "LevelSelection");
  // Unlike starting a level, going to the level selection asks for no ad.
  EXPECT_FALSE(vd::SceneLoader::showad());
  RunFor(2.2);
  EXPECT_EQ(engine.activeSceneName(), "LevelSelection");
  Open("MainMenu");
  // Checked before the press, so that the request seen afterwards is known to come from Quit.
  EXPECT_FALSE(engine.quitRequested());
  Click("Quit");
  EXPECT_TRUE(engine.quitRequested());
}

// The menu was built with the recorder; taken away, the store controls that would open a page
// (each press shown to land) open none, and once it is back the same presses open both pages.
TEST_F(MainMenuTest, WithoutSystemServicesTheStoreControlsDoNothing) {
  // The checks inside show that each panel really opened. Both panels are closed again before it
  // returns, so the same presses can be run twice on one menu.
  auto pressAll = [this] {
    Click("MoreApps");
    Click("moreyes");
    EXPECT_TRUE(Shown("MorePanel")) << "the more-apps question was there";
    Click("moreno");
    Click("RateUs");
    EXPECT_TRUE(Shown("RatePanel")) << "the rating panel was there";
    Click("Rate");
    Click("RatePanel/Close");
  };
  engine.SetSystem(nullptr);
  pressAll();
  EXPECT_TRUE(system.opened.empty());
  engine.SetSystem(&system);
  pressAll();
  // One page from moreyes and one from Rate; the first round added none.
  EXPECT_EQ(system.opened.size(), 2u) << "the presses were on the controls that open pages";
}

// With the house ads running, the menu has the icon display and a native slot of the main
// menu's placement, on the screen and clear of every control; without them, neither.
TEST_F(MainMenuTest, TheHouseAdsDisplaysStandBesideTheControlsWhenHouseAdsRun) {
  // The run without house ads has to come first, because Init is not undone between the rounds.
  for (const bool houseAds : {false, true}) {
    SCOPED_TRACE(houseAds);
    if (houseAds) vd::Tandril::OvrinAds::Init("com.varandel.lanedefence");
    Open("MainMenu");
    const rt::SceneObject* icon = engine.Find("IconAd");
    const rt::SceneObject* slot = engine.Find("NativeAd");
    // Stops on a mismatch in either direction, so past the next check both pointers are known to
    // be set.
    ASSERT_EQ(icon != nullptr, houseAds);
    ASSERT_EQ(slot != nullptr, houseAds);
    if (!houseAds) continue;
    EXPECT_EQ(slot->GetComponent<vd::Tandril::NativeAd>()->placementID,
              vd::Tandril::PlacementID::MainMenu);
    // The comparisons are strict, so rectangles that only touch do not overlap: one ending at x =
    // 100 is clear of one beginning at 100.
    auto overlap = [](rt::Rect a, rt::Rect b) {
      return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
             b.y < a.y + a.height;
    };
    const rt::Rect screen{0, 0, 1920, 1080};
    for (const rt::SceneObject* display : {icon, slot}) {
      const rt::Rect r = display->GetComponent<rt::RectTransform>()->ScreenRect();
      // Two opposite corners are enough, since a rectangle with both inside the screen lies inside
      // it whole.
      EXPECT_TRUE(screen.Contains({r.x, r.y}) && screen.Contains({r.x + r.width, r.y + r.height}))
          << display->name;
      for (const char* control : {"Play", "Share", "MoreApps", "RateUs", "Quit", "Title"})
        EXPECT_FALSE(
            overlap(r, engine.Find(control)->GetComponent<rt::RectTransform>()->ScreenRect()))
            << display->name << " over " << control;
    }
    // The loop compares each display with the controls only, so the two displays are checked
    // against each other here.
    EXPECT_FALSE(overlap(icon->GetComponent<rt::RectTransform>()->ScreenRect(),
                         slot->GetComponent<rt::RectTransform>()->ScreenRect()));
  }
}

}  // namespace
