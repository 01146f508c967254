#pragma once
// Web transfers: HTTP GETs run by libcurl in the background of the main loop. A routine starts
// one, then waits until it is done; the engine polls the transfers once a frame (step 5, before
// routines resume), so a frame never waits for the network.
//
//   auto transfer = web.Get(url);
//   co_await rt::WaitFor(transfer);
//   if (transfer->failed()) ... transfer->error() ...
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Picture.h"
#include "platform/Routine.h"

namespace rt {

class Engine;

// Request headers, sent in this order.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

class WebTransfer {
 public:
  // A transfer that never started, e.g. because there is no web service.
  static std::shared_ptr<const WebTransfer> Failed(std::string url, std::string error,
                                                   bool permanent = false);

  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  // Transport errors, HTTP error statuses, oversized bodies and pictures that do not decode.
  bool failed() const { return done_ && !error_.empty(); }
  const std::string& error() const { return error_; }
  // A failure that would only repeat: a body over the cap, a picture that does not decode, a
  // 4xx answer, too many redirects or one to another scheme, an address or header refused.
  // Other failures (unreachable, timed out, cut off, 5xx) may pass on a later try.
  bool permanent() const { return failed() && permanent_; }
  // The HTTP status of the last response; 0 when none came.
  long status() const { return status_; }
  // The body of a text transfer.
  const std::string& text() const { return text_; }
  // The decoded picture of a picture transfer.
  const std::shared_ptr<const Picture>& picture() const { return picture_; }

 private:
  friend struct WebTransferWriter;  // the web service fills transfers in
  std::string url_;
  bool done_ = false;
  std::string error_;
  bool permanent_ = false;
  long status_ = 0;
  std::string text_;
  std::shared_ptr<const Picture> picture_;
};

using WebTransferRef = std::shared_ptr<const WebTransfer>;

// Resumes a routine once the transfer is done. Use this rather than writing
// `co_await rt::WaitUntil([transfer] {...})`: g++ 12 destroys a lambda that is a temporary of a
// co_await expression twice, which releases the captured transfer twice.
inline detail::WaitAwaiter WaitFor(const WebTransferRef& transfer) {
  return WaitUntil([transfer] { return transfer->isDone(); });
}

class Web {
 public:
  struct Limits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    size_t maxTextBytes = size_t{2} << 20;
    size_t maxPictureBytes = size_t{8} << 20;
    long maxRedirects = 5;
  };

  Web();
  explicit Web(Limits limits);
  // Transfers still running end as failed. Detaches from the engine if that one still runs.
  ~Web();
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  // Becomes the engine's web service and is polled by its frame loop from now on.
  void Attach(Engine& engine);

  // Only http and https addresses are fetched, and redirects only lead to those. A header
  // value with a line break or another control character is refused: values can come from a
  // server, and must not add headers of their own.
  WebTransferRef Get(std::string url, WebHeaders headers = {});
  // The same, with the body decoded as a PNG or JPEG picture.
  WebTransferRef GetPicture(std::string url, WebHeaders headers = {});

  // Moves the transfers on without waiting and finishes those that are done (pictures once
  // they are decoded, which happens off the main loop).
  void Poll();
  size_t inFlight() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  Engine* engine_ = nullptr;
};

// An absolute http or https address with a host, written only with the characters an address
// may hold (no spaces, quotes or control characters).
bool IsWebAddress(std::string_view address);
// `text` with every byte but letters, digits and "-._~" written as %XX, for a value placed in
// an address.
std::string PercentEncode(std::string_view text);

}  // namespace rt
