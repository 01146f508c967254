#include "app/Game.h"

#include <stdexcept>

#include "battle/GameStats.h"
#include "scenes/Scenes.h"

namespace vd {

std::unique_ptr<Game> Game::Start(const GameOptions& options, std::string& error, int& exitCode) {
  std::unique_ptr<Game> game(new Game());
  auto settings = LoadSettings(options.settingsFile, options.overrides);
  if (!settings.settings) {
    error = settings.error;
    exitCode = kBadSetup;
    return nullptr;
  }
  game->settings_ = *settings.settings;
  auto content = LoadContent(options.contentDir);
  if (!content.content) {
    error = content.error;
    exitCode = kBadSetup;
    return nullptr;
  }
  game->content_ = std::move(*content.content);

  // The lock comes before the store is opened, so a second copy writes nothing at all.
  game->dataFolder_ = rt::ResolveDataFolder(options.dataDir);
  game->lock_ = rt::DataFolderLock::Acquire(game->dataFolder_, error);
  if (!game->lock_) {
    exitCode = kDataFolderBusy;
    return nullptr;
  }
  try {
    game->prefs_ = std::make_unique<rt::PrefStore>(game->dataFolder_ / "prefs.sqlite3");
  } catch (const std::runtime_error& e) {
    error = e.what();
    exitCode = kBadSetup;
    return nullptr;
  }
  rt::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  game->engine_ = std::make_unique<rt::Engine>(*game->prefs_, engineOptions);
  RegisterScenes(*game->engine_, game->content_);
  return game;
}

Game::~Game() {
  engine_.reset();
  if (prefs_) prefs_->Flush();  // a clean exit keeps everything
}

void Game::StartLevel(int level) {
  GameStats::currentLevel = level;
  GameStats::LoadStats();
  engine_->LoadScene("PlayScene");
}

}  // namespace vd
