/*
 * Answers the game's feed, native-ad, statistics and picture requests over HTTP from a sample
 * folder, and can spoil the answers on request. Each listener passes its requests to Handle, which
 * records them, sends /dev/ paths to the admin part, and otherwise looks up a fault, works out the
 * normal answer and sends it whole or damaged. Listeners share one set of contents, faults and
 * records under a single mutex, as handlers run on server threads. Stop wakes delayed answers
 * before it joins those threads.
 */
#include "tools/PromoDevServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#ifndef VARANDEL_PROMO_SAMPLE_DIR
#error "VARANDEL_PROMO_SAMPLE_DIR must name tools/promo-sample"
#endif

namespace vd::dev {
namespace {

using nlohmann::json;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("promo dev server: cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Substitute(std::string text, std::string_view base) {
  constexpr std::string_view kMark = "{base}";
  // The search goes on after the inserted text, so a base that itself held the mark could not make
  // this loop forever.
  for (size_t at = text.find(kMark); at != std::string::npos;
       at = text.find(kMark, at + base.size()))
    text.replace(at, kMark.size(), base);
  return text;
}

// Picture names are plain file names: nothing that could reach outside the folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

std::string PictureType(std::string_view name) {
  return name.ends_with(".png") ? "image/png" : "image/jpeg";
}

std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12x" stops short of the end, empty text is an error, and
  // "-5" is refused for its sign.
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

// Reads KIND, KIND:ARGUMENT or either with @/PATH behind it. For example,
// "delay:3000@/api/app_get" becomes a Delay of 3000 ms for paths starting with /api/app_get. On
// failure it returns nothing and fills in the error text.
std::optional<Fault> ParseFault(std::string_view text, std::string& error) {
  Fault fault;
  if (const size_t at = text.rfind("@/"); at != std::string_view::npos) {
    // One past the @, so the path keeps its leading slash.
    fault.path = std::string(text.substr(at + 1));
    text = text.substr(0, at);
  }
  // Split at the first colon only, so a redirect address keeps its own colons. Without a colon the
  // whole text is the kind.
  const size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view arg = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  // Fails both for text that is no number and for one above the limit: "status:600" is refused
  // with a limit of 599. The error is set here, so callers only have to return.
  const auto needNumber = [&](long long max) -> std::optional<long long> {
    const auto n = Number(arg);
    if (!n || *n > max)
      error = "fault \"" + std::string(kind) + "\" needs a number up to " + std::to_string(max) +
              ", got \"" + std::string(arg) + "\"";
    return n && *n <= max ? n : std::nullopt;
  };
  if (kind == "delay") {
    const auto n = needNumber(600'000);
    if (!n) return std::nullopt;
    fault.kind = Fault::Kind::Delay;
    fault.milliseconds = static_cast<int>(*n);
  } else if (kind == "status") {
    const auto n = needNumber(599);
    if (!n) return std::nullopt;
    fault.kind = Fault::Kind::Status;
    fault.status = static_cast<int>(*n);
  } else if (kind == "garbage") {
    fault.kind = Fault::Kind::Garbage;
  } else if (kind == "truncate") {
    fault.kind = Fault::Kind::Truncate;
  } else if (kind == "broken-picture") {
    fault.kind = Fault::Kind::BrokenPicture;
  } else if (kind == "redirect") {
    if (arg.empty()) {
      error = "fault \"redirect\" needs an address";
      return std::nullopt;
    }
    fault.kind = Fault::Kind::Redirect;
    fault.location = std::string(arg);
  } else if (kind == "oversize") {
    const auto n = needNumber(1LL << 30);
    if (!n) return std::nullopt;
    fault.kind = Fault::Kind::Oversize;
    fault.bytes = static_cast<size_t>(*n);
  } else {
    error = "unknown fault \"" + std::string(kind) +
            "\" (delay, status, garbage, truncate, broken-picture, redirect, oversize)";
    return std::nullopt;
  }
  return fault;
}

std::filesystem::path PromoDevServer::SampleFolder() {
  return VARANDEL_PROMO_SAMPLE_DIR;
}

PromoDevServer::PromoDevServer(const std::filesystem::path& folder) {
  feed_ = ReadFile(folder / "feed.json");
  const std::filesystem::path nativeFile = folder / "native.json";
  // Parsing without exceptions turns malformed JSON into a value that is no array, so it ends in
  // the same error as a wrong shape. An empty list is refused too, because Normal takes a
  // remainder by its size.
  const json answers = json::parse(ReadFile(nativeFile), nullptr, false);
  if (!answers.is_array() || answers.empty())
    throw std::runtime_error("promo dev server: " + nativeFile.string() +
                             " must hold a JSON array of answers");
  // Kept as text, because the base address is filled in for each request and depends on the
  // listener.
  for (const json& answer : answers)
    native_.push_back(answer.dump(2));
  std::error_code ignored;
  // With the error code given, a folder that cannot be opened yields no entries, and the server
  // starts without pictures.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "pictures", ignored))
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      if (IsPlainName(name)) pictures_[name] = ReadFile(entry.path());
    }
}

PromoDevServer::~PromoDevServer() {
  // The listener threads use this object and must be joined before its members go; destroying a
  // joinable std::thread would end the program.
  Stop();
}

// Returns the bound port, or -1 when binding fails. It can be called again for another host, and
// each listener keeps its own base while sharing the contents.
int PromoDevServer::Listen(const std::string& host, int port) {
  auto server = std::make_unique<httplib::Server>();
  const int bound =
      port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return -1;
  {
    std::lock_guard lock(mutex_);
    // Lets the server listen again after a Stop; with the flag still set, delayed answers would
    // give up at once.
    stopping_ = false;
  }
  // A host with a colon is an IPv6 literal, which needs brackets in a URL to keep its colons apart
  // from the port's.
  const bool ipv6 = host.find(':') != std::string::npos;
  std::string base = "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(bound);
  // The base is captured by copy, since the local string is moved into the listener below, and so
  // each listener's answers point back to itself.
  server->Get(".*", [this, base](const httplib::Request& request, httplib::Response& response) {
    Handle(base, request, response);
  });
  // The web version of the game is a page of another origin: every answer may be read by it,
  // and its requests with the native-ad headers are let through the browser's preflight.
  server->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  server->Options(".*", [](const httplib::Request& request, httplib::Response& response) {
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", "GET");
    response.set_header("Access-Control-Allow-Headers",
                        request.get_header_value("Access-Control-Request-Headers"));
    response.set_header("Access-Control-Max-Age", "600");
  });
  // Taken before the move: the server object stays where it is when its unique_ptr changes hands,
  // so the thread's pointer remains good.
  httplib::Server* raw = server.get();
  listeners_.push_back(
      {std::move(server), std::thread([raw] { raw->listen_after_bind(); }), std::move(base)});
  // A stop before the loop runs would be lost and leave it listening for good.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!raw->is_running() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void PromoDevServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex and announced before the joins. Otherwise a handler sleeping through a
    // long delay, up to 600 seconds, would hold up its thread's join.
    stopping_ = true;
  }
  stopped_.notify_all();
  for (auto& l : listeners_) {
    l.server->stop();
    if (l.thread.joinable()) l.thread.join();
  }
  // Only after the joins, because the threads still use the servers owned by this list.
  listeners_.clear();
}

std::string PromoDevServer::base() const {
  return listeners_.empty() ? std::string() : listeners_.front().base;
}

void PromoDevServer::SetFeed(std::string text) {
  std::lock_guard lock(mutex_);
  feed_ = std::move(text);
}

void PromoDevServer::SetNative(std::string text) {
  std::lock_guard lock(mutex_);
  // The list shrinks to one answer but never to none, so the remainder in Normal stays defined.
  // The counter starts again with it.
  native_.assign(1, std::move(text));
  nextNative_ = 0;
}

void PromoDevServer::SetPicture(const std::string& name, std::string bytes) {
  std::lock_guard lock(mutex_);
  pictures_[name] = std::move(bytes);
}

void PromoDevServer::AddFault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void PromoDevServer::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void PromoDevServer::SetLogger(std::function<void(const std::string&)> logger) {
  std::lock_guard lock(mutex_);
  logger_ = std::move(logger);
}

// Returns a copy made under the lock, so the caller can go through it while requests keep
// arriving.
std::vector<StatisticsReport> PromoDevServer::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::vector<std::string> PromoDevServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t PromoDevServer::CountRequests(std::string_view pathPrefix) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(requests_.begin(), requests_.end(),
                    [&](const std::string& target) { return target.starts_with(pathPrefix); }));
}

