#pragma once
// Whether the application has lost the input focus, for the whole run: the start-up ad shows
// only while it has not.
#include "platform/Object.h"

namespace vd {

class BackgroundChecker : public rt::Behaviour {
 public:
  // Kept for the whole run.
  static bool& RunningInBackground();

  void Start() override;
  // `pauseStatus` is true when the focus is gained.
  void OnApplicationFocus(bool pauseStatus) override;
};

}  // namespace vd
