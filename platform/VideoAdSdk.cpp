/*
 * Plays video ads by placement on an AdNetwork, keeping a loading and a ready flag for each
 * placement name. Initialize starts the loads, a failed load asks for another, Show uses up a
 * ready placement, and closing the video starts the next load before the result is reported.
 * Callbacks handed to the network hold a weak pointer to alive_ and do nothing once the SDK is
 * gone.
 */
#include "platform/VideoAdSdk.h"

#include <utility>

#include "platform/Log.h"

namespace rt {

namespace {
VideoAdSdk* gCurrent = nullptr;
}  // namespace

const char* ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "Failed";
    case ShowResult::Skipped:
      return "Skipped";
    case ShowResult::Finished:
      return "Finished";
  }
  return "";
}

VideoAdSdk::VideoAdSdk(Engine& engine, AdNetworkOptions options)
    : network_(engine, std::move(options)) {
  gCurrent = this;
}

VideoAdSdk::~VideoAdSdk() {
  // An instance made later may have taken over the pointer, which must then outlast this one.
  if (gCurrent == this) gCurrent = nullptr;
}

VideoAdSdk* VideoAdSdk::Current() {
  return gCurrent;
}

void VideoAdSdk::Initialize(std::string gameId, bool testMode) {
  if (isInitialized() || gameId.empty()) return;
  gameId_ = std::move(gameId);
  testMode_ = testMode;
  LoadPlacement(kDefaultPlacement);
  for (const std::string& name : network_.options().placements)
    LoadPlacement(name);
}

void VideoAdSdk::LoadPlacement(const std::string& name, double delay) {
  Placement& p = placements_[name];
  if (p.loading || p.ready) return;
  p.loading = true;
  network_.Load(
      name,
      [this, weak = std::weak_ptr<char>(alive_), name](const std::string& error) {
        // Tested before this is touched. alive_ is declared after network_ and so destroyed before
        // it, which means a callback run during the network's own teardown stops here too.
        if (weak.expired()) return;
        Placement& placement = placements_[name];
        // Cleared before the retry below, which would otherwise return at the loading check.
        placement.loading = false;
        placement.ready = error.empty();
        // A real network keeps trying; a forced failure answers the same every time.
        if (!placement.ready) LoadPlacement(name, network_.options().retrySeconds);
      },
      delay);
}

bool VideoAdSdk::IsReady(std::string_view placement) const {
  const auto it = placements_.find(placement);
  return it != placements_.end() && it->second.ready;
}

void VideoAdSdk::Show(std::string_view placement, ShowOptions options) {
  auto result = [weak = std::weak_ptr<char>(alive_),
                 callback = std::move(options.resultCallback)](ShowResult r) {
    if (!weak.expired() && callback) callback(r);
  };
  const std::string name(placement);
  if (!IsReady(name)) {
    Log::Debug("video placement " + name + " is not ready");
    network_.Post([result] { result(ShowResult::Failed); });
    return;
  }
  AdShow show;
  show.kind = AdShow::Kind::Video;
  show.closed = [this, weak = std::weak_ptr<char>(alive_), name, result](bool watched) {
    if (weak.expired()) return;
    LoadPlacement(name);  // the next video of this placement
    result(watched ? ShowResult::Finished : ShowResult::Skipped);
  };
  if (!network_.Show(std::move(show))) {
    network_.Post([result] { result(ShowResult::Failed); });
    return;
  }
  // Cleared only once the network has accepted the show, so a refused video stays ready. Left set,
  // it would make the load on closing return early.
  placements_[name].ready = false;
}

}  // namespace rt
