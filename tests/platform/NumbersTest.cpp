// Float labels and the random generator's range rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <set>

#include "platform/Format.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Seven significant digits, in the manner of C's general format. 1234567 has seven digits and
// prints whole; 12345678 has eight, so it is rounded to 1.234568 and takes an exponent. 0.0001 is
// the smallest power of ten that the format still writes without one.
TEST(FormatFloat, GeneralFormatSevenDigitsNoTrailingZeros) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{2.0f, "2"},
               {1.5f, "1.5"},
               {0.1f, "0.1"},
               {-0.25f, "-0.25"},
               {1234567.0f, "1234567"},
               {12345678.0f, "1.234568e+07"},
               {3.14159265f, "3.141593"},
               {0.0001f, "0.0001"},
               {0.0f, "0"}};
  for (const auto& c : cases)
    EXPECT_EQ(rt::FormatFloat(c.value), c.text) << c.value;
}

TEST(Random, IntegerRangesIncludeTheLowerBoundAndExcludeTheUpper) {
  rt::Random random(42);
  // The set drops repeats, so comparing it with {5, 6, 7} checks two things at once: nothing
  // outside the range came up, and each value inside it did. The seed is fixed, so the draws do
  // not vary between runs.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i)
    seen.insert(random.Range(5, 8));
  EXPECT_EQ(seen, (std::set<int>{5, 6, 7}));
  EXPECT_EQ(random.Range(3, 3), 3) << "an empty range gives its lower bound";
}

