#include "screens/FastForward.h"

namespace vd {

void FastForward::Update() {
  const float scale = engine().timeScale();
  if (scale <= 0) return;  // a battle screen has stopped the clock
  const float dt = engine().time().deltaTime;
  if (held)
    engine().SetTimeScale(rt::Lerp(scale, kFastScale, dt / kSpeedUpSeconds));
  else if (restScale > kNormalScale && scale < restScale)
    engine().SetTimeScale(restScale);  // a pace the player chose holds at once
  else
    engine().SetTimeScale(rt::Lerp(scale, restScale, dt));
}

}  // namespace vd
