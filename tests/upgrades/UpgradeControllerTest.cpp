// The upgrade screen: prices by level, the last level, paying with exactly enough energy, the
// dragon's prices and tabs, and upgrades reaching the soldiers already fighting.
#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/Tower.h"
#include "config/Content.h"
#include "config/ScreensContent.h"
#include "config/UpgradeContent.h"
#include "scenes/BattleExtras.h"
#include "scenes/BattlePanels.h"
#include "screens/AudioManager.h"
#include "support/EngineFixture.h"
#include "upgrades/UpgradeController.h"

namespace {

using vd::DefenceType;
using vd::GameStats;
using vd::UpgradeController;
using vd::UpgradeType;

// Four values that are easy to tell apart, written over the shipped dragon prices, so a label
// shows which slot was read: 222 can only be the price at level 1.
constexpr int kDragonPrices[4] = {111, 222, 333, 444};
constexpr const char* kTabClick = "tab_click";

// Builds a one-scene game around the upgrade screen: shipped content, a recording audio sink and
// the battle's panels. The tests press its named controls, then compare the labels, the stored
// preferences and the sounds recorded.
class UpgradeControllerTest : public vdtest::EngineTest {
 protected:
  // The content and the replaced dragon prices must be in place before LoadScene, because the
  // scene builder hands them to the screen. A constructor cannot use ASSERT, which returns a
  // value, so a failed load is reported by EXPECT and the guards below keep an empty result from
  // being dereferenced.
  UpgradeControllerTest() {
    const auto dir = vd::DefaultContentDir();
    auto screensLoaded = vd::LoadScreensContent(dir);
    auto upgradesLoaded = vd::LoadUpgradeContent(dir);
    EXPECT_TRUE(screensLoaded.content) << screensLoaded.error;
    EXPECT_TRUE(upgradesLoaded.content) << upgradesLoaded.error;
    if (screensLoaded.content) screens = *screensLoaded.content;
    if (upgradesLoaded.content) upgrades = *upgradesLoaded.content;
    for (size_t i = 0; i < 4; ++i)
      upgrades.dragonUpgradeCosts[i] = kDragonPrices[i];
    engine.SetAudio(&audio);
    // The builder captures this and fills in `panels`, so the panel references exist only once the
    // scene has been loaded.
    engine.AddScene("PlayScene", [this](rt::Engine& e) {
      auto& sounds = e.CreateObject("AudioManager");
      sounds.AddComponent<rt::AudioSource>();
      sounds.AddComponent<vd::AudioManager>().tabClick = kTabClick;
      panels = vd::BuildBattlePanels(e, screens);
      vd::BuildUpgradeScreen(e, upgrades, panels);
    });
    engine.LoadScene("PlayScene");
    Frames(1);
  }
  // `audio` is a member of this class and is destroyed before the base class is torn down, so the
  // engine must let go of its pointer here.
  ~UpgradeControllerTest() override { engine.SetAudio(nullptr); }

  // Opens the screen the way the HUD does; its first refresh comes with it.
  UpgradeController& Open() {
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Upgrade, true);
    Frames(1);
    return *panels.UpgradeUI->GetComponent<UpgradeController>();
  }
  // A failed ASSERT leaves only this helper: the calling test goes on, without the frame that
  // would have followed the press.
  void Click(const std::string& name) {
    ASSERT_TRUE(vdtest::PressControl(engine, name)) << "no visible control " << name;
    Frames(1);
  }
  // The defender comes first because choosing one can change the stat, and because a stat has a
  // tab only if that defender offers it. Going from the dragon to a soldier's Range the other way
  // round would look for a tab the dragon does not have.
  void Choose(DefenceType d, UpgradeType u) {
    Click("SetDefenceType." + std::to_string(static_cast<int>(d)));
    Click("SetUpgradeType." + std::to_string(static_cast<int>(u)));
  }
  // An unset label reads as "(none)", so it fails a comparison with the expected text instead of
  // being dereferenced.
  static std::string Shown(const rt::Ref<rt::Text>& label) {
    return label ? label->text : "(none)";
  }
  bool ShopShown() const { return panels.ShopUI->activeSelf(); }

  rt::AudioRecorder audio;
  vd::ScreensContent screens;
  vd::UpgradeContent upgrades;
  vd::BattlePanels panels;
};

