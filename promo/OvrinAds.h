#pragma once
// The house-ads provider: fetches the publisher's list of promoted apps once per run and hands
// out their creatives one at a time, from one cursor shared by every display.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Picture.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace vd::Tandril {

struct App;

// One creative of a promoted app.
struct Ad {
  std::optional<std::string> id;
  std::optional<std::string> type;   // "button", "landscape" or "portrait"
  std::optional<std::string> media;  // address of the picture
  std::optional<rt::Sprite> sprite;  // made by the icon display from the downloaded picture
  App* app = nullptr;                // set when the provider hands the creative out
};

struct App {
  std::optional<std::string> id;
  std::optional<std::string> app_name;
  std::optional<std::string> platform;
  std::optional<std::string> identifier;  // store package name
  std::optional<std::string> icon;
  std::vector<Ad> ads;

  // Asks the device afresh each time; an app it cannot answer for counts as not installed.
  bool isInstalled() const;
};

// Base of every display of promotion creatives; told by the provider when the feed is there.
class AdDispaly : public rt::Behaviour {
 public:
  virtual void AdReadyToLoad() {}
};

class OvrinAds : public rt::Behaviour {
 public:
  struct OvrinResponse {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<std::vector<App>> apps;

    // None when the text is not a JSON object. Values of the wrong kind are left absent and
    // each is named in `problems`.
    static std::optional<OvrinResponse> FromJson(std::string_view text,
                                                 std::vector<std::string>& problems);
  };

  // The one provider; reads as none before Init (and once its engine is gone).
  static rt::Ref<OvrinAds> ads;

  std::shared_ptr<OvrinResponse> response;  // none until the feed has arrived
  std::vector<rt::Ref<AdDispaly>> allDispalys;
  std::string identifier;
  int adIndex = 0;

  // Creates and starts the provider in the running engine; later calls do nothing.
  static void Init(std::string_view identifier);
  // The next creative for an icon display, or for a full-screen one by the screen's shape.
  // They share the records with the provider, which keeps them for the run.
  static std::shared_ptr<Ad> GetIconAd();
  static std::shared_ptr<Ad> GetInterstitialAd();
  static void RegisterDisplay(AdDispaly& display);
  static void UnRegisterDisplay(AdDispaly& display);

  void Awake() override;
  void init(std::string_view appIdentifier);

 private:
  // `failures`: failed transfers in a row before this one, for the pause before the next try.
  rt::Routine LoadAdsData(int failures = 0);
  std::shared_ptr<Ad> NextAd(bool icon);

  // The feed arrives when the network says; its draw comes from a generator of its own, so the
  // battle's random sequence is the same with house ads or without.
  rt::Random random_;
};

using OvrinResponse = OvrinAds::OvrinResponse;

}  // namespace vd::Tandril
