#include "platform/Math.h"

namespace rt {

namespace {

// Four floats worked on at once. Each lane of a sum, product, quotient or square root is the
// same IEEE operation as on one float, rounded the same: a result made this way is the scalar
// result bit for bit, with one division instruction for four quotients instead of four.
typedef float Lanes __attribute__((vector_size(16)));

// Vec3::Normalized, its three quotients at once.
[[gnu::always_inline]] inline Vec3 Unit(Vec3 v) {
  const float m = v.Magnitude();
  if (!(m > 1e-5f)) return Vec3::Zero();
  const Lanes q = Lanes{v.x, v.y, v.z, 1.0f} / Lanes{m, m, m, m};
  return {q[0], q[1], q[2]};
}
// Quat::Normalized, its four quotients at once.
[[gnu::always_inline]] inline Quat Unit(Quat a) {
  const float m = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
  if (!(m > 0)) return Quat::Identity();
  const Lanes q = Lanes{a.x, a.y, a.z, a.w} / Lanes{m, m, m, m};
  return {q[0], q[1], q[2], q[3]};
}

// The bodies of LookRotation and Slerp, made inline where Turning needs both: the calls
// and the packing of their arguments cost a turning unit about as much as its sums.
[[gnu::always_inline]] inline Quat Look(Vec3 forward, Vec3 up) {
  Vec3 f = Unit(forward);
  if (f.SqrMagnitude() == 0.0f) return Quat::Identity();
  Vec3 r = Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) r = Cross(Vec3::Forward(), f);  // looking straight up or down
  r = Unit(r);
  const Vec3 u = Cross(f, r);
  // Columns r, u, f form the rotation matrix; convert it to a quaternion. Three of its parts
  // are divided by s, the fourth is a quarter of s (divided by one, which changes no bit).
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Lanes parts, by;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    parts = Lanes{m21 - m12, m02 - m20, m10 - m01, 0.25f * s};
    by = Lanes{s, s, s, 1.0f};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    parts = Lanes{0.25f * s, m01 + m10, m02 + m20, m21 - m12};
    by = Lanes{1.0f, s, s, s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    parts = Lanes{m01 + m10, 0.25f * s, m12 + m21, m02 - m20};
    by = Lanes{s, 1.0f, s, s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    parts = Lanes{m02 + m20, m12 + m21, 0.25f * s, m10 - m01};
    by = Lanes{s, s, 1.0f, s};
  }
  const Lanes q = parts / by;
  return Unit(Quat{q[0], q[1], q[2], q[3]});
}

}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  return Look(forward, up);
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz.
  const Vec3 f = *this * Vec3::Forward();
  const Vec3 u = *this * Vec3::Up();
  const float xRad = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
  float yRad = std::atan2(f.x, f.z);
  float zRad = 0;
  if (std::abs(f.y) < 0.9999f) {
    const Quat noRoll = Euler(xRad * kRad2Deg, yRad * kRad2Deg, 0);
    const Vec3 right0 = noRoll * Vec3::Right();
    const Vec3 up0 = noRoll * Vec3::Up();
    zRad = std::atan2(Dot(u, -right0), Dot(u, up0));
  } else {
    // Gimbal lock: fold the roll into the yaw.
    const Vec3 r = *this * Vec3::Right();
    yRad = std::atan2(-r.z, r.x);
  }
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
  };
  return {wrap(xRad * kRad2Deg), wrap(yRad * kRad2Deg), wrap(zRad * kRad2Deg)};
}

namespace {

[[gnu::always_inline]] inline Quat Spherical(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float cosTheta = Dot(a, b);
  if (cosTheta < 0) {  // take the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) {
    return Unit(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t});
  }
  const float theta = std::acos(cosTheta);
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace

Quat Slerp(Quat a, Quat b, float t) {
  return Spherical(a, b, t);
}

Quat SlerpToward(Quat current, Vec3 direction, float t) {
  return Spherical(current, Look(direction, Vec3::Up()), t);
}

Quat Turning::Remembered(Quat current, Vec3 direction, float t, const Quat* turn) {
  // The rotation a turning unit had changes most often, so it is looked at first.
  if (known_ && SameBits(current, current_) && SameBits(direction, direction_) && SameBits(t, t_) &&
      turned_ == (turn != nullptr) && (!turn || SameBits(*turn, turn_)))
    return result_;
  const Quat look = Look(direction, Vec3::Up());
  result_ = Spherical(current, turn ? *turn * look : look, t);
  current_ = current;
  direction_ = direction;
  t_ = t;
  turned_ = turn != nullptr;
  if (turn) turn_ = *turn;
  known_ = true;
  return result_;
}

float Angle(Quat a, Quat b) {
  const float d = std::min(std::abs(Dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace rt
