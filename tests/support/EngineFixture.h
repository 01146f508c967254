#pragma once
// A fresh engine with an in-memory store for each test, and the game's process-wide statics
// reset around it.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/GameReset.h"

namespace vdtest {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { ResetGameStatics(); }
  ~EngineTest() override { ResetGameStatics(); }

  // Runs n frames of dt real seconds.
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i)
      engine.Step(dt);
  }
  // Runs frames until `seconds` of real time have passed.
  void RunFor(double seconds, double dt = 1.0 / 60) {
    Frames(static_cast<int>(seconds / dt + 0.5), dt);
  }

  rt::PrefStore prefs;
  rt::Engine engine{prefs};
};

}  // namespace vdtest
