#include "platform/Web.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/Background.h"
#include "platform/Engine.h"
#include "platform/Log.h"

// Where there are threads, the transfers run on one of their own; a browser's fetch needs none.
#ifdef __EMSCRIPTEN__
#define VARANDEL_WEB_WORKER 0
#else
#define VARANDEL_WEB_WORKER 1
#endif

namespace rt {

struct WebTransferWriter {
  static void Finish(WebTransfer& t, std::string error) {
    t.error_ = std::move(error);
    t.done_ = true;
  }
  static void SetStatus(WebTransfer& t, long status) { t.status_ = status; }
  static void FinishForGood(WebTransfer& t, std::string error) {
    t.permanent_ = true;
    Finish(t, std::move(error));
  }
  static void SetText(WebTransfer& t, std::string text) { t.text_ = std::move(text); }
  static void SetPicture(WebTransfer& t, std::shared_ptr<const Picture> p) {
    t.picture_ = std::move(p);
  }
  static std::shared_ptr<WebTransfer> Make(std::string url) {
    auto t = std::make_shared<WebTransfer>();
    t->url_ = std::move(url);
    return t;
  }
};

namespace {

using W = WebTransferWriter;

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Header names are tokens; values may hold anything printable but no line structure.
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsAlnum(c) && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)
      return false;
  return true;
}
bool IsHeaderValue(std::string_view value) {
  for (char c : value)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

// The address is cut short: it may come from a server, and an error line must stay a line.
std::string Describe(const std::string& url, std::string_view problem) {
  return "GET " + LogSafe(url, 160) + ": " + std::string(problem);
}

std::string MiB(size_t bytes) {
  return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                        : std::to_string(bytes) + " bytes";
}

// "scheme://host:port" of an address, with the scheme's port when none is written and the
// host in lower case; empty when curl cannot read it.
std::string Origin(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return {};
  std::string origin;
  char *scheme = nullptr, *host = nullptr, *port = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin = std::string(scheme) + "://" + host + ":" + port;
    for (char& c : origin)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return origin;
}

// More than any answer of ours needs; curl itself takes up to 100 KiB a line.
constexpr size_t kMaxHeaderBytes = size_t{64} << 10;

// What curl says of an answer that is not HTTP: a broken or foreign status line, a header it
// cannot read (or one line too long to hold: "out of memory"), a body it cannot unpack.
bool IsMalformedAnswer(CURLcode code) {
  return code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL ||
         code == CURLE_OUT_OF_MEMORY || code == CURLE_BAD_CONTENT_ENCODING;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

namespace {

// One transfer as it was asked for, in copies of its own: the curl side never touches a
// WebTransfer, which belongs to the main loop.
struct Request {
  std::uint64_t id = 0;
  std::string url;     // the address first asked for, named in every message
  WebHeaders headers;  // checked; sent only to `origin`
  std::string origin;  // scheme, host and port of the address first asked for
  bool picture = false;
  size_t limit = 0;
};

// What became of a transfer: a failure, a text, or a picture's bytes still to decode.
struct Outcome {
  std::uint64_t id = 0;
  long status = 0;
  std::string error;
  bool permanent = false;
  bool decode = false;
  std::string body;
};

// One hop of a transfer in flight: the easy handle and what it has received so far.
struct Running {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  Request request;
  long redirects = 0;  // hops so far
  bool tooLarge = false;
  size_t headerBytes = 0;
  bool headersTooLarge = false;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Running() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }
};

// The curl side: the multi handle and its transfers. Used by one thread only, the worker's
// (or the main loop's, where there are no threads); what it finishes waits in `outcomes`.
class Transfers {
 public:
  explicit Transfers(const Web::Limits& limits) : limits_(limits), multi_(curl_multi_init()) {}
  ~Transfers() {
    if (!multi_) return;
    for (auto& r : running_)
      curl_multi_remove_handle(multi_, r->easy);
    running_.clear();
    curl_multi_cleanup(multi_);
  }
  Transfers(const Transfers&) = delete;
  Transfers& operator=(const Transfers&) = delete;

  bool ready() const { return multi_ != nullptr; }
  bool busy() const { return !running_.empty(); }

  void Start(Request request) {
    auto r = std::make_unique<Running>();
    const std::string url = request.url;
    r->request = std::move(request);
    Launch(std::move(r), url);
  }

  // Moves every transfer on without waiting; those that end join `outcomes`.
  void Step() {
    if (running_.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      auto it = std::find_if(running_.begin(), running_.end(),
                             [easy](const auto& r) { return r->easy == easy; });
      if (it == running_.end()) continue;
      curl_multi_remove_handle(multi_, easy);
      // Out of the list first: a redirect's next hop joins it.
      const std::unique_ptr<Running> done = std::move(*it);
      running_.erase(it);
      Finish(*done, code);
    }
  }

#if VARANDEL_WEB_WORKER
  // Sleeps until a socket of a transfer stirs, Wake is called or `ms` pass.
  void Wait(int ms) {
    curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
  }
  // Ends a Wait early; the one call another thread may make.
  void Wake() {
    curl_multi_wakeup(multi_);
  }
#endif

  std::vector<Outcome> outcomes;

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& r = *static_cast<Running*>(user);
    const size_t n = size * count;
    if (r.body.size() + n > r.request.limit) {
      r.tooLarge = true;
      return 0;  // anything but n stops the transfer
    }
    r.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char*, size_t size, size_t count, void* user) {
    auto& r = *static_cast<Running*>(user);
    const size_t n = size * count;
    r.headerBytes += n;
    if (r.headerBytes > kMaxHeaderBytes) {
      r.headersTooLarge = true;
      return 0;
    }
    return n;
  }

  void End(const Running& r, std::string error, bool permanent = false, long status = 0) {
    Outcome o;
    o.id = r.request.id;
    o.status = status;
    o.error = std::move(error);
    o.permanent = permanent;
    outcomes.push_back(std::move(o));
  }

  // Starts one hop of a transfer at `url`. Redirects are followed here rather than by curl,
  // which would send our headers (device and publisher ids) to whatever host a server names:
  // they go only to the host and port they were meant for.
  void Launch(std::unique_ptr<Running> r, const std::string& url) {
    if (Origin(url) == r->request.origin) {
      for (const auto& [name, value] : r->request.headers) {
        // "Name:" alone would tell curl to drop the header; "Name;" sends it empty.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        r->headerList = curl_slist_append(r->headerList, line.c_str());
      }
    }
    r->easy = curl_easy_init();
    if (!r->easy) {
      End(*r, Describe(r->request.url, "cannot start a transfer"));
      return;
    }
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->request.limit));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Varandel");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headerList);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfers::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfers::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      End(*r, Describe(r->request.url, "cannot start a transfer"));
      return;
    }
    running_.push_back(std::move(r));
  }

  // A redirect answer of this hop: the next hop, or why not. True when it was one.
  bool FollowRedirect(Running& r, long status) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
      return false;
    char* location = nullptr;
    curl_easy_getinfo(r.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location) return false;  // a 3xx without a place to go is an answer like any other
    const std::string& url = r.request.url;
    const std::string target = location;
    if (r.redirects >= limits_.maxRedirects) {
      End(r, Describe(url, "more than " + std::to_string(limits_.maxRedirects) + " redirects"),
          true, status);
      return true;
    }
    if (!IsWebAddress(target)) {
      End(r,
          Describe(url, "redirected to " + LogSafe(target, 160) +
                            ", not a well-formed http or https address"),
          true, status);
      return true;
    }
    auto next = std::make_unique<Running>();
    next->request = r.request;
    next->redirects = r.redirects + 1;
    Launch(std::move(next), target);
    return true;
  }

  void Finish(Running& r, CURLcode code) {
    const std::string& url = r.request.url;
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      End(r, Describe(url, "the body is larger than " + MiB(r.request.limit)), true, status);
    } else if (r.headersTooLarge) {
      End(r,
          Describe(url, "the answer's headers are larger than " +
                            std::to_string(kMaxHeaderBytes >> 10) + " KiB"),
          true, status);
    } else if (IsMalformedAnswer(code)) {
      // The server answered, but not in HTTP: asking again gets the same answer.
      End(r,
          Describe(url, "not an HTTP answer (" +
                            LogSafe(r.errorText[0] ? r.errorText : curl_easy_strerror(code), 160) +
                            ")"),
          true, status);
    } else if (code != CURLE_OK) {
      // Unreachable, timed out, cut off: another try may pass. (Redirects are ours to follow.)
      End(r, Describe(url, r.errorText[0] ? r.errorText : curl_easy_strerror(code)), false, status);
    } else if (FollowRedirect(r, status)) {
      return;  // the next hop goes on; its end finishes the transfer
    } else if (status >= 400) {
      // A refusal of the request itself repeats; a busy or failing server may recover.
      const bool repeats = status < 500 && status != 408 && status != 429;
      End(r, Describe(url, "HTTP status " + std::to_string(status)), repeats, status);
    } else {
      Outcome o;
      o.id = r.request.id;
      o.status = status;
      o.decode = r.request.picture;
      o.body = std::move(r.body);
      outcomes.push_back(std::move(o));
    }
  }

  const Web::Limits limits_;
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Running>> running_;
};