std::optional<Fault> PromoDevServer::FaultFor(std::string_view path) const {
  std::lock_guard lock(mutex_);
  // The first fault added wins when several match, so a later one for the same path has no effect
  // until the faults are cleared. The copy stays valid even if that happens during the answer.
  for (const Fault& f : faults_)
    if (path.starts_with(f.path)) return f;
  return std::nullopt;
}

bool PromoDevServer::WaitOrStop(int milliseconds) {
  std::unique_lock lock(mutex_);
  // True when the full time has passed, false when the server is stopping. The wait releases the
  // mutex, so other requests are served meanwhile.
  return !stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return stopping_; });
}

PromoDevServer::Answer PromoDevServer::Normal(const std::string& base,
                                              const httplib::Request& request) {
  std::lock_guard lock(mutex_);
  const std::string& path = request.path;
  if (path == "/get_ads.php") return {200, "application/json", Substitute(feed_, base)};
  if (path == "/api/app_get") {
    // The answers take turns: with three of them, requests get 0, 1, 2 and then 0 again.
    const std::string& answer = native_[nextNative_++ % native_.size()];
    return {200, "application/json", Substitute(answer, base)};
  }
  if (path == "/api/app_statistics") {
    // The report is read from the request's headers; one that is absent is recorded as an empty
    // string.
    reports_.push_back({request.get_header_value("action"), request.get_header_value("proCode"),
                        request.get_header_value("publisherID"),
                        request.get_header_value("deviceId"),
                        request.get_header_value("appPackage")});
    return {200, "application/json", R"({"msg":"Success"})"};
  }
  constexpr std::string_view kPictures = "/pictures/";
  if (path.starts_with(kPictures)) {
    const std::string_view name = std::string_view(path).substr(kPictures.size());
    // The name is checked before the lookup, so even a picture added through SetPicture is found
    // only under a plain name.
    const auto it = IsPlainName(name) ? pictures_.find(name) : pictures_.end();
    if (it != pictures_.end()) return {200, PictureType(name), it->second};
  }
  return {404, "application/json", R"({"msg":"not found"})"};
}

