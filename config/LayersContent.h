#pragma once
// The battle's collision layers and which of them meet (content/layers.json). Colliders on
// layers that do not meet are never tested against each other.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {
class Collider;
class Physics;
}  // namespace rt

namespace vd {

// The layers the battle's builders put their colliders on; the file must name them all.
namespace layer {
inline constexpr std::string_view kEnemies = "enemies";
inline constexpr std::string_view kEnemyShots = "enemy shots";
inline constexpr std::string_view kSoldiers = "soldiers";
inline constexpr std::string_view kPlayerShots = "player shots";
inline constexpr std::string_view kWorkers = "workers";
inline constexpr std::string_view kMine = "mine";
inline constexpr std::string_view kHouse = "house";
inline constexpr std::string_view kDefeatLine = "defeat line";
inline constexpr std::string_view kLock = "lock";
inline constexpr std::string_view kDragonZone = "dragon zone";
inline constexpr std::array<std::string_view, 10> kAll = {
    kEnemies, kEnemyShots, kSoldiers,   kPlayerShots, kWorkers,
    kMine,    kHouse,      kDefeatLine, kLock,        kDragonZone};
}  // namespace layer

struct LayersContent {
  std::vector<std::string> layers;
  std::vector<std::pair<std::string, std::string>> meet;
};

struct LayersContentResult {
  std::optional<LayersContent> content;
  std::string error;
};

LayersContentResult LoadLayersContent(const std::filesystem::path& dir);
// The same from text; `source` names it in the message. Returns the first problem, "" if none.
std::string ParseLayersContent(std::string_view text, std::string_view source, LayersContent& out);

// Gives the world these layers and their matrix.
void ApplyLayers(const LayersContent& content, rt::Physics& physics);
// Puts a collider on a named layer of its world; a world without that layer keeps it on the
// default one, which meets every layer.
void PutOnLayer(rt::Collider& collider, std::string_view name);

}  // namespace vd
