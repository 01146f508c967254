#include "screens/CameraScript.h"

#include <algorithm>
#include <cmath>

namespace vd {

void CameraScript::Start() {
  camera = gameObject().GetComponent<rt::Camera>();
  targetPosition = gameObject().position();
}

void CameraScript::Update() {
  const float t = std::min(engine().time().deltaTime * kFollowRate, 1.0f);
  gameObject().SetPosition(rt::Lerp(gameObject().position(), targetPosition, t));
}

void PanelDragBehavior::Start() {
  cameraScript = engine().FindObjectOfType<CameraScript>();
}

// Every drag the event system delivers is a pointer's, so there is nothing to ignore here.
void PanelDragBehavior::OnDrag(rt::PointerEvent& eventData) {
  if (!cameraScript) return;
  const float dx = eventData.delta.x;
  const float dy = eventData.delta.y;
  const float dt = engine().time().deltaTime;
  if (std::abs(dx) > std::abs(dy)) {
    rt::Vec3& target = cameraScript->targetPosition;
    target.z = std::clamp(target.z - dx * dt * sensitivity, minZ, maxZ);
    return;
  }
  if (rt::Camera* camera = cameraScript->camera.get()) {
    camera->fieldOfView =
        std::clamp(camera->fieldOfView + dy * dt * sensitivity, minFieldOfView, maxFieldOfView);
  }
}

void PanelDragBehavior::Zoom(float degrees) {
  if (!cameraScript || engine().timeScale() <= 0) return;
  if (rt::Camera* camera = cameraScript->camera.get())
    camera->fieldOfView = std::clamp(camera->fieldOfView + degrees, minFieldOfView, maxFieldOfView);
}

}  // namespace vd
