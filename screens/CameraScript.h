#pragma once
// The battle camera's glide towards a target the player drags along the field, and the HUD
// panel that turns drags into target moves and zoom.
#include "platform/Engine.h"

namespace vd {

class CameraScript : public rt::Behaviour {
 public:
  rt::Ref<rt::Camera> camera;
  rt::Vec3 targetPosition{};
  // The screen shape (width / height) the start is framed for, 0 for none. On a narrower screen
  // the camera stands further along the lane (world z), on a wider one further back, so that
  // the ground the framed shape shows at the screen's right edge, on its middle and bottom rows,
  // stays in view: what stands at the lane's end is in view on every screen. Followed when the
  // screen changes shape.
  float framedForAspect = 0;

  static constexpr float kFollowRate = 5;

  void Start() override;
  void Update() override;
  // How far along z the camera stands from its framed place on the current screen.
  float FramingShift() const;

 private:
  void FollowScreenShape();
  float shift_ = 0;  // the shift applied so far
  float startFieldOfView_ = 60;
};

class PanelDragBehavior : public rt::Behaviour {
 public:
  float sensitivity = 1;
  rt::Ref<CameraScript> cameraScript;

  // The target's z range and the zoom's field of view range, in world units and degrees; the
  // battle scene sets its own from the field's content.
  float minZ = 160;
  float maxZ = 215;
  float minFieldOfView = 40;
  float maxFieldOfView = 60;

  void Start() override;
  void OnDrag(rt::PointerEvent& eventData) override;
  // The mouse wheel's and the two-finger pinch's zoom, by `degrees` of field of view, within
  // the same range as the drag's; like the drag it waits while the game clock stands still.
  void Zoom(float degrees);
};

}  // namespace vd
