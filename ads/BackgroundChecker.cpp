/*
 * Records each focus change in run-wide state, which AdsManager::HandleOnAdloaded reads to decide
 * whether a loaded start-up ad shows now or waits.
 */
#include "ads/BackgroundChecker.h"

#include "platform/Engine.h"

namespace vd {

namespace {
struct Focus {
  bool runningInBackground = false;
};
}  // namespace

bool& BackgroundChecker::RunningInBackground() {
  return rt::Engine::Current()->RunState<Focus>().runningInBackground;
}

void BackgroundChecker::Start() {
  engine().DontDestroyOnLoad(gameObject());
}

void BackgroundChecker::OnApplicationFocus(bool pauseStatus) {
  RunningInBackground() = !pauseStatus;
}

}  // namespace vd
