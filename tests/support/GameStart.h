#pragma once
// A whole game on its own data folder, started as the executable starts it (the game's
// settings and content); a start that fails is a test failure, and gives null.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"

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

}  // namespace vdtest
