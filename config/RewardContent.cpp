/*
 * Reads rewards.json into a RewardContent: the two Shop buttons, each a reward with a rest time,
 * and the reward for a video watched elsewhere, which has no rest. Parsing from text and loading
 * from a directory share Read, which fills `out` directly as it goes.
 */
#include "config/RewardContent.h"

#include "config/JsonReader.h"

namespace vd {

namespace {

constexpr int kMaxReward = 1000000;
constexpr float kMaxRest = 3600;

// Leaves Done() to the caller, since a button's object holds restSeconds beside the coins and
// energy.
Reward ReadReward(const JsonReader& r) {
  Reward reward;
  reward.coins = r.Int("coins", 0, kMaxReward);
  reward.energy = r.Int("energy", 0, kMaxReward);
  return reward;
}

// A Shop button: its reward and how long it rests after paying.
Reward ReadButton(const JsonReader& b, float& rest) {
  // The reward is returned and the rest time goes out through `rest`.
  const Reward reward = ReadReward(b);
  rest = b.Number("restSeconds", 0, kMaxRest);
  b.Done();
  return reward;
}

std::string Read(const JsonReader& root, RewardContent& out) {
  const JsonReader shop = root.Object("shop");
  out.video = ReadButton(shop.Object("video"), out.videoRest);
  out.instant = ReadButton(shop.Object("instant"), out.instantRest);
  shop.Done();
  const JsonReader watched = root.Object("watchedVideo");
  out.watchedVideo = ReadReward(watched);
  watched.Done();
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseRewardContent(std::string_view text, std::string_view source, RewardContent& out) {
  return ParseContentText(text, source, out, Read);
}

RewardContentResult LoadRewardContent(const std::filesystem::path& dir) {
  return LoadContentFile<RewardContentResult>(dir / "rewards.json", Read);
}

}  // namespace vd
