#pragma once
// Debug and error channels of the runtime. Lines go to standard error (or wherever the sink
// says); tests install a recorder to read what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Debug, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view line);
  static void Error(std::string_view line);

  // Replaces where lines go; returns the previous sink. An empty sink restores standard error.
  static Sink SetSink(Sink sink);
  // Lines below this level are dropped (headless runs keep debug lines off by default).
  static void SetMinimumLevel(LogLevel level);
};

// Text from outside (a server's answer, an address it gave) as a log line may hold it: at most
// `maxBytes` of it, control characters written as \n, \r, \t or \xNN, and the full length noted
// when it is cut ("... (1048576 bytes)"). Every line that carries such text goes through this,
// so a hostile answer can neither flood the log nor drive the terminal.
inline constexpr size_t kMaxLoggedBytes = 300;
std::string LogSafe(std::string_view text, size_t maxBytes = kMaxLoggedBytes);

// Installs a sink that keeps every line for the lifetime of the object; restores the old one.
class LogRecorder {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  Log::Sink previous_;
};

}  // namespace rt
