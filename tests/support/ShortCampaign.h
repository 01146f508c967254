#pragma once
// The shipped content cut to a campaign of its first few levels (levels.json and the loading
// screen's level names), in a folder of the test's: what a shorter campaign's content looks like.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/Content.h"

namespace vdtest {

inline nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

inline void WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& doc) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(2);
}

// Copies the shipped content into `dir` with only its first `levels` levels; `names` level names
// (default: one a level).
inline void WriteShortCampaign(const std::filesystem::path& dir, size_t levels, size_t names = 0) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  fs::copy(vd::DefaultContentDir(), dir, fs::copy_options::recursive);
  nlohmann::json list = ReadJsonFile(dir / "levels.json");
  list["levels"].erase(list["levels"].begin() + static_cast<std::ptrdiff_t>(levels),
                       list["levels"].end());
  WriteJsonFile(dir / "levels.json", list);
  nlohmann::json screens = ReadJsonFile(dir / "screens.json");
  nlohmann::json& titles = screens["loader"]["levelNames"];
  titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(names > 0 ? names : levels),
               titles.end());
  WriteJsonFile(dir / "screens.json", screens);
}

}  // namespace vdtest
