#pragma once
// What watching a video pays (content/rewards.json): the Shop's two buttons and the video the
// HUD and the ad manager offer elsewhere.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct Reward {
  int coins = 0;
  int energy = 0;
};

struct RewardContent {
  Reward video;           // the Shop's video button, for a video watched
  float videoRest = 0;    // game seconds that button rests after it paid
  Reward instant;         // the Shop's instant button, at once
  float instantRest = 0;  // game seconds that button rests
  Reward watchedVideo;    // any other rewarded video, watched to its end
};

struct RewardContentResult {
  std::optional<RewardContent> content;
  std::string error;
};

// Reads dir/rewards.json.
RewardContentResult LoadRewardContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseRewardContent(std::string_view text, std::string_view source, RewardContent& out);

}  // namespace vd
