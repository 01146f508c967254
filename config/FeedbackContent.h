#pragma once
// How the battle tells the player what just happened (content/feedback.json): the warning of an
// animal near the fence, the payouts that fly to their counters, a purchase's ring, a price's
// rise, the shake of a price the purse cannot pay, their sounds; and the coins the "next wave"
// control pays for the seconds it saves.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct FeedbackContent {
  struct Warning {
    std::string sound;          // once per animal
    float pulseSeconds = 0.8f;  // one pulse of the screen's red edge
    float edgeWidth = 30;       // reference pixels
    float arrowSize = 70;       // reference pixels, the arrow at the edge for an animal out of view
  } warning;
  struct Flight {
    std::string energySound, coinSound;
    float seconds = 0.8f;        // from the field to the counter
    float fontSize = 44;         // reference pixels
    float pulseSeconds = 0.35f;  // the counter's pulse when it lands
  } flight;
  struct Purchase {
    std::string sound;
    float ringSeconds = 0.8f;
    float ringRadius = 5;      // field units, at its widest
    float riseSeconds = 1.2f;  // the price's rise ("+5") over its control
  } purchase;
  struct Refusal {
    std::string sound;
    float seconds = 0.4f;
    float amplitude = 12;  // reference pixels
  } refusal;
  // The first battle's word on how a battle is lost, on the tutorial's closing dialog.
  std::string rule;
  float nextWaveBonusPerSecond = 0;  // coins
};

struct FeedbackContentResult {
  std::optional<FeedbackContent> content;
  std::string error;
};

// Reads dir/feedback.json.
FeedbackContentResult LoadFeedbackContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseFeedbackContent(std::string_view text, std::string_view source,
                                 FeedbackContent& out);

}  // namespace vd
