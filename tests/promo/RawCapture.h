#pragma once
// A bare HTTP listener on loopback that keeps the raw head of every request (so the order of
// headers can be seen) and answers each with one fixed response: a JSON body, or with
// `verbatim` the bytes of the whole response, status line and headers included.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdtest {

class RawCapture {
 public:
  explicit RawCapture(std::string body, bool verbatim = false)
      : body_(std::move(body)), verbatim_(verbatim) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawCapture() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  RawCapture(const RawCapture&) = delete;
  RawCapture& operator=(const RawCapture&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Requests for "/moved" are answered with a redirect to `location` from now on.
  void RedirectMovedTo(std::string location) {
    std::lock_guard lock(mutex_);
    location_ = std::move(location);
  }
  std::vector<std::string> heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void Serve() {
    while (true) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      std::string location;
      {
        std::lock_guard lock(mutex_);
        heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
        if (head.starts_with("GET /moved ")) location = location_;
      }
      const std::string response = verbatim_ ? body_
                                   : location.empty()
                                       ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                         "Content-Length: " +
                                             std::to_string(body_.size()) +
                                             "\r\nConnection: close\r\n\r\n" + body_
                                       : "HTTP/1.1 302 Found\r\nLocation: " + location +
                                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      // The client may hang up early (on a refused answer): no SIGPIPE for that.
      for (size_t sent = 0; sent < response.size();) {
        const ssize_t n =
            ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(client);
    }
  }

  std::string body_;
  bool verbatim_ = false;
  std::string location_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
};

// The header lines of a raw request head, without the request line.
inline std::vector<std::string> HeaderLines(const std::string& head) {
  std::vector<std::string> lines;
  size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    // For "GET / HTTP/1.1\r\na: 1\r\nb: 2" the first search has skipped the request line; this one
    // ends "a: 1", and then npos takes "b: 2" to the end of the head.
    const size_t next = head.find("\r\n", at + 2);
    lines.push_back(head.substr(at + 2, next == std::string::npos ? next : next - at - 2));
    at = next;
  }
  return lines;
}

}  // namespace vdtest
