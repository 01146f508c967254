#pragma once
// A whole game on its own data folder, started as the executable starts it (the game's
// settings and content); a start that fails is a test failure, and gives null.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace vdtest {

inline std::unique_ptr<vd::Game> StartGame(const std::filesystem::path& dataDir,
                                           vd::GameOptions options = {}) {
  options.dataDir = dataDir;
  std::string error;
  int code = 0;
  auto game = vd::Game::Start(options, error, code);
  if (!game) ADD_FAILURE() << "the game did not start: " << error;
  return game;
}

// A whole game on a data folder of its own, with state of its own. The fixture
// built on it starts the game when it is ready to; one whose members the game refers to resets
// `game` in its own destructor.
class GameTest : public ::testing::Test {
 protected:
  GameTest() = default;
  ~GameTest() override { game.reset(); }

  rt::Engine& engine() { return game->engine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine().Step(1.0 / 60);
  }
  // Presses the named control and lets the press land.
  void Press(const std::string& name) {
    ASSERT_TRUE(PressControl(engine(), name)) << name << " does not show";
    Frames(2);
  }

  // Escape pressed and let go, a frame each, as the window hands it on.
  void Escape() {
    rt::InputEvent down{rt::InputEvent::Kind::KeyDown}, up{rt::InputEvent::Kind::KeyUp};
    down.key = up.key = rt::Key::Escape;
    engine().Post(down);
    Frames(1);
    engine().Post(up);
    Frames(1);
  }

  TempDir dir;
  std::unique_ptr<vd::Game> game;
};

}  // namespace vdtest
