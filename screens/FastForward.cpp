#include "screens/FastForward.h"

#include "menus/SceneLoader.h"

namespace vd {

void FastForward::Update() {
  const float scale = engine().timeScale();
  if (scale <= 0) return;  // a battle screen has stopped the clock
  const float dt = engine().time().deltaTime;
  if (held) {
    engine().SetTimeScale(rt::Lerp(scale, kFastScale, dt / kSpeedUpSeconds));
  } else if (restScale > kNormalScale && scale < restScale) {
    // A pace the player chose holds at once, but it is this battle's: once the battle is being
    // left (the loader has put the clock back to normal), lifting it again would start the next
    // scene at this battle's pace.
    if (!engine().FindObjectOfType<SceneLoader>()) engine().SetTimeScale(restScale);
  } else {
    engine().SetTimeScale(rt::Lerp(scale, restScale, dt));
  }
}

}  // namespace vd
