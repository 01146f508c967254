#pragma once
// Debug, warning and error channels of the runtime. With a log file set, every line goes to it
// (rotated at kLogFileLimit, one old copy kept); the terminal shows warnings and errors, and
// debug lines too when verbose. Tests install a recorder to read what was written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Debug, Warning, Error };

// A log file grows to this size, then becomes "<name>.1" (replacing the older copy).
inline constexpr std::uintmax_t kLogFileLimit = 1 << 20;

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);

  // Replaces where lines go; returns the previous sink. An empty sink restores the file and
  // the terminal.
  static Sink SetSink(Sink sink);
  // Lines below this level are dropped everywhere.
  static void SetMinimumLevel(LogLevel level);
  // Every line from now on is appended to `file` too; an empty path closes it. False (and no
  // file) when it cannot be opened.
  static bool SetFile(const std::filesystem::path& file);
  // Debug lines on the terminal too.
  static void SetVerbose(bool verbose);
  // Where the terminal's lines go (standard error unless a test says otherwise).
  static void SetTerminal(std::FILE* terminal);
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
