#pragma once
// The device's services in a browser: addresses open in a new tab, the device id is kept in
// the page's storage, and none of the publisher's phone apps is installed (unless the
// settings say so, as on the desktop).
#include <string>
#include <vector>

#include "platform/System.h"

namespace web {

class BrowserSystem final : public rt::System {
 public:
  explicit BrowserSystem(std::vector<std::string> installedApps)
      : installed_(std::move(installedApps)) {}

  // Made once from the browser's random source and kept under "varandel/device-id".
  std::string DeviceUniqueIdentifier() override;
  std::optional<std::string> InstalledPackage(std::string_view identifier) override;

 protected:
  // A new tab, with no way back to this page for what it shows.
  bool Launch(const std::string& address) override;

 private:
  std::vector<std::string> installed_;
  std::string deviceId_;
};

}  // namespace web