// Raises a stored level through the defenders' own operations.
void Raise(DefenceType d, UpgradeType u, int times) {
  // Each pass raises one level, so `times` is the level reached when starting from cleared
  // preferences. A stat with no line under its defender is passed over silently.
  for (int i = 0; i < times; ++i) {
    if (d == DefenceType::Tower) {
      if (u == UpgradeType::Range) vd::Tower::UpgradeAttackRange();
      if (u == UpgradeType::Speed) vd::Tower::UpgradeAttackSpeed();
    } else if (d == DefenceType::Dragon) {
      if (u == UpgradeType::Damage) vd::Dragon::UpgradeDamage();
      if (u == UpgradeType::Speed) vd::Dragon::UpgradeAttackSpeed();
    } else {
      // Every defender other than the tower and the dragon ends up here and raises the spearman,
      // so a case for another soldier needs a branch of its own.
      if (u == UpgradeType::Health) vd::Soldier::UpgradeHealth(vd::Soldier::Spearman);
      if (u == UpgradeType::Range) vd::Soldier::UpgradeAttackRange(vd::Soldier::Spearman);
    }
  }
}

// The price is looked up by the level already reached: a spearman's Health at level 0 costs the
// first price, 300, and the tower's Range at level 2 the third, 600. At level 4 there is no price
// left, so the cost reads 0 and the button is off.
TEST_F(UpgradeControllerTest, ThePriceFollowsTheLevelAndTheLastLevelOffersNothing) {
  struct Case {
    DefenceType defender;
    UpgradeType stat;
    int level;
    std::string title, levelText, cost;
    bool buyable;
  };
  // The soldier and tower costs are those of the shipped content and change with it; the dragon's
  // come from kDragonPrices.
  const Case cases[] = {
      {DefenceType::Spearman, UpgradeType::Health, 0, "Spearman's Health", "0/4", "300", true},
      {DefenceType::Spearman, UpgradeType::Range, 1, "Spearman's Shoot Range", "1/4", "450", true},
      {DefenceType::Tower, UpgradeType::Range, 2, "Tower's Shoot Range", "2/4", "600", true},
      {DefenceType::Tower, UpgradeType::Speed, 3, "Tower's Attack Speed", "3/4", "700", true},
      {DefenceType::Spearman, UpgradeType::Health, 4, "Spearman's Health", "4/4", "0", false},
      {DefenceType::Dragon, UpgradeType::Damage, 0, "Dragon's Damage Power", "0/4", "111", true},
      {DefenceType::Dragon, UpgradeType::Speed, 1, "Dragon's Attack Speed", "1/4", "222", true},
      {DefenceType::Dragon, UpgradeType::Damage, 2, "Dragon's Damage Power", "2/4", "333", true},
      {DefenceType::Dragon, UpgradeType::Speed, 3, "Dragon's Attack Speed", "3/4", "444", true},
      {DefenceType::Dragon, UpgradeType::Damage, 4, "Dragon's Damage Power", "4/4", "0", false},
  };
  UpgradeController& screen = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " at " + std::to_string(c.level));
    // Levels are kept in the preferences, so clearing them puts every stat back to 0. Raise has to
    // come before Choose, since it is the presses in Choose that refresh the labels with the new
    // level.
    prefs.DeleteAll();
    Raise(c.defender, c.stat, c.level);
    Choose(c.defender, c.stat);
    EXPECT_EQ(Shown(screen.titleLabel), c.title);
    EXPECT_EQ(Shown(screen.upgradeLevel), c.levelText);
    EXPECT_EQ(Shown(screen.costLabel), c.cost);
    EXPECT_EQ(screen.upgradeButton->interactable, c.buyable);
  }
}

