#pragma once
// What the house-ads displays share: the deployment values they read, the addresses they build
// and the way they start transfers.
#include <optional>
#include <string>
#include <string_view>

#include "config/Settings.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Web.h"

namespace vd::Tandril {

// The settings the house ads read (server addresses, the store, the publisher, the app's own
// identifier). The shipped ones until start-up hands over the game's.
const Settings& PromoSettings();
void UsePromoSettings(const Settings& settings);

// `base` followed by `path` (which starts with '/'), with one '/' between them whether or not
// the base ends in one.
std::string JoinAddress(std::string_view base, std::string_view path);

// The store's details page of an app. The identifier comes from a server, so it is
// percent-encoded: it must not add keys of its own to the address.
std::string StorePage(std::string_view appIdentifier);
// Opens the store page of the promoted app; an app the feed gave no identifier has no page, so
// nothing opens and the log says so.
void OpenStorePage(rt::Engine& engine, const std::optional<std::string>& appIdentifier,
                   std::string_view who);

// Letters, digits, '.' and '_', not empty: what may stand unescaped in the feed's address.
bool IsAppIdentifier(std::string_view text);

// A GET through the engine's web service; without one (a bare engine) it fails at once.
rt::WebTransferRef FetchText(rt::Engine& engine, std::string url, rt::WebHeaders headers = {});
rt::WebTransferRef FetchPicture(rt::Engine& engine, std::string url);

// Failed transfers are tried again after a pause that grows: 3 s after the first failure, twice
// as long after each one after it, never more than a few minutes. A failure that would only
// repeat (permanent()) is not tried again in this run.
inline constexpr double kFirstRetrySeconds = 3;
inline constexpr double kMaxRetrySeconds = 180;
// The pause after the `failures`-th failure in a row (from 1).
double RetrySeconds(int failures);
// Logs on the error channel that `who` gives up on `transfer` for this run; for a picture, its
// address is remembered, so that no display of this run downloads it again.
void GiveUp(std::string_view who, const rt::WebTransfer& transfer, bool picture);
// Forgets the pictures given up on (a new run, in tests).
void ForgetFailedPictures();

// The error text of a finished transfer as the displays write it.
inline std::string ErrorLine(const rt::WebTransfer& transfer) {
  return "ERROR: " + rt::LogSafe(transfer.error());
}

// Hands an address to the device; logs and does nothing without a system service.
void OpenAddress(rt::Engine& engine, std::string_view address);

}  // namespace vd::Tandril