#if VARANDEL_WEB_WORKER
// The transfers on a thread of their own: a TLS handshake (tens of milliseconds of loading
// and checking certificates) or a slow name lookup never holds up a frame. The main loop
// hands requests over and picks the outcomes up in its poll, so what the game sees still
// changes at one point of the frame.
class TransferThread {
 public:
  explicit TransferThread(const Web::Limits& limits) : transfers_(limits) {
    if (transfers_.ready()) thread_ = std::thread([this] { Run(); });
  }
  ~TransferThread() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    transfers_.Wake();
    thread_.join();
  }
  TransferThread(const TransferThread&) = delete;
  TransferThread& operator=(const TransferThread&) = delete;

  bool ready() const { return thread_.joinable(); }
  void Start(Request request) {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(std::move(request));
    }
    transfers_.Wake();
  }
  // The outcomes so far, in the order the transfers ended.
  std::vector<Outcome> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
  }

 private:
  void Run() {
    std::vector<Request> asked;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        asked.swap(asked_);
      }
      for (Request& request : asked)
        transfers_.Start(std::move(request));
      asked.clear();
      transfers_.Step();
      if (!transfers_.outcomes.empty()) {
        std::lock_guard lock(mutex_);
        for (Outcome& o : transfers_.outcomes)
          done_.push_back(std::move(o));
        transfers_.outcomes.clear();
      }
      // curl shortens the wait to its own next timeout; idle, only Wake ends it early.
      transfers_.Wait(transfers_.busy() ? 100 : 10'000);
    }
  }

  Transfers transfers_;  // the worker's alone, but for Wake
  std::mutex mutex_;
  std::vector<Request> asked_;
  std::vector<Outcome> done_;
  bool stopping_ = false;
  std::thread thread_;
};
#endif

