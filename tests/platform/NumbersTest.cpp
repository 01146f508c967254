// Float labels and the random generator's range rules.
#include <gtest/gtest.h>
#include <cstring>

#include <set>

#include "platform/Format.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// A value is written plainly while its decimal exponent is from -4 to 6 and in scientific form
// from 7 up. So 1234567 keeps its seven digits, while 12345678 is rounded to seven and becomes
// 1.234568e+07.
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
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i)
    seen.insert(random.Range(5, 8));
  // Comparing whole sets checks both sides at once: no draw fell outside 5..7, and each of the
  // three values turned up among the 2000 draws.
  EXPECT_EQ(seen, (std::set<int>{5, 6, 7}));
  EXPECT_EQ(random.Range(3, 3), 3) << "an empty range gives its lower bound";
}

TEST(Random, FloatRangesStayWithinBothEndsAndTheSeedRepeats) {
  // Both generators start from one seed and must be drawn in step: one extra draw from either
  // would shift its sequence and break the comparison in the loop.
  rt::Random a(7), b(7);
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = a.Range(0.5f, 1.5f);
    EXPECT_EQ(v, b.Range(0.5f, 1.5f));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The upper end is allowed here, unlike in the integer range, where 8 may not appear.
  EXPECT_GE(lo, 0.5f);
  EXPECT_LE(hi, 1.5f);
  // Staying in range is not enough, as a constant would pass that. An even spread puts about 50 of
  // the 5000 draws in each outer hundredth, so both ends must be approached.
  EXPECT_LT(lo, 0.51f);
  EXPECT_GT(hi, 1.49f);
  EXPECT_EQ(a.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace

namespace {

// Stricter than comparing floats: 0 and -0 count as different, and a NaN matches itself if its
// bits agree.
bool SameBits(rt::Quat a, rt::Quat b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A remembered turn is exactly the turn worked out afresh, whichever input changed.
TEST(Turning, GivesTheSameRotationAsWorkingItOut) {
  const rt::Quat turn = rt::Quat::AngleAxis(30, rt::Vec3::Up());
  // Each object remembers its own last inputs, so the calls with an extra turn go to a separate
  // one and neither disturbs the other's memory.
  rt::Turning plain, turned;
  rt::Quat current = rt::Quat::Euler(0, 10, 0);
  const struct {
    rt::Vec3 direction;
    float t;
  } steps[] = {{{1, 0, 1}, 0.2f}, {{1, 0, 1}, 0.2f},  {{1, 0, 1}, 0.2f}, {{1, 0, 2}, 0.2f},
               {{1, 0, 2}, 0.5f}, {{-3, 0, 1}, 0.5f}, {{-3, 0, 1}, 0.5f}};
  rt::Quat currentTurned = current;
  for (const auto& s : steps) {
    const rt::Quat expected = rt::Slerp(current, rt::Quat::LookRotation(s.direction), s.t);
    const rt::Quat got = plain.Toward(current, s.direction, s.t);
    EXPECT_TRUE(SameBits(got, expected)) << s.direction.x << " " << s.direction.z << " " << s.t;
    // Feeding the result back changes the starting rotation even where direction and fraction
    // repeat, as in the first three steps.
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
  // The last entry is tiny but not zero, so it tests the limit below which a direction counts as
  // none.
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

// Any one input changed, with the others as before, gives the rotation worked out afresh.
TEST(Turning, AnyOneChangedInputIsWorkedOutAgain) {
  const rt::Quat current = rt::Quat::Euler(0, 10, 0);
  const rt::Quat turn = rt::Quat::AngleAxis(30, rt::Vec3::Up());
  const rt::Quat otherTurn = rt::Quat::AngleAxis(-30, rt::Vec3::Up());
  // Each row differs from the one before in a single input: the start and back, then x, y, z, the
  // fraction, and last the turn added, swapped and dropped.
  const struct {
    rt::Quat current;
    rt::Vec3 direction;
    float t;
    // Null selects the overload without a turn.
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
  // One object must serve every row; a fresh one each time would have no earlier answer to return
  // by mistake.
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

}  // namespace
