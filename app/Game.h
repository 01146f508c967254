#pragma once
// One run of the game: settings, content, the data folder (locked for this run), the
// preference store and the engine with every scene registered. Both the window and the
// headless runner start the game through this.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Content.h"
#include "config/Settings.h"
#include "platform/AdSdk.h"
#include "platform/Analytics.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/PrefStore.h"
#include "platform/System.h"
#include "platform/VideoAdSdk.h"
#include "platform/Web.h"

namespace vd {

// The run's log in the data folder: every line, the terminal showing only warnings and errors.
inline constexpr const char* kLogFileName = "varandel.log";

struct GameOptions {
  uint64_t seed = 1;
  std::optional<std::filesystem::path> dataDir;
  std::filesystem::path settingsFile = DefaultSettingsFile();
  std::vector<std::string> overrides;  // "key=value"
  std::filesystem::path contentDir = DefaultContentDir();
  // The content of contentDir as already read and checked (the command line reads it to check
  // the level asked for); none: the start reads it.
  std::shared_ptr<const Content> content;
  // Start the house ads (the promotion feed and the prepared full-screen ad). Off in headless
  // runs unless asked for: their results arrive when the network says, not on a fixed frame.
  bool houseAds = false;
  // Put the ad stand-ins on the test network and let it fill (--ads).
  bool ads = false;
  // Without `ads`: a player's game (the window's, the page's) takes the network the settings'
  // adNetwork names, none as shipped. Otherwise (a headless run) the stand-ins sit on the test
  // network with no fill at once, so no ad covers a scripted battle and the start-up moves on
  // without waiting; `--set adNetwork=none` still takes it away.
  bool adNetworkFromSettings = false;
  // The screen the game lays itself out for (and the size of headless pictures).
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Debug lines on the terminal too; they always go to the log file in the data folder.
  bool verbose = false;
  // The device's services where they are not the Linux desktop's (the web page's); none: the
  // desktop's, with the device id in the data folder.
  std::function<std::unique_ptr<rt::System>(const std::filesystem::path& dataFolder,
                                            std::vector<std::string> installedApps)>
      makeSystem;
};

class Game {
 public:
  // Exit codes of a start that fails.
  static constexpr int kDataFolderBusy = 1;
  static constexpr int kBadSetup = 2;

  // nullptr with `error` and `exitCode` set when the game cannot start.
  static std::unique_ptr<Game> Start(const GameOptions& options, std::string& error, int& exitCode);
  ~Game();

  rt::Engine& engine() { return *engine_; }
  rt::PrefStore& prefs() { return *prefs_; }
  const Settings& settings() const { return settings_; }
  const Content& content() const { return *content_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  rt::System& system() { return *system_; }

  // Opens the scene with build index 0, where a run of the whole game begins.
  void OpenFirstScene() { engine_->LoadScene(0); }

  // Starts a battle of `level` as a level button would: the level, its stats, the battle scene.
  // A run that starts here skips the start scene, so the ads' start-up runs here instead.
  void StartLevel(int level);

  rt::AdSdk& adSdk() { return *adSdk_; }
  rt::VideoAdSdk& videoAdSdk() { return *videoAdSdk_; }

 private:
  Game() = default;
  Settings settings_;
  std::shared_ptr<const Content> content_;
  std::filesystem::path dataFolder_;
  std::optional<rt::DataFolderLock> lock_;
  std::unique_ptr<rt::PrefStore> prefs_;
  std::unique_ptr<rt::Web> web_;
  std::unique_ptr<rt::System> system_;
  std::unique_ptr<rt::FileAnalytics> analytics_;  // "analytics.jsonl" in the data folder
  std::unique_ptr<rt::Engine> engine_;
  std::unique_ptr<rt::AdSdk> adSdk_;
  std::unique_ptr<rt::VideoAdSdk> videoAdSdk_;
};

}  // namespace vd