// Tries each side of the price: 300 buys the first level and 299 does not, 700 buys the fourth and
// 699 does not. A full stat is refused however much energy there is.
TEST_F(UpgradeControllerTest, EnergyExactlyEqualToThePriceBuysTheLevel) {
  struct Case {
    int levelBefore;
    int energy;
    bool bought;
  };
  const Case cases[] = {
      {0, 300, true},  {0, 299, false}, {3, 700, true},
      {3, 699, false}, {3, 5000, true}, {4, 5000, false},  // the last level is not for sale
  };
  UpgradeController& screen = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levelBefore) + "/4 with " + std::to_string(c.energy));
    prefs.DeleteAll();
    // A purchase refused for lack of energy in the case before has opened the shop, so the upgrade
    // screen is brought back before its controls are pressed.
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Upgrade, true);
    Raise(DefenceType::Spearman, UpgradeType::Health, c.levelBefore);
    // This sets the running value only. The preferences were just cleared, so an "energy" key
    // found later can only have been written by a purchase.
    GameStats::Get().energy = c.energy;
    Choose(DefenceType::Spearman, UpgradeType::Health);
    // Read before buying, because a purchase refreshes the screen and moves upgradeCost on to the
    // next level's price.
    const int price = screen.upgradeCost;
    screen.Upgrade();  // direct, so a full stat is tried even with its button off
    const int level = vd::Soldier::GetHealthUpgradeLevel(vd::Soldier::Spearman);
    EXPECT_EQ(level, c.bought ? c.levelBefore + 1 : c.levelBefore);
    EXPECT_EQ(GameStats::Get().energy, c.bought ? c.energy - price : c.energy);
    // The -1 stands for a key that is absent: a refused purchase must store nothing, while one at
    // 5000 with a price of 700 must store 4300.
    EXPECT_EQ(prefs.GetInt("energy", -1), c.bought ? c.energy - price : -1);
    // Only a purchase that could not be paid sends the player to the shop.
    EXPECT_EQ(ShopShown(), !c.bought && c.levelBefore < 4);
    // Buying from 3/4 reaches the last level, and the same screen must show that at once, without
    // a tab being pressed again.
    if (c.levelBefore == 3 && c.bought) {
      EXPECT_EQ(Shown(screen.upgradeLevel), "4/4");
      EXPECT_EQ(Shown(screen.costLabel), "0");
      EXPECT_FALSE(screen.upgradeButton->interactable);
    }
  }
}

// A purchase raises the one stored level the screen names, of the defender chosen, and no other.
TEST_F(UpgradeControllerTest, EachPurchaseRaisesExactlyTheChosenStatOfTheChosenDefender) {
  struct Pair {
    DefenceType defender;
    UpgradeType stat;
    std::string key;
  };
  // Indexed by the number of the UpgradeType, which runs from 1 to 4 here, so slot 0 is only a
  // filler.
  const char* const suffix[] = {"", "_healthLevel", "_damageLevel", "_attackRangeLevel",
                                "_attackSpeedLevel"};
  std::vector<Pair> pairs;
  const std::pair<DefenceType, const char*> kinds[] = {{DefenceType::Archer, "Archer"},
                                                       {DefenceType::Rifleman, "Rifleman"},
                                                       {DefenceType::Swordman, "Swordman"},
                                                       {DefenceType::Spearman, "Spearman"}};
  // Four soldiers with four stats each give 16 pairs; the tower's three and the dragon's two below
  // bring them to 21.
  for (const auto& [defender, kind] : kinds)
    for (const UpgradeType stat :
         {UpgradeType::Health, UpgradeType::Damage, UpgradeType::Range, UpgradeType::Speed})
      pairs.push_back({defender, stat, kind + std::string(suffix[static_cast<int>(stat)])});
  for (const UpgradeType stat : {UpgradeType::Damage, UpgradeType::Range, UpgradeType::Speed})
    pairs.push_back(
        {DefenceType::Tower, stat, "Tower" + std::string(suffix[static_cast<int>(stat)])});
  pairs.push_back({DefenceType::Dragon, UpgradeType::Damage, "Dragon_damageLevel"});
  pairs.push_back({DefenceType::Dragon, UpgradeType::Speed, "Dragon_attackSpeedLevel"});
  // Every level key a purchase could touch.
  std::vector<std::string> keys;
  for (const auto& [defender, kind] : kinds)
    for (int stat = 1; stat <= 4; ++stat)
      keys.push_back(kind + std::string(suffix[stat]));
  // The tower's health key is watched although no pair buys it, so a purchase that raised it by
  // mistake would be caught.
  for (int stat = 1; stat <= 4; ++stat)
    keys.push_back("Tower" + std::string(suffix[stat]));
  keys.insert(keys.end(), {"Dragon_damageLevel", "Dragon_attackSpeedLevel"});

  UpgradeController& screen = Open();
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.key);
    // With every level back at 0, the expected result is a single 1 under the chosen key and 0
    // under all the others, whatever the earlier pairs bought.
    prefs.DeleteAll();
    GameStats::Get().energy = 100000;
    Choose(p.defender, p.stat);
    Click("Upgrade");
    for (const std::string& key : keys)
      EXPECT_EQ(prefs.GetInt(key), key == p.key ? 1 : 0) << key;
    EXPECT_EQ(Shown(screen.upgradeLevel), "1/4") << "the level shown is the one bought";
  }
}

