/*
 * Maps screen pixels to world rays and world points back to pixels; both methods share one
 * projection, so their scaling and y flip must change together.
 */
#include "platform/Camera.h"

#include <cmath>

#include "platform/Engine.h"

namespace rt {

Ray Camera::ScreenPointToRay(Vec2 p) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float nx = (2 * p.x / w - 1) * tanHalf * (w / h);
  // Pixel y grows downward, so row 0 gives +tanHalf and row h gives -tanHalf.
  const float ny = (1 - 2 * p.y / h) * tanHalf;
  const SceneObject& o = gameObject();
  return {o.position(), (o.rotation() * Vec3{nx, ny, 1}).Normalized()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const Vec3 local = gameObject().rotation().Inverse() * (world - gameObject().position());
  // Stops division by zero and mirrored points from behind; callers must test z, since off-screen
  // points also give negative pixels.
  if (local.z <= 1e-6f) return {-1, -1, local.z};
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float nx = local.x / local.z / (tanHalf * (w / h));
  const float ny = local.y / local.z / tanHalf;
  return {(nx + 1) * 0.5f * w, (1 - ny) * 0.5f * h, local.z};
}

}  // namespace rt