// A picture whose bytes have arrived and are being decoded off the main loop.
struct Decoding {
  std::shared_ptr<WebTransfer> transfer;
  std::shared_ptr<Pending<DecodedPicture>> picture;
};

}  // namespace

struct Web::Impl {
  Limits limits;
#if VARANDEL_WEB_WORKER
  std::unique_ptr<TransferThread> transfers;
#else
  std::unique_ptr<Transfers> transfers;  // no threads: stepped in Poll
#endif
  std::uint64_t lastId = 0;
  std::map<std::uint64_t, std::shared_ptr<WebTransfer>> waiting;  // handed over, not yet back
  std::vector<Decoding> decoding;

  // curl (and the TLS library under it) is set up for the first transfer, not at start-up: a
  // run that fetches nothing never pays for it, nor starts a thread.
  explicit Impl(Limits l) : limits(l) {}
  bool SetUp() {
    if (!transfers) {
      GlobalInit();
#if VARANDEL_WEB_WORKER
      transfers = std::make_unique<TransferThread>(limits);
#else
      transfers = std::make_unique<Transfers>(limits);
#endif
    }
    return transfers->ready();
  }
  ~Impl() {
    transfers.reset();  // the worker stops; what it had in hand goes with it
    for (auto& [id, transfer] : waiting)
      W::Finish(*transfer, Describe(transfer->url(), "cancelled, the web service closed"));
    for (auto& d : decoding)
      W::Finish(*d.transfer, Describe(d.transfer->url(), "cancelled, the web service closed"));
  }

  std::shared_ptr<const WebTransfer> Start(std::string url, const WebHeaders& headers,
                                           bool picture) {
    auto transfer = W::Make(url);
    if (!IsWebAddress(url)) {
      W::FinishForGood(*transfer, Describe(url, "not a well-formed http or https address"));
      return transfer;
    }
    for (const auto& [name, value] : headers) {
      if (!IsHeaderName(name)) {
        W::FinishForGood(*transfer,
                         Describe(url, "\"" + name + "\" is not a header name; not sent"));
        return transfer;
      }
      if (!IsHeaderValue(value)) {
        W::FinishForGood(*transfer, Describe(url, "header \"" + name +
                                                      "\" holds a line break or another control "
                                                      "character; not sent"));
        return transfer;
      }
    }
    if (!SetUp()) {
      W::Finish(*transfer, Describe(url, "cannot start a transfer"));
      return transfer;
    }
    Request request;
    request.id = ++lastId;
    request.origin = Origin(url);
    request.url = std::move(url);
    request.headers = headers;
    request.picture = picture;
    request.limit = picture ? limits.maxPictureBytes : limits.maxTextBytes;
    waiting.emplace(request.id, transfer);
    transfers->Start(std::move(request));
    return transfer;
  }

