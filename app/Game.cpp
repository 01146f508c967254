#include "app/Game.h"

#include <stdexcept>

#include "ads/AdsManager.h"
#include "app/StoredValues.h"
#include "battle/GameStats.h"
#include "platform/Log.h"
#include "promo/Builders.h"
#include "promo/PromoSupport.h"
#include "scenes/Scenes.h"
#include "screens/BackKey.h"
#include "screens/PlayerOptions.h"

namespace vd {

std::unique_ptr<Game> Game::Start(const GameOptions& options, std::string& error, int& exitCode) {
  std::unique_ptr<Game> game(new Game());
  // What a run without ads or house ads turns off goes first, so that --set can still change it.
  std::vector<std::string> overrides;
  if (options.ads)
    overrides = {"adNetwork=test"};
  else if (!options.adNetworkFromSettings)
    overrides = {"adNetwork=test", "adForcedOutcome=nofill", "adLatencySeconds=0"};
  if (!options.houseAds) overrides.emplace_back("houseAds=false");
  overrides.insert(overrides.end(), options.overrides.begin(), options.overrides.end());
  auto settings = LoadSettings(options.settingsFile, overrides);
  if (!settings.settings) {
    error = settings.error;
    exitCode = kBadSetup;
    return nullptr;
  }
  game->settings_ = *settings.settings;
  if (options.content) {
    game->content_ = options.content;
  } else {
    SharedContentResult content = LoadSharedContent(options.contentDir);
    if (!content.content) {
      error = content.error;
      exitCode = kBadSetup;
      return nullptr;
    }
    game->content_ = std::move(content.content);
  }

  // The lock comes before the store is opened, so a second copy writes nothing at all.
  game->dataFolder_ = rt::ResolveDataFolder(options.dataDir);
  bool busy = false;
  game->lock_ = rt::DataFolderLock::Acquire(game->dataFolder_, error, &busy);
  if (!game->lock_) {
    // Only another copy is "busy"; a folder that cannot be made or written is a bad setup.
    exitCode = busy ? kDataFolderBusy : kBadSetup;
    return nullptr;
  }
  rt::Log::SetVerbose(options.verbose);
  if (!rt::Log::SetFile(game->dataFolder_ / kLogFileName))
    rt::Log::Warning("cannot write the log file " + (game->dataFolder_ / kLogFileName).string());
  try {
    game->prefs_ = std::make_unique<rt::PrefStore>(game->dataFolder_ / "prefs.sqlite3");
  } catch (const std::runtime_error& e) {
    error = e.what();
    exitCode = kBadSetup;
    return nullptr;
  }
  SetAsideUnusableValues(*game->prefs_, *game->content_);
  rt::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engineOptions.screenWidth = options.screenWidth;
  engineOptions.screenHeight = options.screenHeight;
  game->engine_ = std::make_unique<rt::Engine>(*game->prefs_, engineOptions);
  // What a battle starts with: read by the level buttons and the battle's HUD through the economy.
  for (const LevelDef& level : game->content_->levels)
    game->engine_->RunState<GameStats>().startingCoins.push_back(level.startingCoins);
  rt::Engine& engine = *game->engine_;
  game->web_ = std::make_unique<rt::Web>();
  game->web_->Attach(engine);
  std::vector<std::string> installedApps = rt::SplitList(game->settings_.installedApps);
  if (options.makeSystem)
    game->system_ = options.makeSystem(game->dataFolder_, std::move(installedApps));
  else
    game->system_ =
        std::make_unique<rt::DesktopSystem>(game->dataFolder_, std::move(installedApps));
  engine.SetSystem(game->system_.get());
  game->analytics_ = std::make_unique<rt::FileAnalytics>(game->dataFolder_ / "analytics.jsonl");
  engine.SetAnalytics(game->analytics_.get());
  Tandril::UsePromoSettings(game->settings_);
  Tandril::RegisterPromoTemplates(engine.resources());
  const rt::AdNetworkOptions network = AdNetworkOptionsFrom(game->settings_);
  game->adSdk_ = std::make_unique<rt::AdSdk>(engine, network);
  game->videoAdSdk_ = std::make_unique<rt::VideoAdSdk>(engine, network);
  RegisterScenes(engine, *game->content_, game->settings_);
  // Made first and kept, so that Escape is read before anything in a scene reacts to it: an
  // ad that closes on Escape then still covers what lies beneath for this press.
  auto& back = engine.CreateObject("BackKey");
  back.AddComponent<BackKey>();
  engine.DontDestroyOnLoad(back);
  BuildToast(engine, game->content_->menus.toast);
  auto& playerOptions = engine.CreateObject("PlayerOptions");
  playerOptions.AddComponent<PlayerOptions>();
  engine.DontDestroyOnLoad(playerOptions);
  return game;
}

Game::~Game() {
  // The engine goes first: its objects may still hold transfers of the web service.
  engine_.reset();
  videoAdSdk_.reset();
  adSdk_.reset();
  web_.reset();
  if (prefs_) prefs_->Flush();  // a clean exit keeps everything
  if (lock_) rt::Log::SetFile({});
}

void Game::StartLevel(int level) {
  if (!AdsManager::Instance()) {
    // What the start scene would have made: the run's ad manager and the ads' start-up.
    auto& ads = engine_->CreateObject("AdsManager");
    ads.AddComponent<AdsManager>().rewards = content_->rewards;
    ads.AddComponent<adInitialize>();
  }
  GameStats::Get().currentLevel = level;
  GameStats::LoadStats();
  engine_->LoadScene("PlayScene");
}

}  // namespace vd
