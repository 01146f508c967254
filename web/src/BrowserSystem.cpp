#include "BrowserSystem.h"

#include <emscripten.h>

#include <algorithm>
#include <random>

#include "platform/Log.h"

namespace web {
namespace {

// clang-format off
EM_JS(int, vd_open_tab, (const char* address), {
  try {
    const tab = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
    // With "noopener" the browser hands back no window even when it opened one.
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, vd_device_id, (char* inout, int size), {
  const name = "varandel/device-id";
  let id = null;
  try { id = window.localStorage.getItem(name); } catch (e) {}
  if (id && id.length === 32 && !/[^0-9a-f]/.test(id)) { stringToUTF8(id, inout, size); return; }
  try { window.localStorage.setItem(name, UTF8ToString(inout)); } catch (e) {}
});
// clang-format on

}  // namespace

std::string BrowserSystem::DeviceUniqueIdentifier() {
  if (!deviceId_.empty()) return deviceId_;
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  while (id.size() < 32) {
    unsigned value = source();
    for (int i = 0; i < 8 && id.size() < 32; ++i, value >>= 4)
      id += kHex[value & 15];
  }
  // The page keeps the first id it made; a new one is kept only when there is none.
  char buffer[33] = {};
  std::copy(id.begin(), id.end(), buffer);
  vd_device_id(buffer, sizeof buffer);
  return deviceId_ = buffer;
}

std::optional<std::string> BrowserSystem::InstalledPackage(std::string_view identifier) {
  if (std::find(installed_.begin(), installed_.end(), identifier) == installed_.end())
    return std::nullopt;
  return std::string(identifier);
}

bool BrowserSystem::Launch(const std::string& address) {
  if (vd_open_tab(address.c_str())) return true;
  rt::Log::Error("the browser did not open " + address);
  return false;
}

}  // namespace web