// Each defender is offered only the stats it has an upgrade for (the tower no Health, the
// dragon no Health nor Range), and its tab opens on the first of them when the stat chosen
// before is not among them; the tabs offered stand side by side on one row, as far apart as the
// defenders' tabs and centred under them, with no hole where a missing stat would stand.
TEST_F(UpgradeControllerTest, EachDefenderOffersItsOwnStatTabsSideBySideAndOpensOnOne) {
  UpgradeController& screen = Open();
  const struct {
    // Defenders and stats are the numbers in the control names. The last two fields give the stat
    // a defender's tab opens on: the tower, 5, has no Health and falls to 2, but keeps Range, 3;
    // the dragon, 6, has neither and falls to 2 both times.
    int defender;
    std::vector<int> tabs;  // the stats offered, in order
    int opensFromHealth, opensFromRange;
  } cases[] = {
      {1, {1, 2, 3, 4}, 1, 3}, {2, {1, 2, 3, 4}, 1, 3}, {3, {1, 2, 3, 4}, 1, 3},
      {4, {1, 2, 3, 4}, 1, 3}, {5, {2, 3, 4}, 2, 3},    {6, {2, 4}, 2, 2},
  };
  // Dereferences what Find returns, so it may only be asked for a control that is on the screen.
  auto rectOf = [&](const std::string& name) {
    return engine.Find(name)->GetComponent<rt::RectTransform>()->ScreenRect();
  };
  // From a soldier with Health or Range chosen, straight to each defender.
  for (const auto& c : cases)
    for (const auto& [stat, opens] : {std::pair{1, c.opensFromHealth}, {3, c.opensFromRange}}) {
      SCOPED_TRACE(std::to_string(c.defender) + " from stat " + std::to_string(stat));
      // Defender 1 offers all four stats, so either starting stat can be chosen by its tab before
      // moving on.
      Click("SetDefenceType.1");
      Click("SetUpgradeType." + std::to_string(stat));
      Click("SetDefenceType." + std::to_string(c.defender));
      EXPECT_EQ(static_cast<int>(screen.upgradeType), opens);
    }
  for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}, {800, 480}, {844, 390}}) {
    // The rectangles are measured again for each size, after a frame in which the layout can
    // follow the change.
    engine.SetScreenSize(width, height);
    Frames(1);
    const rt::Rect first = rectOf("SetDefenceType.1"), second = rectOf("SetDefenceType.2");
    const float step = second.x - first.x;
    // Halfway between the left edge of the first defender's tab and the right edge of the sixth,
    // taking the tabs as equally wide: with left edges at 0 and 1200 and a width of 200, the
    // middle is 700.
    const float middle = (first.x + rectOf("SetDefenceType.6").x + first.width) / 2;
    // Every defender after every other, so a layout left behind by the one before shows.
    for (const auto& before : cases)
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ": " +
                     std::to_string(before.defender) + " then " + std::to_string(c.defender));
        Click("SetDefenceType." + std::to_string(before.defender));
        Click("SetDefenceType." + std::to_string(c.defender));
        EXPECT_TRUE(UpgradeController::HasUpgrade(screen.upgradeType, screen.defenceType));
        std::vector<int> offered;
        std::vector<rt::Rect> rects;
        // A tab that is not offered must not be found at all, so the list of stats found is the
        // list offered.
        for (int stat = 1; stat <= 4; ++stat)
          if (engine.Find("SetUpgradeType." + std::to_string(stat))) {
            offered.push_back(stat);
            rects.push_back(rectOf("SetUpgradeType." + std::to_string(stat)));
          }
        EXPECT_EQ(offered, c.tabs);
        // An ASSERT, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(rects.empty());
        // Neighbours on the screen are compared, not neighbouring stat numbers: the dragon's tabs
        // 2 and 4 must be one step apart, not two. Half a pixel is allowed for rounding.
        for (size_t i = 1; i < rects.size(); ++i) {
          EXPECT_NEAR(rects[i].x - rects[i - 1].x, step, 0.5f) << "a hole before tab " << i;
          EXPECT_FLOAT_EQ(rects[i].y, rects[0].y);
        }
        EXPECT_NEAR((rects.front().x + rects.back().x + rects.back().width) / 2, middle, 0.5f)
            << "the row is centred under the defenders' tabs";
        // Each tab offered is the stat it says.
        for (const int stat : offered) {
          Click("SetUpgradeType." + std::to_string(stat));
          EXPECT_EQ(static_cast<int>(screen.upgradeType), stat);
        }
      }
  }
}

