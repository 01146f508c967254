#pragma once
// The game's deployment values: ids of the ad stand-ins, the web services' addresses and the
// store's. They come from config/settings.json and can be overridden with --set key=value.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

// The fallbacks equal the shipped config/settings.json, so Settings{} is the game as shipped.
struct Settings {
  // Ids of our in-process ad stand-ins.
  std::string adAppId = "varandel-desktop-app";
  std::string interstitialUnitId = "varandel-interstitial";
  std::string startupInterstitialUnitId = "varandel-startup-interstitial";
  std::string rewardedUnitId = "varandel-rewarded";
  std::string videoGameId = "varandel-video";
  // The store package name. It is pasted into web addresses, hence letters, digits, '.', '_'.
  std::string applicationIdentifier = "com.varandel.lanedefence";
  // Base addresses of the two web services; local dev servers unless deployed otherwise.
  std::string promoServer = "http://127.0.0.1:8470/";
  std::string nativeAdServer = "http://127.0.0.1:8471";
  std::string publisherId = "varandel-games";
  // Store pages are storeBase + "store/apps/details?id=...".
  std::string storeBase = "https://play.google.com/";
  std::string makerStoreName = "Varandel Games";
  std::string privacyPolicyUrl = "https://varandel.example/privacy";
  // Store identifiers of the publisher's apps that count as installed on this desktop,
  // comma-separated; none by default, as a desktop has none of them.
  std::string installedApps;
  // Whether the start-up starts the house ads (the promotion feed and the full-screen one).
  bool houseAds = false;

  // The ad network our ad stand-ins sit on: "none" (every request fails to load at once, as an
  // SDK does without a connection, and nothing offers a video) or "test" (the simulated network
  // below, for development and the tests).
  std::string adNetwork = "none";
  // How our ad stand-ins' test network behaves. Loads answer after the latency (real seconds),
  // filled at each unit's or placement's rate (0 to 1, drawn from the game's seeded generator).
  double adLatencySeconds = 2;
  double interstitialFillRate = 1;
  double startupInterstitialFillRate = 1;
  double rewardedFillRate = 1;
  double videoFillRate = 1;          // the video SDK's default placement
  double rewardedVideoFillRate = 1;  // its placement "rewardedVideo"
  // "none" lets the network and the viewer decide; the others force every load or show:
  // "nofill", "loadfail" (with adFailMessage), "skipped", "finished".
  std::string adForcedOutcome = "none";
  std::string adFailMessage = "Network error";
  double adCloseAfterSeconds = 5;  // an interstitial's countdown before it can be closed
  double adVideoSeconds = 15;      // a video's length
  double adSkipAfterSeconds = 5;   // when a video can be skipped
  double adRetrySeconds = 30;      // a video placement without fill asks again

  bool operator==(const Settings&) const = default;
};

struct SettingsResult {
  std::optional<Settings> settings;
  std::string error;  // when there are no settings: one sentence saying what is wrong and where
};

// The words adNetwork accepts.
inline constexpr std::string_view kAdNetworks = "none|test";
// The words adForcedOutcome accepts.
inline constexpr std::string_view kAdOutcomes = "none|nofill|loadfail|skipped|finished";

// Reads `file` (a JSON object of key to value; a key it leaves out keeps its fallback), then
// applies each override in order. An override is "key=value", as written after --set.
SettingsResult LoadSettings(const std::filesystem::path& file,
                            const std::vector<std::string>& overrides);

// config/settings.json in the source tree, which ships with the game.
std::filesystem::path DefaultSettingsFile();

// Every key the file and --set accept, for help texts and for checking the shipped file.
std::vector<std::string_view> SettingKeys();

// How --set reads the value of a number key: all of the text, and a finite number.
std::optional<double> ParseSettingNumber(std::string_view text);

}  // namespace vd