void PromoDevServer::Handle(const std::string& base, const httplib::Request& request,
                            httplib::Response& response) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before any delay, so a test can see a request that is still waiting for its answer.
    // The target includes the query string.
    requests_.push_back(request.target);
  }
  // Admin paths skip the faults, or a fault covering every path could not be cleared over HTTP.
  if (request.path.starts_with("/dev/")) {
    HandleAdmin(request, response);
  } else {
    const std::optional<Fault> fault = FaultFor(request.path);
    using K = Fault::Kind;
    if (fault && fault->kind == K::Delay && !WaitOrStop(fault->milliseconds)) {
      response.status = 503;
      return;
    }
    // Worked out even when a fault replaces it: a report is still recorded and the native answers
    // still move on under a status fault.
    Answer answer = Normal(base, request);
    // Without a fault the kind is set to Delay, because a finished delay and no fault both lead to
    // the normal answer.
    const K kind = fault ? fault->kind : K::Delay;
    if (!fault || kind == K::Delay) {
      response.status = answer.status;
      bytesSent_ += answer.body.size();
      response.set_content(answer.body, answer.type);
    } else if (kind == K::Status) {
      response.status = fault->status;
      response.set_content("error " + std::to_string(fault->status), "text/plain");
    } else if (kind == K::Garbage) {
      response.set_content("<html>\x01\x02 this is {not JSON", "application/json");
    } else if (kind == K::BrokenPicture) {
      // A correct PNG signature with text behind it, so a check of the first bytes passes and only
      // decoding fails.
      response.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + "no picture here", "image/png");
    } else if (kind == K::Redirect) {
      response.status = 302;
      response.set_header("Location", fault->location);
    } else if (kind == K::Truncate) {
      // Shared with the provider, which httplib calls after this function has returned and the
      // local answer is gone.
      auto body = std::make_shared<std::string>(std::move(answer.body));
      response.set_content_provider(
          body->size(), answer.type, [this, body](size_t offset, size_t, httplib::DataSink& sink) {
            // The full size is announced but only half is sent: a body of 1001 bytes stops after
            // 500.
            const size_t half = body->size() / 2;
            if (offset < half && sink.write(body->data() + offset, half - offset))
              bytesSent_ += half - offset;
            return false;  // hangs up before the rest
          });
    } else if (kind == K::Oversize) {
      const size_t total = fault->bytes;
      response.set_chunked_content_provider(
          "application/json", [this, total](size_t offset, httplib::DataSink& sink) {
            // Spaces in pieces of up to 64 KiB, so a large total never sits in memory. With 100000
            // bytes the pieces are 65536 and 34464, and the second one ends the answer.
            const std::string chunk(std::min<size_t>(64 * 1024, total - offset), ' ');
            if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
            bytesSent_ += chunk.size();
            if (offset + chunk.size() >= total) sink.done();
            return true;
          });
    }
  }
  // Copied under the lock and called outside it, so a logger may call back into this server
  // without a deadlock.
  std::function<void(const std::string&)> logger;
  {
    std::lock_guard lock(mutex_);
    logger = logger_;
  }
  // httplib fills in 200 after the handler when none was set.
  const int status = response.status < 0 ? 200 : response.status;
  if (logger) logger("GET " + request.target + " " + std::to_string(status));
}

void PromoDevServer::HandleAdmin(const httplib::Request& request, httplib::Response& response) {
  if (request.path == "/dev/fault") {
    // Clearing goes first, so a request with both parameters adds no fault.
    if (request.has_param("clear")) {
      ClearFaults();
      response.set_content("faults cleared\n", "text/plain");
      return;
    }
    std::string error;
    // A missing parameter reads as empty text, which is no known kind and is answered with 400 and
    // the list of kinds.
    const auto fault = ParseFault(request.get_param_value("set"), error);
    if (!fault) {
      response.status = 400;
      response.set_content(error + "\n", "text/plain");
      return;
    }
    // Goes behind the faults already there, so an earlier one that matches the same path still
    // comes first.
    AddFault(*fault);
    response.set_content("fault added\n", "text/plain");
  } else if (request.path == "/dev/reports") {
    json out = json::array();
    for (const auto& r : reports())
      out.push_back({{"action", r.action},
                     {"proCode", r.proCode},
                     {"publisherID", r.publisherID},
                     {"deviceId", r.deviceId},
                     {"appPackage", r.appPackage}});
    response.set_content(out.dump(2) + "\n", "application/json");
  } else {
    response.status = 404;
    response.set_content("admin: /dev/fault?set=FAULT, /dev/fault?clear, /dev/reports\n",
                         "text/plain");
  }
}

}  // namespace vd::dev