// The dragon's tab opens on its first stat with an upgrade when the stat chosen before has none
// for it, and keeps the stat chosen before where it has one.
TEST_F(UpgradeControllerTest, TheDragonTabOpensOnAStatItCanBeUpgradedIn) {
  // Health and Range give way to Damage, while Damage and Speed are kept. Nothing is bought here,
  // so each case sees level 0 and the first dragon price without clearing the preferences.
  UpgradeController& screen = Open();
  const struct {
    int statBefore;
    UpgradeType opened;
    std::string title;
  } cases[] = {
      {1, UpgradeType::Damage, "Dragon's Damage Power"},
      {2, UpgradeType::Damage, "Dragon's Damage Power"},
      {3, UpgradeType::Damage, "Dragon's Damage Power"},
      {4, UpgradeType::Speed, "Dragon's Attack Speed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statBefore);
    Click("SetDefenceType.1");
    Click("SetUpgradeType." + std::to_string(c.statBefore));
    Click("SetDefenceType.6");
    EXPECT_EQ(screen.upgradeType, c.opened);
    EXPECT_EQ(Shown(screen.titleLabel), c.title);
    EXPECT_EQ(Shown(screen.upgradeLevel), "0/4");
    EXPECT_EQ(Shown(screen.costLabel), std::to_string(kDragonPrices[0]));
    EXPECT_TRUE(screen.upgradeButton->interactable);
    // Back to a soldier, the dragon's stat stays chosen.
    Click("SetDefenceType.3");
    // Soldiers offer both Damage and Speed, so going back gives no reason to change the stat.
    EXPECT_EQ(screen.upgradeType, c.opened);
  }
}

// Pairs with no upgrade behind them: the dragon's Health or Range (no longer a tab's choice, but
// still a call by name away) and the tower's strength, which nothing in the battle wears down.
// None keeps the previous pair's level and price, none charges anything.
TEST_F(UpgradeControllerTest, PairsWithNothingBehindThemSellNothing) {
  // Each case first shows a pair that is for sale, then switches to one that is not, so anything
  // left over from the first would show in the labels.
  UpgradeController& screen = Open();
  const struct {
    DefenceType defender;
    UpgradeType stat;
    std::string title, damageTitle;
  } cases[] = {
      {DefenceType::Dragon, UpgradeType::Health, upgrades.unavailable, "Dragon's Damage Power"},
      {DefenceType::Dragon, UpgradeType::Range, upgrades.unavailable, "Dragon's Damage Power"},
      {DefenceType::Tower, UpgradeType::Health, upgrades.towerUnavailable, "Tower's Damage Power"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damageTitle + " " + std::to_string(static_cast<int>(c.stat)));
    prefs.DeleteAll();
    // Gives the spearman's Health a level and price other than the starting ones, so that a stale
    // label is easier to recognise.
    Raise(DefenceType::Spearman, UpgradeType::Health, 1);
    Click("SetDefenceType.4");
    Click("SetUpgradeType." + std::to_string(static_cast<int>(c.stat)));
    Click("SetDefenceType." + std::to_string(static_cast<int>(c.defender)));
    // Pressing the defender's tab has just moved the stat to one it does offer, and the missing
    // stat has no tab to press, so it is set by a direct call.
    screen.SetUpgradeType(static_cast<int>(c.stat));
    EXPECT_EQ(Shown(screen.titleLabel), c.title);
    EXPECT_EQ(Shown(screen.upgradeLevel), "");
    EXPECT_EQ(Shown(screen.costLabel), "0");
    EXPECT_FALSE(screen.upgradeButton->interactable);
    // More than any shipped price the tests meet, so a refusal cannot be put down to a lack of
    // energy.
    GameStats::Get().energy = 10000;
    screen.Upgrade();
    EXPECT_EQ(GameStats::Get().energy, 10000);
    EXPECT_EQ(vd::Dragon::GetDamageUpgradeLevel() + vd::Dragon::GetAttackSpeedUpgradeLevel(), 0);
    EXPECT_EQ(vd::Tower::GetHealthUpgradeLevel(), 0);
    // The energy was set only on GameStats after the preferences were cleared, so even a payment
    // of 0 that saved the balance would show up as this key.
    EXPECT_FALSE(prefs.HasKey("energy")) << "nothing was paid";
    EXPECT_FALSE(ShopShown());
    // The stats the defender has are sold again at once.
    Click("SetUpgradeType.2");
    EXPECT_EQ(Shown(screen.titleLabel), c.damageTitle);
    EXPECT_TRUE(screen.upgradeButton->interactable);
  }
}

TEST_F(UpgradeControllerTest, EveryRefreshPlaysTheTabSoundOnce) {
  Open();
  EXPECT_EQ(audio.played, std::vector<std::string>{kTabClick});  // the first refresh
  // Enough for exactly one first level: the first "Upgrade" brings 300 down to 0, and the second,
  // priced at 450, is refused but must still sound once.
  GameStats::Get().energy = 300;
  const std::vector<std::string> presses = {"SetDefenceType.2", "SetUpgradeType.3", "Upgrade",
                                            "Upgrade"};  // the second cannot be paid
  for (const std::string& press : presses) {
    SCOPED_TRACE(press);
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Upgrade, true);
    // Cleared after ShowUI, so a sound made by reopening the screen is not counted with the press.
    audio.played.clear();
    Click(press);
    EXPECT_EQ(audio.played, std::vector<std::string>{kTabClick});
  }
}

