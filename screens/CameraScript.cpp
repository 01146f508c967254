#include "screens/CameraScript.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// Where the ray through a point of the screen's right edge (`up` 1 at its top, 0 its middle, -1
// its bottom) meets the ground (y 0), for a screen of that shape; false when it runs above the
// horizon.
bool RightEdgeGroundZ(const rt::Camera& camera, float fieldOfView, float aspect, float up,
                      float& z) {
  const float tanHalf = std::tan(fieldOfView * rt::kDeg2Rad * 0.5f);
  const rt::SceneObject& o = camera.gameObject();
  const rt::Vec3 d = o.rotation() * rt::Vec3{tanHalf * aspect, up * tanHalf, 1};
  if (d.y >= -1e-4f) return false;
  z = o.position().z + d.z * (-o.position().y / d.y);
  return true;
}

}  // namespace

void CameraScript::Start() {
  camera = gameObject().GetComponent<rt::Camera>();
  targetPosition = gameObject().position();
  if (camera) startFieldOfView_ = camera->fieldOfView;
  FollowScreenShape();
}

float CameraScript::FramingShift() const {
  const rt::Camera* c = camera.get();
  const float w = static_cast<float>(engine().screenWidth());
  const float h = static_cast<float>(engine().screenHeight());
  if (!c || framedForAspect <= 0 || w <= 0 || h <= 0) return 0;
  // At the start's zoom, so that zooming later does not move the camera along. The least move
  // that keeps the ground the framed shape shows at its right edge, on the middle row and the
  // bottom one: a wider screen moves back only as far as its bottom row allows (the tower stands
  // low on the screen), a narrower one on as far as its middle row needs (the fence).
  bool any = false;
  float shift = 0;
  for (const float up : {0.0f, -1.0f}) {
    float framed = 0, here = 0;
    if (!RightEdgeGroundZ(*c, startFieldOfView_, framedForAspect, up, framed) ||
        !RightEdgeGroundZ(*c, startFieldOfView_, w / h, up, here))
      continue;
    shift = any ? std::max(shift, framed - here) : framed - here;
    any = true;
  }
  return shift;
}

void CameraScript::FollowScreenShape() {
  const float delta = FramingShift() - shift_;
  if (delta == 0) return;
  shift_ += delta;
  rt::Vec3 p = gameObject().position();
  p.z += delta;
  gameObject().SetPosition(p);
  targetPosition.z += delta;
}

void CameraScript::Update() {
  FollowScreenShape();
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
