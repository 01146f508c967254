// The battle's moments the store syncs at: its end (victory or defeat, as the battle tells it)
// and the game's pause reach the disk at once; other panels wait for the store's clock.
#include <gtest/gtest.h>

#include <functional>

#include "battle/BattleState.h"
#include "config/Content.h"
#include "config/ScreensContent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "scenes/BattlePanels.h"
#include "support/TempDir.h"

namespace {

using vd::UIType;

TEST(BattleMomentSync, TheBattlesEndAndThePauseSyncAtOnceOtherPanelsWait) {
  auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::ScreensContent screens = *loaded.content;
  using Happen = std::function<void(rt::Engine&, vd::BattlePanels&)>;
  const auto ended = [](bool won) -> Happen {
    return [won](rt::Engine& e, vd::BattlePanels&) {
      vd::BattleState::Of(e).events.battleEnded.Emit(won);
    };
  };
  const auto show = [](UIType panel) -> Happen {
    return [panel](rt::Engine&, vd::BattlePanels& p) { p.manager->ShowUI(panel, true); };
  };
  const struct {
    const char* name;
    Happen happen;
    bool syncs;
  } cases[] = {
      {"won", ended(true), true},
      {"lost", ended(false), true},
      {"paused", show(UIType::Pause), true},
      {"upgrades", show(UIType::Upgrade), false},
      {"shop", show(UIType::Shop), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
    c.happen(engine, panels);
    EXPECT_EQ(store.syncs() - before, c.syncs ? 1 : 0);
  }
}

}  // namespace
