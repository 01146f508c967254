#pragma once
// A stand-in for the publisher's two web services, for development and tests. It serves the
// promotion feed ("/get_ads.php") and the native-ad service ("/api/app_get",
// "/api/app_statistics") from a folder of sample data, with the pictures under "/pictures/",
// records the statistics reports it receives, and misbehaves on request.
//
// In the sample files "{base}" stands for the server's own address, e.g. http://127.0.0.1:8470.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vd::dev {

// One way of answering wrongly, for requests whose path starts with `path` (empty: all).
struct Fault {
  enum class Kind {
    Delay,          // waits `milliseconds`, then answers as usual
    Status,         // answers with `status` and a short text
    Garbage,        // a body that is not JSON
    Truncate,       // promises the whole body, sends half, hangs up
    BrokenPicture,  // a PNG signature followed by nonsense
    Redirect,       // 302 to `location`
    Oversize,       // a body of `bytes` spaces, chunked, without a length
  };
  Kind kind = Kind::Status;
  std::string path;
  int milliseconds = 0;
  int status = 500;
  std::string location;
  size_t bytes = 0;
};

// "KIND[:ARG][@PATH]", e.g. "status:503@/get_ads.php", "delay:2000", "garbage",
// "truncate@/pictures/", "broken-picture", "redirect:ftp://x/y@/pictures/", "oversize:3000000".
std::optional<Fault> ParseFault(std::string_view text, std::string& error);

struct StatisticsReport {
  std::string action, proCode, publisherID, deviceId, appPackage;
};

class PromoDevServer {
 public:
  // tools/promo-sample in the source tree.
  static std::filesystem::path SampleFolder();

  // Reads feed.json, native.json (an array of answers, given in turn) and pictures/*.
  // Throws std::runtime_error naming the file that cannot be read.
  explicit PromoDevServer(const std::filesystem::path& folder = SampleFolder());
  ~PromoDevServer();
  PromoDevServer(const PromoDevServer&) = delete;
  PromoDevServer& operator=(const PromoDevServer&) = delete;

  // Listens on host:port (0: any free port) in the background; may be called for several
  // ports. Returns the port, or -1 when it cannot listen there.
  int Listen(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  // The address of the first listener, e.g. "http://127.0.0.1:41234".
  std::string base() const;

  void SetFeed(std::string text);
  // One answer to every creative request from now on.
  void SetNative(std::string text);
  void SetPicture(const std::string& name, std::string bytes);
  void AddFault(Fault fault);
  void ClearFaults();
  // Called with one line per request answered ("GET /get_ads.php?... 200").
  void SetLogger(std::function<void(const std::string&)> logger);

  std::vector<StatisticsReport> reports() const;
  // The request targets (path and query) in the order they came.
  std::vector<std::string> requests() const;
  size_t CountRequests(std::string_view pathPrefix) const;
  // Body bytes handed to clients so far (what a soak counts as traffic).
  size_t bytesSent() const { return bytesSent_.load(); }

 private:
  struct Listener {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::string base;
  };
  struct Answer {
    int status = 200;
    std::string type = "application/json";
    std::string body;
  };
  void Handle(const std::string& base, const httplib::Request& request,
              httplib::Response& response);
  void HandleAdmin(const httplib::Request& request, httplib::Response& response);
  Answer Normal(const std::string& base, const httplib::Request& request);
  std::optional<Fault> FaultFor(std::string_view path) const;
  bool WaitOrStop(int milliseconds);

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::string feed_;
  std::vector<std::string> native_;
  size_t nextNative_ = 0;
  std::map<std::string, std::string, std::less<>> pictures_;
  std::vector<Fault> faults_;
  std::vector<StatisticsReport> reports_;
  std::vector<std::string> requests_;
  std::function<void(const std::string&)> logger_;
  std::vector<Listener> listeners_;
  std::atomic<size_t> bytesSent_{0};
};

}  // namespace vd::dev