TEST(Random, FloatRangesStayWithinBothEndsAndTheSeedRepeats) {
  // Both generators must be drawn from in step, one number each per pass; an extra draw from
  // either would pair up different places in the sequence.
  rt::Random a(7), b(7);
  // Started on the wrong sides on purpose: unless the draws really pull lo down and hi up, the
  // checks against 0.51 and 1.49 fail.
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = a.Range(0.5f, 1.5f);
    EXPECT_EQ(v, b.Range(0.5f, 1.5f));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 0.5f);
  EXPECT_LE(hi, 1.5f);
  // The draws must also reach close to both ends. An even spread would put about 50 of the 5000 in
  // each outer hundredth of the range.
  EXPECT_LT(lo, 0.51f);
  EXPECT_GT(hi, 1.49f);
  EXPECT_EQ(a.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace

namespace {

bool SameBits(rt::Quat a, rt::Quat b) {
  // Compares bytes, not values: 0 and -0 count as different, while two NaNs with the same bits
  // count as equal, which == would deny.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A remembered turn is exactly the turn worked out afresh, whichever input changed.
TEST(Turning, GivesTheSameRotationAsWorkingItOut) {
  const rt::Quat turn = rt::Quat::AngleAxis(30, rt::Vec3::Up());
  // Two objects, since each remembers its own last turn: one is called without the extra turn, the
  // other with it.
  rt::Turning plain, turned;
  rt::Quat current = rt::Quat::Euler(0, 10, 0);
  const struct {
    rt::Vec3 direction;
    // The order matters: rows that repeat the one before, then a new direction, then a new
    // fraction, then another direction and its repeat.
    float t;
  } steps[] = {{{1, 0, 1}, 0.2f}, {{1, 0, 1}, 0.2f},  {{1, 0, 1}, 0.2f}, {{1, 0, 2}, 0.2f},
               {{1, 0, 2}, 0.5f}, {{-3, 0, 1}, 0.5f}, {{-3, 0, 1}, 0.5f}};
  // The turned run feeds on its own results, so it needs a rotation of its own.
  rt::Quat currentTurned = current;
  for (const auto& s : steps) {
    // Worked out before current is overwritten below, so both sides start from the same rotation.
    const rt::Quat expected = rt::Slerp(current, rt::Quat::LookRotation(s.direction), s.t);
    const rt::Quat got = plain.Toward(current, s.direction, s.t);
    EXPECT_TRUE(SameBits(got, expected)) << s.direction.x << " " << s.direction.z << " " << s.t;
    current = got;
    const rt::Quat expectedTurned =
        rt::Slerp(currentTurned, turn * rt::Quat::LookRotation(s.direction), s.t);
    const rt::Quat gotTurned = turned.Toward(currentTurned, s.direction, s.t, turn);
    EXPECT_TRUE(SameBits(gotTurned, expectedTurned));
    currentTurned = gotTurned;
  }
  // The same inputs as last time, the rotation it gave back unchanged: the remembered answer.
  const rt::Quat again = plain.Toward(current, {-3, 0, 1}, 0.5f);
  EXPECT_TRUE(SameBits(again, rt::Slerp(current, rt::Quat::LookRotation({-3, 0, 1}), 0.5f)));
}

// The one-call turn is the two calls it stands for, bit for bit: level and climbing goals, a
// goal behind (the other branches of the look), straight up, none at all, and fractions
// outside 0..1.
TEST(SlerpToward, IsTheSlerpTowardTheLookRotation) {
  const rt::Quat from[] = {rt::Quat::Identity(), rt::Quat::Euler(0, 10, 0),
                           rt::Quat::Euler(0, 181, 0), rt::Quat::Euler(20, -75, 5)};
  // {0, 5, 0} is parallel to up, so the usual cross product vanishes; {1e-7f, 0, 0} has a squared
  // length of only 1e-14.
  const rt::Vec3 directions[] = {{1, 0, 1},     {0, 0, 1},    {0, 0, -1},
                                 {-3, 0, 0.1f}, {2, 0.5f, 3}, {-1, -2, -0.5f},
                                 {0, 5, 0},     {0, 0, 0},    {1e-7f, 0, 0}};
  for (const rt::Quat& current : from)
    for (const rt::Vec3& d : directions)
      for (const float t : {-0.5f, 0.0f, 1.0f / 6, 0.5f, 1.0f, 3.0f}) {
        const rt::Quat expected = rt::Slerp(current, rt::Quat::LookRotation(d), t);
        EXPECT_TRUE(SameBits(rt::SlerpToward(current, d, t), expected))
            << d.x << " " << d.y << " " << d.z << " " << t;
      }
}

// The turning written plainly, one float at a time, as the formulas read: what the game's
// faster turning must give bit for bit.
rt::Quat PlainLook(rt::Vec3 forward, rt::Vec3 up) {
  rt::Vec3 f = forward.Normalized();
  // Without this exit a goal of no length would leave every axis zero and fall to the last branch
  // with s = 2, giving (0, 0, 1, 0): a half turn about z in place of no turn.
  if (f.SqrMagnitude() == 0.0f) return rt::Quat::Identity();
  rt::Vec3 r = rt::Cross(up, f);
  // f has length 1, so the squared length of r is the squared sine of its angle to up. Below 1e-10
  // the goal is all but straight up or down and r has no usable direction, so another axis stands
  // in for up.
  if (r.SqrMagnitude() < 1e-10f) r = rt::Cross(rt::Vec3::Forward(), f);
  r = r.Normalized();
  // Needs no normalising: f and r are already unit vectors at right angles.
  const rt::Vec3 u = rt::Cross(f, r);
  // The matrix has r, u and f as its columns.
  const float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z,
              m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  rt::Quat q;
  // Each branch takes the root for a component that is not near zero and divides by four times it,
  // so s stays well away from 0. With no turn the trace is 3, s is 4 and w is 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    // A goal of (0, 0, -1) comes here: m00 and m22 are -1 and m11 is 1, so s = 4 and the result is
    // (0, 1, 0, 0), a half turn about y.
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

rt::Quat PlainSlerp(rt::Quat a, rt::Quat b, float t) {
  t = rt::Clamp01(t);
  float cosTheta = rt::Dot(a, b);
  // A quaternion and its negative are the same rotation; flipping b makes the blend go the short
  // way round.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Close to parallel, sinTheta nears 0 and the division below loses its accuracy. The limit is
  // about 1.8 degrees between the quaternions, 3.6 degrees of turn. It also catches products above
  // 1 from long inputs, which acos could not take.
  if (cosTheta > 0.9995f)
    return rt::Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
        .Normalized();
  const float theta = std::acos(cosTheta);
  const float sinTheta = std::sin(theta);
  // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. The result is not normalised, so
  // inputs that are not of unit length show in it.
  const float wa = std::sin((1 - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Many turns of every kind: units facing close to their goal (the short, straight blend) and
// far from it, goals level, climbing, straight up, behind, tiny and none, rotations of any
// length, fractions outside 0..1; each branch of the look met many times.
TEST(Turning, IsThePlainFormulaBitForBitOverManyTurns) {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&state] {  // -1..1
    // Unsigned arithmetic wraps at 64 bits, which the generator relies on.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift leaves 53 bits; taking away 2^52 centres them on zero. A shifted value of 2^52
    // gives 0, and 0 gives -1.
    return static_cast<float>(static_cast<int64_t>(state >> 11) - (int64_t{1} << 52)) /
           static_cast<float>(int64_t{1} << 52);
  };
  rt::Turning turning, turned;
  const rt::Quat turn = rt::Quat::AngleAxis(37, rt::Vec3::Up());
  int differ = 0;
  for (int i = 0; i < 200'000; ++i) {
    // Values in braces are evaluated left to right, so the draws fall in the same order with every
    // compiler. Odd turns are level and draw one number fewer.
    rt::Vec3 d{next() * 10, i % 2 ? 0.0f : next() * 3, next() * 10};
    // These three apply in order, so they can combine: turn 0 meets all of them and ends as a tiny
    // goal straight up.
    if (i % 97 == 0) d = {0, 0, 0};
    if (i % 89 == 0) d = {0, next() + 2, 0};
    if (i % 83 == 0) d = d * 1e-6f;
    rt::Quat current{next(), next(), next(), next()};
    if (i % 3 != 0) current = current.Normalized();
    // This replaces the random rotation on three turns in four, so unnormalised ones remain only
    // where i is a multiple of 12.
    if (i % 4 != 0)  // facing nearly its goal, as a running unit does
      current = PlainLook(d + rt::Vec3{next() * 0.05f, 0, next() * 0.05f}, rt::Vec3::Up());
    // Every seventh fraction spans -2 to 2, to meet the clamp; the others are small steps from 0
    // to 0.2.
    const float t = i % 7 == 0 ? next() * 2 : (next() + 1) * 0.1f;
    const rt::Quat look = PlainLook(d, rt::Vec3::Up());
    const rt::Quat plain = PlainSlerp(current, look, t);
    differ += !SameBits(rt::Quat::LookRotation(d), look);
    differ += !SameBits(rt::SlerpToward(current, d, t), plain);
    differ += !SameBits(rt::Slerp(current, look, t), plain);
    differ += !SameBits(turning.Toward(current, d, t), plain);
    differ += !SameBits(turned.Toward(current, d, t, turn), PlainSlerp(current, turn * look, t));
    // Stops at the first turn that differs, so one fault does not bring thousands of messages.
    if (differ > 0) {
      ADD_FAILURE() << "turn " << i << " differs: direction " << d.x << " " << d.y << " " << d.z
                    << ", t " << t;
      break;
    }
  }
}

// Any one input changed, with the others as before, gives the rotation worked out afresh.
TEST(Turning, AnyOneChangedInputIsWorkedOutAgain) {
  const rt::Quat current = rt::Quat::Euler(0, 10, 0);
  const rt::Quat turn = rt::Quat::AngleAxis(30, rt::Vec3::Up());
  const rt::Quat otherTurn = rt::Quat::AngleAxis(-30, rt::Vec3::Up());
  const struct {
    rt::Quat current;
    rt::Vec3 direction;
    float t;
    // Null picks the call without an extra turn.
    const rt::Quat* turn;
  } steps[] = {{current, {1, 0, 1}, 0.2f, nullptr},
               {rt::Quat::Euler(0, 20, 0), {1, 0, 1}, 0.2f, nullptr},
               {current, {1, 0, 1}, 0.2f, nullptr},
               {current, {2, 0, 1}, 0.2f, nullptr},
               {current, {2, 0.5f, 1}, 0.2f, nullptr},
               {current, {2, 0.5f, 3}, 0.2f, nullptr},
               {current, {2, 0.5f, 3}, 0.7f, nullptr},
               {current, {2, 0.5f, 3}, 0.7f, &turn},
               {current, {2, 0.5f, 3}, 0.7f, &otherTurn},
               {current, {2, 0.5f, 3}, 0.7f, nullptr}};
  // One object for all the rows: each row differs from the one before in a single input, so an
  // answer wrongly kept from the previous row would show.
  rt::Turning turning;
  for (const auto& s : steps) {
    const rt::Quat look = rt::Quat::LookRotation(s.direction);
    const rt::Quat expected = rt::Slerp(s.current, s.turn ? *s.turn * look : look, s.t);
    const rt::Quat got = s.turn ? turning.Toward(s.current, s.direction, s.t, *s.turn)
                                : turning.Toward(s.current, s.direction, s.t);
    EXPECT_TRUE(SameBits(got, expected))
        << s.direction.x << " " << s.direction.y << " " << s.direction.z << " " << s.t;
  }
}

// Turnings worked out four at a time are the one-at-a-time turning bit for bit, in every way a
// turning can go (each lane on its own: a group may mix the usual way with the odd ones), for
// groups of every size up to a few past four.
TEST(Turning, FourAtATimeIsOneAtATimeBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Serves both as a start for many odd cases and as the ordinary rotation that fills the lanes
  // before them further down.
  const rt::Quat facing = rt::Quat::LookRotation({1, 0.2f, 3});
  const struct {
    const char* what;
    rt::Quat current;
    rt::Vec3 direction;
    float t;
  } odd[] = {
      {"already facing its goal", facing, {1, 0.2f, 3}, 0.1f},
      {"facing away (the long blend)", facing, {-1, -0.2f, -3}, 0.1f},
      {"the opposite rotation (the short way round)",
       {-facing.x, -facing.y, -facing.z, -facing.w},
       {1, 0.2f, 3},
       0.1f},
      {"identity toward +z", rt::Quat::Identity(), {0, 0, 5}, 0.5f},
      {"toward -z (another branch of the look)", rt::Quat::Identity(), {0, 0, -5}, 0.5f},
      {"toward +x", rt::Quat::Identity(), {5, 0, 0}, 0.5f},
      {"toward -x", rt::Quat::Identity(), {-5, 0, 0}, 0.5f},
      {"straight up", rt::Quat::Identity(), {0, 2, 0}, 0.2f},
      {"straight down", facing, {0, -2, 0}, 0.2f},
      {"no direction", facing, {0, 0, 0}, 0.2f},
      {"a direction too short to have one", facing, {1e-6f, 0, 1e-6f}, 0.2f},
      {"-0 in the direction", facing, {-0.0f, 0, -0.0f}, 0.2f},
      {"a NaN direction", facing, {nan, 0, 1}, 0.2f},
      {"an endless direction", facing, {inf, 0, 1}, 0.2f},
      {"a NaN rotation", {nan, 0, 0, 1}, {1, 0, 1}, 0.2f},
      {"a zero rotation", {0, 0, 0, 0}, {1, 0, 1}, 0.2f},
      {"an unnormalised rotation", {0.1f, 2, -0.3f, 4}, {1, 0, 1}, 0.2f},
      {"a NaN fraction", facing, {1, 0.3f, 3}, nan},
      {"a fraction below 0", facing, {1, 0.3f, 3}, -1},
      {"a fraction above 1", facing, {1, 0.3f, 3}, 7},
  };
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {  // -1..1
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<int64_t>(state >> 11) - (int64_t{1} << 52)) /
           static_cast<float>(int64_t{1} << 52);
  };
  // Three lists in parallel: entry i of each belongs to turning i, so they must always grow
  // together.
  std::vector<rt::Quat> current;
  std::vector<rt::Vec3> direction;
  std::vector<float> t;
  // The odd cases go in first, so that an index below their count also finds the name to print on
  // failure.
  for (const auto& c : odd) {
    current.push_back(c.current);
    direction.push_back(c.direction);
    t.push_back(c.t);
  }
  // Homing shots: near their goal and not, level and climbing, in every direction.
  for (int i = 0; i < 20'000; ++i) {
    const rt::Vec3 d{next() * 10, i % 3 ? next() * 3 : 0.0f, next() * 10};
    // Four in five start near their goal, nudged by at most 0.05 on each axis; the fifth is thrown
    // off by up to 5.
    rt::Quat q = rt::Quat::LookRotation(d + rt::Vec3{next(), next(), next()} * (i % 5 ? 0.05f : 5));
    if (i % 11 == 0) q = rt::Quat{next(), next(), next(), next()};
    current.push_back(q);
    direction.push_back(d);
    t.push_back((next() + 1) * 0.1f);
  }
  // Each odd case again at every lane of a group of four.
  for (size_t lane = 0; lane < 4; ++lane)
    for (const auto& c : odd) {
      for (size_t k = 0; k < lane; ++k) {
        current.push_back(facing);
        direction.push_back({next(), next(), 1});
        t.push_back(0.2f);
      }
      current.push_back(c.current);
      direction.push_back(c.direction);
      t.push_back(c.t);
    }
  // Moving the start by one moves each entry by one lane, so over the four starts the longest run
  // carries an entry through all the lanes. The small groups reach only the first twelve entries;
  // the last count runs to the end of the lists.
  for (size_t start : {size_t{0}, size_t{1}, size_t{2}, size_t{3}})
    for (size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7},
                         size_t{8}, size_t{9}, current.size() - start}) {
      // Sized to exactly the group, with no room to spare for a last, partly filled four.
      std::vector<rt::Quat> out(count);
      rt::SlerpTowardEach(current.data() + start, direction.data() + start, t.data() + start,
                          out.data(), count);
      for (size_t k = 0; k < count; ++k) {
        const size_t i = start + k;
        const rt::Quat one = rt::SlerpToward(current[i], direction[i], t[i]);
        if (!SameBits(out[k], one)) {
          ADD_FAILURE() << "turning " << i << (i < std::size(odd) ? odd[i].what : "")
                        << " in a group of " << count << " from " << start;
          return;
        }
      }
    }
}

}  // namespace
