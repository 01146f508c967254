/*
 * Builds store addresses from the settings and feed values, and starts text and picture transfers
 * through the engine's web service. Picture addresses given up on are kept in the current engine's
 * run state: GiveUp adds them, FetchPicture looks there before it starts a download, and
 * ForgetFailedPictures empties the list. These three need a running engine, while the settings are
 * one static object shared by all callers.
 */
#include "promo/PromoSupport.h"

#include <algorithm>
#include <map>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/System.h"

namespace vd::Tandril {
namespace {

Settings& Current() {
  static Settings settings;
  return settings;
}

// Picture addresses whose download failed in a way that would only repeat, with the reason.
using FailedMap = std::map<std::string, std::string, std::less<>>;
FailedMap& FailedPictures() {
  return rt::Engine::Current()->RunState<FailedMap>();
}

}  // namespace

const Settings& PromoSettings() {
  return Current();
}

// Copies the values into the static object, so references handed out earlier by PromoSettings stay
// valid and see the new ones.
void UsePromoSettings(const Settings& settings) {
  Current() = settings;
}

std::string JoinAddress(std::string_view base, std::string_view path) {
  // Drops every trailing slash, so "base//" and "/x" give "base/x".
  while (!base.empty() && base.back() == '/')
    base.remove_suffix(1);
  return std::string(base) + std::string(path);
}

// Only the identifier is encoded: "a&b" ends as "a%26b" and stays one value.
std::string StorePage(std::string_view appIdentifier) {
  return JoinAddress(PromoSettings().storeBase, "/store/apps/details?id=") +
         rt::PercentEncode(appIdentifier);
}

void OpenStorePage(rt::Engine& engine, const std::optional<std::string>& appIdentifier,
                   std::string_view who) {
  if (!appIdentifier || appIdentifier->empty()) {
    rt::Log::Error(std::string(who) +
                   ": the app has no identifier in the feed; no store page opened");
    return;
  }
  OpenAddress(engine, StorePage(*appIdentifier));
}

bool IsAppIdentifier(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

rt::WebTransferRef FetchText(rt::Engine& engine, std::string url, rt::WebHeaders headers) {
  if (!engine.web()) return rt::WebTransfer::Failed(std::move(url), "no web service");
  return engine.web()->Get(std::move(url), std::move(headers));
}

// Doubles once per failure after the first: 1 gives 3 s, 2 gives 6, 3 gives 12, and 7 reaches 192,
// which is cut to 180. The loop ends at the cap, so a large count costs no extra rounds.
double RetrySeconds(int failures) {
  double seconds = kFirstRetrySeconds;
  for (int i = 1; i < failures && seconds < kMaxRetrySeconds; ++i)
    seconds *= 2;
  return std::min(seconds, kMaxRetrySeconds);
}

void GiveUp(std::string_view who, const rt::WebTransfer& transfer, bool picture) {
  rt::Log::Error(std::string(who) + ": not tried again this run, it would fail the same way");
  // emplace keeps the first reason if the address is already listed.
  if (picture) FailedPictures().emplace(transfer.url(), transfer.error());
}

void ForgetFailedPictures() {
  FailedPictures().clear();
}

rt::WebTransferRef FetchPicture(rt::Engine& engine, std::string url) {
  // Marked permanent so that the caller gives up at once instead of scheduling another try.
  if (const auto it = FailedPictures().find(url); it != FailedPictures().end())
    return rt::WebTransfer::Failed(std::move(url), "not downloaded again this run", true);
  if (!engine.web()) return rt::WebTransfer::Failed(std::move(url), "no web service");
  return engine.web()->GetPicture(std::move(url));
}

void OpenAddress(rt::Engine& engine, std::string_view address) {
  if (!engine.system()) {
    rt::Log::Error("not opened, no system service: " + rt::LogSafe(address));
    return;
  }
  engine.system()->OpenURL(address);
}

}  // namespace vd::Tandril
