#pragma once
// The game's one uniform generator. Seeded once per run, so a run is repeatable.
#include <cstdint>

namespace rt {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  // Whole number in [lo, hi): the lower bound included, the upper excluded. hi <= lo gives lo.
  int Range(int lo, int hi);
  // Float in [lo, hi], both ends included.
  float Range(float lo, float hi);
  // Float in [0, 1], both ends included.
  float Value();

 private:
  uint64_t Next();
  uint64_t state_[2]{};
};

}  // namespace rt
