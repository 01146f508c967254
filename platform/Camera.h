#pragma once
// The camera the world is seen through: rays from the screen into the world and back.
#include "platform/Object.h"
#include "platform/Physics.h"

namespace rt {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // A ray from the camera through a point of the screen (pixels, origin top left).
  Ray ScreenPointToRay(Vec2 screenPoint) const;
  // Where a world point falls on the screen; z is the distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace rt