  void Deliver(Outcome& o) {
    const auto it = waiting.find(o.id);
    if (it == waiting.end()) return;
    const std::shared_ptr<WebTransfer> transfer = std::move(it->second);
    waiting.erase(it);
    WebTransfer& t = *transfer;
    W::SetStatus(t, o.status);
    if (!o.error.empty()) {
      if (o.permanent)
        W::FinishForGood(t, std::move(o.error));
      else
        W::Finish(t, std::move(o.error));
    } else if (o.decode) {
      // Decoding a large picture takes longer than a frame: the transfer is done when the
      // worker is, and Poll finishes it on the main loop.
      auto decoded = InBackground([body = std::move(o.body)] {
        return DecodePicture(
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
      });
      decoding.push_back({transfer, std::move(decoded)});
    } else {
      W::SetText(t, std::move(o.body));
      W::Finish(t, {});
    }
  }

  void FinishDecoded() {
    for (auto it = decoding.begin(); it != decoding.end();) {
      if (!it->picture->isDone()) {
        ++it;
        continue;
      }
      WebTransfer& t = *it->transfer;
      DecodedPicture& decoded = it->picture->value();
      if (!decoded.picture) {
        W::FinishForGood(t, Describe(t.url(), decoded.error));
      } else {
        W::SetPicture(t, std::move(decoded.picture));
        W::Finish(t, {});
      }
      it = decoding.erase(it);
    }
  }

  void Poll() {
    FinishDecoded();
    if (waiting.empty()) return;
#if VARANDEL_WEB_WORKER
    std::vector<Outcome> outcomes = transfers->Take();
#else
    transfers->Step();
    std::vector<Outcome> outcomes = std::exchange(transfers->outcomes, {});
#endif
    for (Outcome& o : outcomes)
      Deliver(o);
    // A picture decoded inline (no worker thread) is ready at once.
    FinishDecoded();
  }
};

std::shared_ptr<const WebTransfer> WebTransfer::Failed(std::string url, std::string error,
                                                       bool permanent) {
  auto t = W::Make(std::move(url));
  if (permanent)
    W::FinishForGood(*t, Describe(t->url(), error));
  else
    W::Finish(*t, Describe(t->url(), error));
  return t;
}

Web::Web() : Web(Limits{}) {}

Web::Web(Limits limits) : impl_(std::make_shared<Impl>(limits)) {}

Web::~Web() {
  if (engine_ && Engine::Current() == engine_ && engine_->web() == this) engine_->SetWeb(nullptr);
}

void Web::Attach(Engine& engine) {
  engine_ = &engine;
  engine.SetWeb(this);
  // The engine cannot drop a poller, so it holds the transfers weakly and outlives us safely.
  engine.AddPoller([weak = std::weak_ptr<Impl>(impl_)] {
    if (auto impl = weak.lock()) impl->Poll();
  });
}

WebTransferRef Web::Get(std::string url, WebHeaders headers) {
  return impl_->Start(std::move(url), headers, false);
}

WebTransferRef Web::GetPicture(std::string url, WebHeaders headers) {
  return impl_->Start(std::move(url), headers, true);
}

void Web::Poll() {
  impl_->Poll();
}

size_t Web::inFlight() const {
  return impl_->waiting.size() + impl_->decoding.size();
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A DNS name or IPv4 address: dot-separated non-empty labels of letters, digits and '-', none
// starting with '-' (which no name does, and a program handed the address could take for an
// option).
bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (c == '-' && label == 0) {
      return false;
    } else if (IsAlnum(c) || c == '-') {
      ++label;
    } else {
      return false;
    }
  }
  return label > 0;
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Path, query and fragment: the characters a URL may hold unescaped, and %XX escapes.
bool IsUrlTail(std::string_view tail) {
  constexpr std::string_view kMarks = "-._~:/?#@!$&'()*+,;=";
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (c == '%') {
      if (i + 2 >= tail.size() || !IsHexDigit(tail[i + 1]) || !IsHexDigit(tail[i + 2]))
        return false;
      i += 2;
    } else if (!IsAlnum(c) && kMarks.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

// An absolute http(s) address with a host and nothing else: no user info, spaces or other schemes.
bool IsWebAddress(std::string_view text) {
  size_t start = 0;
  if (StartsWithIgnoringCase(text, "http://"))
    start = 7;
  else if (StartsWithIgnoringCase(text, "https://"))
    start = 8;
  else
    return false;
  const size_t end = std::min(text.find_first_of("/?#", start), text.size());
  const std::string_view authority = text.substr(start, end - start);
  std::string_view host = authority;
  std::optional<std::string_view> port;
  if (authority.starts_with('[')) {
    // An IPv6 literal such as [::1].
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 3) return false;
    const std::string_view address = authority.substr(1, close - 1);
    if (address.find(':') == std::string_view::npos) return false;
    for (char c : address)
      if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else {
    if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (!IsHostName(host)) return false;
  }
  if (port && !IsPort(*port)) return false;
  return IsUrlTail(text.substr(end));
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace rt
