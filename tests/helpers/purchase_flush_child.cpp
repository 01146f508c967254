// Started by the saved-purchases test, which kills it at random moments. It plays one battle of
// level 20 on the given data folder (seeded by the test) and, without letting any game time
// pass, buys through the game's own behaviours: each of three rounds a worker speed level, a
// worker gold level, an upgrade-screen level, the dragon in the first, and a victory of the next
// level.
// After every purchase it prints "bought N" (N purchases so far) and after every victory
// "won L": a printed line is a purchase or a win that finished. "done" ends the run.
#include <cstdio>
#include <string>

#include "app/Game.h"
#include "battle/Dragon.h"
#include "battle/GameStats.h"
#include "battle/Worker.h"
#include "platform/Log.h"
#include "screens/UIManager.h"
#include "upgrades/UpgradeController.h"

namespace {

using vd::DefenceType;
using vd::UpgradeType;

struct Pair {
  DefenceType defence;
  UpgradeType stat;
};

// What the upgrade screen sells in each round: the dragon (two stored values), the tower and a
// soldier kind.
constexpr Pair kPairs[] = {
    {DefenceType::Dragon, UpgradeType::Damage},
    {DefenceType::Tower, UpgradeType::Range},
    {DefenceType::Archer, UpgradeType::Speed},
};

int purchases = 0;

void Bought() {
  std::printf("bought %d\n", ++purchases);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: purchase_flush_child <data folder>\n");
    return 2;
  }
  rt::Log::SetMinimumLevel(rt::LogLevel::Error);  // the game's chatter would hide the lines
  vd::GameOptions options;
  options.dataDir = argv[1];
  std::string error;
  int code = 0;
  auto game = vd::Game::Start(options, error, code);
  if (!game) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return code;
  }
  rt::Engine& engine = game->engine();
  game->StartLevel(20);
  for (int i = 0; i < 3; ++i)  // the scene is built and started; no wave has come yet
    engine.Step(1.0 / 60);
  auto* workers = engine.FindObjectOfType<vd::WrkerUpgrde>(true);
  auto* screen = engine.FindObjectOfType<vd::UpgradeController>(true);
  auto* unlock = engine.FindObjectOfType<vd::Dragoo_Unlock>(true);
  vd::UIManager* ui = vd::UIManager::defaultManager().get();
  if (!workers || !screen || !unlock || !ui || !engine.FindObjectOfType<vd::Dragon>()) {
    std::fprintf(stderr, "the battle scene lacks a part the purchases need\n");
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  rt::PrefStore& prefs = game->prefs();
  for (int round = 0; round < static_cast<int>(std::size(kPairs)); ++round) {
    if (prefs.GetInt("s") < workers->lvls) {
      workers->UpgrdWalkSpeed();
      Bought();
    }
    if (prefs.GetInt("g") < workers->lvls) {
      workers->UpgrdDigCoins();
      Bought();
    }
    const Pair& pair = kPairs[round];
    screen->SetDefenceType(static_cast<int>(pair.defence));
    screen->SetUpgradeType(static_cast<int>(pair.stat));
    screen->Upgrade();
    Bought();
    if (round == 0) {
      unlock->UnlockDragon();
      Bought();
    }
    vd::GameStats::Get().currentLevel = round + 1;
    ui->ShowUI(vd::UIType::Victory, true);
    std::printf("won %d\n", round + 1);
    std::fflush(stdout);
    ui->ShowUI(vd::UIType::Play, true);
  }
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
