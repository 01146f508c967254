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

namespace {

typedef int32_t Mask __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Lanes Sqrt(Lanes v) {
#if defined(__SSE__) && (defined(__x86_64__) || defined(__i386__))
  return __builtin_ia32_sqrtps(v);
#else
  return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
[[gnu::always_inline]] inline Lanes Pick(Mask m, Lanes yes, Lanes no) {
  return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(yes) & m) |
                                 (reinterpret_cast<Mask>(no) & ~m));
}

// Four turnings at once, lane k the SlerpToward of unit k when the unit takes the usual way:
// a direction neither tiny nor straight up or down, and a goal within the short blend. `usual`
// says which lanes did; the others are left to the one-at-a-time turning.
[[gnu::always_inline]] inline void Four(const Quat* current, const Vec3* direction, const float* t,
                                        Quat* out, Mask& usual) {
  const Lanes dx{direction[0].x, direction[1].x, direction[2].x, direction[3].x};
  const Lanes dy{direction[0].y, direction[1].y, direction[2].y, direction[3].y};
  const Lanes dz{direction[0].z, direction[1].z, direction[2].z, direction[3].z};
  const Lanes one{1.0f, 1.0f, 1.0f, 1.0f}, zero{0.0f, 0.0f, 0.0f, 0.0f};
  // Unit(direction)
  const Lanes m = Sqrt(dx * dx + dy * dy + dz * dz);
  Mask ok = m > 1e-5f;
  const Lanes fx = dx / m, fy = dy / m, fz = dz / m;
  ok &= (fx * fx + fy * fy + fz * fz) != zero;
  // r = Unit(Cross(up, f)), up = (0, 1, 0)
  const Lanes ux0 = zero, uy0 = one, uz0 = zero;
  Lanes rx = uy0 * fz - uz0 * fy, ry = uz0 * fx - ux0 * fz, rz = ux0 * fy - uy0 * fx;
  const Lanes rs = rx * rx + ry * ry + rz * rz;
  ok &= rs >= 1e-10f;
  const Lanes rm = Sqrt(rs);
  ok &= rm > 1e-5f;
  rx = rx / rm;
  ry = ry / rm;
  rz = rz / rm;
  // u = Cross(f, r)
  const Lanes ux = fy * rz - fz * ry, uy = fz * rx - fx * rz, uz = fx * ry - fy * rx;
  const Lanes m00 = rx, m01 = ux, m02 = fx;
  const Lanes m10 = ry, m11 = uy, m12 = fy;
  const Lanes m20 = rz, m21 = uz, m22 = fz;
  const Lanes trace = m00 + m11 + m22;
  const Mask b0 = trace > zero;
  const Mask b1 = ~b0 & (m00 > m11) & (m00 > m22);
  const Mask b2 = ~b0 & ~b1 & (m11 > m22);
  const Mask b3 = ~b0 & ~b1 & ~b2;
  const Lanes arg = Pick(
      b0, trace + 1.0f,
      Pick(b1, 1.0f + m00 - m11 - m22, Pick(b2, 1.0f + m11 - m00 - m22, 1.0f + m22 - m00 - m11)));
  const Lanes s = Sqrt(arg) * 2.0f;
  const Lanes quarter = 0.25f * s;
  const Lanes px = Pick(b0, m21 - m12, Pick(b1, quarter, Pick(b2, m01 + m10, m02 + m20)));
  const Lanes py = Pick(b0, m02 - m20, Pick(b1, m01 + m10, Pick(b2, quarter, m12 + m21)));
  const Lanes pz = Pick(b0, m10 - m01, Pick(b1, m02 + m20, Pick(b2, m12 + m21, quarter)));
  const Lanes pw = Pick(b0, quarter, Pick(b1, m21 - m12, Pick(b2, m02 - m20, m10 - m01)));
  const Lanes qx = px / Pick(b1, one, s), qy = py / Pick(b2, one, s);
  const Lanes qz = pz / Pick(b3, one, s), qw = pw / Pick(b0, one, s);
  // Unit(q)
  const Lanes qm = Sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  ok &= qm > zero;
  Lanes bx = qx / qm, by = qy / qm, bz = qz / qm, bw = qw / qm;
  // The short blend from current toward the look.
  const Lanes ax{current[0].x, current[1].x, current[2].x, current[3].x};
  const Lanes ay{current[0].y, current[1].y, current[2].y, current[3].y};
  const Lanes az{current[0].z, current[1].z, current[2].z, current[3].z};
  const Lanes aw{current[0].w, current[1].w, current[2].w, current[3].w};
  const Lanes tt{Clamp01(t[0]), Clamp01(t[1]), Clamp01(t[2]), Clamp01(t[3])};
  Lanes c = ax * bx + ay * by + az * bz + aw * bw;
  const Mask back = c < zero;
  bx = Pick(back, -bx, bx);
  by = Pick(back, -by, by);
  bz = Pick(back, -bz, bz);
  bw = Pick(back, -bw, bw);
  c = Pick(back, -c, c);
  ok &= c > 0.9995f;
  const Lanes nx = ax + (bx - ax) * tt, ny = ay + (by - ay) * tt;
  const Lanes nz = az + (bz - az) * tt, nw = aw + (bw - aw) * tt;
  const Lanes nm = Sqrt(nx * nx + ny * ny + nz * nz + nw * nw);
  ok &= nm > zero;
  const Lanes ox = nx / nm, oy = ny / nm, oz = nz / nm, ow = nw / nm;
  for (int k = 0; k < 4; ++k)
    out[k] = {ox[k], oy[k], oz[k], ow[k]};
  usual = ok;
}

}  // namespace

void SlerpTowardEach(const Quat* current, const Vec3* direction, const float* t, Quat* out,
                     size_t count) {
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Mask usual;
    Four(current + i, direction + i, t + i, out + i, usual);
    for (int k = 0; k < 4; ++k)
      if (!usual[k]) out[i + k] = SlerpToward(current[i + k], direction[i + k], t[i + k]);
  }
  if (i == count) return;
  // The last few fill a group of four with copies of the first of them.
  Quat c[4];
  Vec3 d[4];
  float tt[4];
  Quat o[4];
  for (size_t k = 0; k < 4; ++k) {
    const size_t from = i + k < count ? i + k : i;
    c[k] = current[from];
    d[k] = direction[from];
    tt[k] = t[from];
  }
  Mask usual;
  Four(c, d, tt, o, usual);
  for (size_t k = 0; i + k < count; ++k)
    out[i + k] = usual[k] ? o[k] : SlerpToward(current[i + k], direction[i + k], t[i + k]);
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
