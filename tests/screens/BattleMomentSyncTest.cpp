// The battle's moments the store syncs at: its end (victory or defeat) and the game's pause
// reach the disk at once, other panels wait for the store's clock.
#include <gtest/gtest.h>

#include "config/Content.h"
#include "config/ScreensContent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "scenes/BattlePanels.h"
#include "support/GameReset.h"
#include "support/TempDir.h"

namespace {

using vd::UIType;

TEST(BattleMomentSync, TheBattlesEndAndThePauseSyncAtOnceOtherPanelsWait) {
  auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::ScreensContent screens = *loaded.content;
  const struct {
    UIType panel;
    bool syncs;
  } cases[] = {
      {UIType::Victory, true},  {UIType::Defeat, true}, {UIType::Pause, true},
      {UIType::Upgrade, false}, {UIType::Shop, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.panel));
    vdtest::ResetGameStatics();
    vdtest::TempDir dir;
    // The store's clock stands still: after its first sync only a moment can sync.
    rt::PrefStore store(dir.path() / "prefs.sqlite3",
                        [] { return rt::PrefStore::Clock::time_point{}; });
    rt::Engine engine(store);
    vd::BattlePanels panels;
    engine.AddScene("PlayScene",
                    [&](rt::Engine& e) { panels = vd::BuildBattlePanels(e, screens); });
    rt::LogRecorder log;  // the victory panel's diagnostic line
    store.SetInt("tutorial", 4);
    store.Flush();
    engine.LoadScene("PlayScene");
    engine.Step(1.0 / 60);
    store.SetInt("coins", 12);
    store.Flush();
    ASSERT_TRUE(store.unsynced());
    const long before = store.syncs();
    panels.manager->ShowUI(c.panel, true);
    EXPECT_EQ(store.syncs() - before, c.syncs ? 1 : 0);
    vdtest::ResetGameStatics();
  }
}

}  // namespace