TEST_F(UpgradeControllerTest, TheScreenShowsTheStatsPicture) {
  UpgradeController& screen = Open();
  const std::pair<DefenceType, UpgradeType> pairs[] = {{DefenceType::Swordman, UpgradeType::Health},
                                                       {DefenceType::Dragon, UpgradeType::Speed},
                                                       {DefenceType::Spearman, UpgradeType::Range}};
  // Positions in the content's list of 22 picture names, matched by order to the pairs above; 21
  // is the last one.
  const int pictures[] = {3, 21, 12};
  for (size_t i = 0; i < 3; ++i) {
    Choose(pairs[i].first, pairs[i].second);
    EXPECT_EQ(screen.image->sprite, upgrades.images[static_cast<size_t>(pictures[i])]);
  }
}

// Soldiers already on the field grow at once; those of another kind do not.
TEST_F(UpgradeControllerTest, AnUpgradeReachesTheSoldiersAlreadyFighting) {
  // The name ties a soldier to the levels of its kind. Damage and health are the base values from
  // which the upgraded ones are worked out.
  auto fighter = [&](const char* kind) -> vd::Soldier& {
    auto& s = engine.CreateObject(kind).AddComponent<vd::Soldier>();
    s.name = kind;
    s.damage = 40;
    s.health = 300;
    return s;
  };
  vd::Soldier& archer = fighter(vd::Soldier::Archer);
  vd::Soldier& rifleman = fighter(vd::Soldier::Rifleman);
  // Lets the soldiers run for a frame before anything is bought, so they count as already on the
  // field.
  Frames(1);
  UpgradeController& screen = Open();
  GameStats::Get().energy = 2000;
  struct Case {
    std::string stat;
    // A pointer to a member, so that one loop can read the upgraded damage in one case and the
    // upgraded health in the other.
    int vd::Soldier::*effective;
    int after;
  };
  // The first level adds half of the base value: 40 damage becomes 60, and 300 health becomes 450.
  const Case cases[] = {{"SetUpgradeType.2", &vd::Soldier::upgradedDamage, 60},
                        {"SetUpgradeType.1", &vd::Soldier::upgradedHealth, 450}};
  Click("SetDefenceType.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat);
    const int riflemanBefore = rifleman.*c.effective;
    Click(c.stat);
    Click("Upgrade");
    EXPECT_EQ(archer.*c.effective, c.after);
    EXPECT_EQ(rifleman.*c.effective, riflemanBefore);
  }
  // Health was bought last and stands at level 1, so the second price is shown. Damage was bought
  // too, but levels are counted for each stat apart; counted together they would give the third
  // price, 600.
  EXPECT_EQ(screen.upgradeCost, 450);
}

