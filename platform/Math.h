#pragma once
// Small 3D maths: vectors, rotations as unit quaternions, interpolation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rt {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend constexpr bool operator==(Vec3 a, Vec3 b) = default;

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vec3 Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }
};

inline float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
  return (a - b).Magnitude();
}
inline float Clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

// Moves `current` toward `target` by at most `maxDistance`, never past it.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  const Vec3 d = target - current;
  const float dist = d.Magnitude();
  if (dist <= maxDistance || dist == 0.0f) return target;
  return current + d / dist * maxDistance;
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  static Quat AngleAxis(float degrees, Vec3 axis) {
    const Vec3 n = axis.Normalized();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }
  // Rotation by Euler angles in degrees: around z, then x, then y (the usual engine order).
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) *
           AngleAxis(zDeg, Vec3::Forward());
  }
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  // The rotation whose forward (+z) looks along `forward`, with `up` kept as near up as it can.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
  }
  friend constexpr bool operator==(Quat a, Quat b) = default;

  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 0 ? Quat{x / m, y / m, z / m, w / m} : Identity();
  }
  // Euler angles in degrees, each in 0..360, matching Euler().
  Vec3 EulerAngles() const;
};

inline float Dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Spherical interpolation with the factor clamped to 0..1.
Quat Slerp(Quat a, Quat b, float t);

// Slerp(current, LookRotation(direction), t) in one call, for a unit turning toward a goal
// that is somewhere else every frame (there is nothing for a Turning to remember).
Quat SlerpToward(Quat current, Vec3 direction, float t);
// out[i] = SlerpToward(current[i], direction[i], t[i]) for i < count, bit for bit, worked out
// four at a time (a turning that takes an unusual way is redone one at a time). `out` may not
// overlap the inputs.
void SlerpTowardEach(const Quat* current, const Vec3* direction, const float* t, Quat* out,
                     size_t count);

// Whether two values made of floats (a number, a vector, a rotation) are the same bit for bit:
// -0 is not taken for 0 and a NaN equals itself, so a result made from one holds for the other.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % 4 == 0);
  uint32_t x[sizeof(T) / 4], y[sizeof(T) / 4];
  std::memcpy(x, &a, sizeof(T));
  std::memcpy(y, &b, sizeof(T));
  uint32_t differ = 0;
  for (size_t i = 0; i < sizeof(T) / 4; ++i)
    differ |= x[i] ^ y[i];
  return differ == 0;
}

// Slerp(current, LookRotation(direction), t), or with `turn * LookRotation(direction)`,
// remembered for the last inputs: a unit that stands facing its goal gets the same rotation
// back without the work, bit for bit.
class Turning {
 public:
  Quat Toward(Quat current, Vec3 direction, float t) {
    return Remembered(current, direction, t, nullptr);
  }
  Quat Toward(Quat current, Vec3 direction, float t, Quat turn) {
    return Remembered(current, direction, t, &turn);
  }

 private:
  Quat Remembered(Quat current, Vec3 direction, float t, const Quat* turn);
  // The last inputs. Compared as bits: the same bits give the same answer (and -0 is not
  // taken for 0).
  Quat current_{}, turn_{};
  Vec3 direction_{};
  float t_ = 0;
  Quat result_{};
  bool known_ = false;
  bool turned_ = false;
};
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);

}  // namespace rt
