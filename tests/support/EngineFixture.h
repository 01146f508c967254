#pragma once
// A fresh engine with an in-memory store for each test: the game's state lives with the engine, so
// every test starts from a new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "support/TempDir.h"

namespace vdtest {

// Posts a press and release at the middle of the named visible control, where a person would
// press it; the engine applies them at its next frame. False when no such control shows.
inline bool PressControl(rt::Engine& engine, std::string_view name) {
  rt::SceneObject* o = engine.Find(name);
  auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
  if (!rect) return false;
  rt::InputEvent down{rt::InputEvent::Kind::PointerDown}, up{rt::InputEvent::Kind::PointerUp};
  down.position = up.position = rect->ScreenRect().center();
  engine.Post(down);
  engine.Post(up);
  return true;
}

// A folder of its own holding the file of a store. Listed as a base before the fixture, it is
// there before the fixture's store opens the file, and a test can reopen the file to see what
// reached the disk.
struct StoreFile {
  TempDir dir;
  std::filesystem::path file = dir.path() / "prefs.sqlite3";
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() = default;
  // The same over a store kept in `file`, for tests of what is saved.
  explicit EngineTest(const std::filesystem::path& file) : prefs(file) {}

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
