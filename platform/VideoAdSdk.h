#pragma once
// Our in-process stand-in of the video-ad SDK: once initialised with a game id, its placements
// (the default one and named ones) load by themselves on the shared simulated ad network and
// load again after every show; a show with a result handler hears exactly one result.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AdSdk.h"

namespace rt {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// "Failed", "Skipped", "Finished".
const char* ShowResultName(ShowResult result);

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class VideoAdSdk {
 public:
  // The placement a show without a name plays.
  static constexpr const char* kDefaultPlacement = "video";

  VideoAdSdk(Engine& engine, AdNetworkOptions options);
  ~VideoAdSdk();
  VideoAdSdk(const VideoAdSdk&) = delete;
  VideoAdSdk& operator=(const VideoAdSdk&) = delete;

  // The SDK of this process, none before one is made.
  static VideoAdSdk* Current();

  // The first call starts the placements loading; later calls change nothing.
  void Initialize(std::string gameId, bool testMode);
  bool isInitialized() const { return !gameId_.empty(); }
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }

  bool IsReady() const { return IsReady(kDefaultPlacement); }
  bool IsReady(std::string_view placement) const;
  void Show() { Show(kDefaultPlacement, {}); }
  void Show(ShowOptions options) { Show(kDefaultPlacement, std::move(options)); }
  // A placement that is not ready, or a show while another is on the screen, gets Failed.
  void Show(std::string_view placement, ShowOptions options);

  AdNetwork& network() { return network_; }

 private:
  struct Placement {
    bool loading = false;
    bool ready = false;
  };
  void LoadPlacement(const std::string& name, double delay = -1);

  AdNetwork network_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  std::map<std::string, Placement, std::less<>> placements_;
  std::string gameId_;
  bool testMode_ = false;
};

}  // namespace rt
