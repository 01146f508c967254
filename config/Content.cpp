#include "config/Content.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifndef VARANDEL_SOURCE_DIR
#error "VARANDEL_SOURCE_DIR must name the source folder"
#endif

namespace vd {
namespace {

using nlohmann::json;

// Problems carry the path to the value: levels[3].waves[0].wolves
struct Where {
  std::string_view source;
  std::string path;
  std::string Say(const std::string& problem) const {
    return std::string(source) + ": " + path + ": " + problem;
  }
};

std::string Kind(const json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "true or false";
  if (v.is_null()) return "null";
  return "the number " + v.dump();
}

bool WholeNumber(const json& v, int lo, int hi, int& out) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    const auto n = v.get<int64_t>();
    if (n < lo || n > hi) return false;
    out = static_cast<int>(n);
    return true;
  }
  return false;
}

std::string ParseWave(const json& w, const Where& at, WaveSpec& wave) {
  if (!w.is_object()) return at.Say("expected an object, got " + Kind(w));
  for (const auto& [key, value] : w.items()) {
    const Where here{at.source, at.path + "." + key};
    if (key == "wait") {
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        return here.Say("expected seconds (a number >= 0), got " + Kind(value));
      wave.wait = value.get<float>();
      continue;
    }
    size_t i = 0;
    while (i < kWaveCountNames.size() && kWaveCountNames[i] != key)
      ++i;
    if (i == kWaveCountNames.size()) return at.Say("unknown key \"" + key + "\"");
    if (!WholeNumber(value, 0, 100000, wave.counts[i]))
      return here.Say("expected a whole number from 0 to 100000, got " + Kind(value));
  }
  return {};
}

}  // namespace

std::filesystem::path DefaultContentDir() {
  return std::filesystem::path(VARANDEL_SOURCE_DIR) / "content";
}

std::string ParseLevels(std::string_view text, std::string_view source,
                        std::vector<LevelSpec>& out) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return std::string(source) + ": not JSON: " + e.what();
  }
  const Where top{source, "levels"};
  if (!doc.is_object() || !doc.contains("levels"))
    return std::string(source) + ": expected an object with \"levels\"";
  const json& levels = doc["levels"];
  if (!levels.is_array()) return top.Say("expected an array, got " + Kind(levels));
  if (levels.size() != kLevelCount)
    return top.Say("expected " + std::to_string(kLevelCount) + " levels, got " +
                   std::to_string(levels.size()));
  out.assign(kLevelCount, {});
  for (size_t i = 0; i < levels.size(); ++i) {
    const Where at{source, "levels[" + std::to_string(i) + "]"};
    const json& l = levels[i];
    if (!l.is_object()) return at.Say("expected an object, got " + Kind(l));
    for (const auto& [key, value] : l.items())
      if (key != "level" && key != "waves") return at.Say("unknown key \"" + key + "\"");
    int number = 0;
    if (!l.contains("level") || !WholeNumber(l["level"], 1, kLevelCount, number) ||
        number != static_cast<int>(i) + 1)
      return at.Say("expected \"level\": " + std::to_string(i + 1) + " (levels in order)");
    LevelSpec& level = out[i];
    level.level = number;
    if (!l.contains("waves") || !l["waves"].is_array() || l["waves"].empty())
      return at.Say("expected \"waves\": a list of at least one wave");
    const json& waves = l["waves"];
    level.waves.resize(waves.size());
    for (size_t w = 0; w < waves.size(); ++w) {
      const Where wat{source, at.path + ".waves[" + std::to_string(w) + "]"};
      if (auto problem = ParseWave(waves[w], wat, level.waves[w]); !problem.empty()) return problem;
    }
  }
  return {};
}

ContentResult LoadContent(const std::filesystem::path& dir) {
  ContentResult result;
  Content content;
  const auto file = dir / "levels.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = file.string() + ": cannot be read";
    return result;
  }
  std::stringstream text;
  text << in.rdbuf();
  result.error = ParseLevels(text.str(), file.string(), content.levels);
  if (result.error.empty()) result.content = std::move(content);
  return result;
}

}  // namespace vd
