#pragma once
// A picture slot fed by the native-ad service: each time it is enabled it asks for one
// creative, shows its picture, reports the impression, and reports and opens the creative's
// link when tapped. Separate from the promotion feed, with its own server and records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UI.h"
#include "platform/Web.h"

namespace vd::Tandril {

// Where a slot stands; sent to the service as its number.
enum class PlacementID { MainMenu = 1, Pause = 2, LevelFinish = 3, Exit = 4 };

class NativeAd : public rt::Behaviour {
 public:
  // The service's answer.
  struct App {
    std::optional<std::string> msg;  // "Success" when a creative is delivered
    std::optional<std::string> creative_video;
    std::optional<std::string> creative_img;
    std::optional<std::string> click_url;
    std::optional<std::string> creative_type;
    std::optional<std::string> pro_code;

    // None when the text is not a JSON object; wrong kinds are left absent and named.
    static std::optional<App> FromJson(std::string_view text, std::vector<std::string>& problems);
  };

  std::string publisherID;
  PlacementID placementID = PlacementID::Exit;
  std::optional<std::string> mediaURL;
  std::optional<std::string> clickURL;
  std::optional<std::string> proCode;
  rt::Ref<rt::RawImage> icon;  // the raw image on the slot's own object

  NativeAd();

  void destroy();

  void Awake() override;
  void OnEnable() override;
  void OnPointerClick(rt::PointerEvent&) override;

 private:
  // `failures`: failed transfers in a row before this one, for the pause before the next try.
  rt::Routine FetechAd(int failures = 0);
  rt::Routine LoadAd(int failures = 0);
  rt::Routine ReportClick();
  rt::WebTransferRef SendReport(std::string_view action);
  static void LogReport(const rt::WebTransfer& report);
  void ShowIcon(bool shown);
};

}  // namespace vd::Tandril