TEST(UpgradeContentTest, BadContentNamesKeyAndProblem) {
  struct Case {
    std::string json, problem;
  };
  // The JSON is put together from pieces: `prices` opens the object and ends in a comma, `images`
  // adds a key and a comma, and `tail` closes it. A case swaps one piece, so the rest of the
  // document stays valid.
  const std::string tail =
      R"("unavailable": "u", "towerUnavailable": "t", "defenceTabs": ["a","b","c","d","e","f"],
         "upgradeTabs": ["h","d","r","s"],
         "layout": {"boxWidth": 1500, "boxHeight": 960, "tabWidth": 220, "tabHeight": 80,
                    "defenceTabsY": 180, "upgradeTabsY": 280, "pictureSize": 220, "infoY": 390}})";
  std::string images = R"("images": [)";
  // Produces "upgrade.0" to "upgrade.21", the 22 names the parser asks for, with a comma before
  // each but the first.
  for (int i = 0; i < 22; ++i) {
    images += i ? ",\"upgrade." : "\"upgrade.";
    images += std::to_string(i) + '"';
  }
  images += "],";
  const std::string prices =
      R"({"upgradeCosts": [10, 20, 30, 40], "DragonUpgradeCosts_1": 1, "DragonUpgradeCosts_2": 2, "DragonUpgradeCosts_3": 3,
          "DragonUpgradeCosts_4": 4, )";
  // An empty `problem` marks content that must be accepted; otherwise it is a piece of the
  // expected message. The substr calls keep `prices` from its first dragon key on, so a case can
  // give its own upgradeCosts or none. Both limits are tried: 0 and 1000000 pass, -1 and 1000001
  // do not.
  const Case cases[] = {
      {prices + images + tail, ""},
      {prices + R"("images": ["a", "b"],)" + tail, "images: expected 22 picture names"},
      {R"({"upgradeCosts": [10, 20, 30, 40], "DragonUpgradeCosts_1": -5, "DragonUpgradeCosts_2": 2,
          "DragonUpgradeCosts_3": 3, "DragonUpgradeCosts_4": 4, )" +
           images + tail,
       "DragonUpgradeCosts_1"},
      // Every other stat's four prices: exactly four, each from 0 to a million.
      {R"({"upgradeCosts": [10, 20, 30], )" + prices.substr(prices.find("\"Dragon")) + images +
           tail,
       "content/upgrades.json: upgradeCosts: expected a list of 4 whole numbers from 0 to 1000000, "
       "got a list of 3"},
      {R"({"upgradeCosts": [10, 20, 30, 1000001], )" + prices.substr(prices.find("\"Dragon")) +
           images + tail,
       "got the number 1000001 at [3]"},
      {R"({"upgradeCosts": [-1, 20, 30, 40], )" + prices.substr(prices.find("\"Dragon")) + images +
           tail,
       "got the number -1 at [0]"},
      {R"({"upgradeCosts": [0, 20, 30, 1000000], )" + prices.substr(prices.find("\"Dragon")) +
           images + tail,
       ""},
      {"{" + prices.substr(prices.find("\"Dragon")) + images + tail, "upgradeCosts: missing"},
      {prices + images + R"("extra": 1, )" + tail, "extra"},
      {prices + images +
           R"("unavailable": "u", "towerUnavailable": "t", "defenceTabs": ["a"], "upgradeTabs": [],
              "layout": {}})",
       "defenceTabs: expected 6 captions"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so values read by an earlier one cannot make the checks below
    // pass.
    vd::UpgradeContent out;
    const std::string error = vd::ParseUpgradeContent(c.json, "content/upgrades.json", out);
    if (c.problem.empty()) {
      EXPECT_EQ(error, "");
      // These two values are the same in every accepted case, so a new one has to keep 4 as the
      // last dragon price and 20 as the second common price.
      EXPECT_EQ(out.dragonUpgradeCosts[3], 4);
      EXPECT_EQ(out.upgradeCosts[1], 20);
    } else {
      // The message must name both the file and the problem, but may say more, so only parts of it
      // are looked for.
      EXPECT_NE(error.find("content/upgrades.json"), std::string::npos) << error;
      EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
  }
}

}  // namespace
