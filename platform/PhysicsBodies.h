#pragma once
// What the physics step's parts share (platform/Physics.cpp gathers the bodies and reports the
// contacts, platform/BroadPhase.cpp finds the pairs): the bodies' flags and the exact test,
// inline in both, since the pair loops run it for every candidate.
#include "platform/Physics.h"

namespace rt {

inline constexpr uint8_t kSphereBody = 1, kTriggerBody = 2, kListensBody = 4;

// Inline as far as two spheres, the most common pair; a pair with a box goes on out of line.
inline bool Physics::Exact(const Solid& a, const Solid& b) const {
  // A pair nobody listens to is never a contact worth keeping.
  const uint8_t either = a.flags | b.flags;
  if (a.object == b.object || !(either & kTriggerBody) || !(either & kListensBody)) return false;
  if (a.flags & b.flags & kSphereBody) {
    const float r = a.half.x + b.half.x;
    return (a.center - b.center).SqrMagnitude() <= r * r;
  }
  return ExactTurned(a, b);
}

}  // namespace rt
