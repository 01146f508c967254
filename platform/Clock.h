#pragma once
// The frame clock: game time runs at the time scale, real time runs on regardless.
#include <algorithm>
#include <cstdint>

namespace rt {

struct Clock {
  double time = 0;                  // game seconds since start
  double realtimeSinceStartup = 0;  // real seconds since start
  float deltaTime = 0;              // this frame, game seconds (real delta times the scale)
  float unscaledDeltaTime = 0;      // this frame, real seconds
  uint64_t frameCount = 0;
  float timeScale = 1;
  // A frame that took longer (a stall, a breakpoint) counts as this long, so the game never
  // jumps ahead by seconds.
  float maximumDeltaTime = 0.25f;

  void Advance(double realDelta) {
    const double real = std::clamp(realDelta, 0.0, static_cast<double>(maximumDeltaTime));
    unscaledDeltaTime = static_cast<float>(real);
    deltaTime = static_cast<float>(real * timeScale);
    time += real * timeScale;
    realtimeSinceStartup += real;
    ++frameCount;
  }
};

}  // namespace rt
