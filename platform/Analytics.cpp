#include "platform/Analytics.h"

#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace rt {

FileAnalytics::FileAnalytics(std::filesystem::path file, TimeSource now)
    : file_(std::move(file)), now_(now ? std::move(now) : TimeSource(&FileAnalytics::UtcNow)) {}

std::string FileAnalytics::UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(text.data(), length);
}

void FileAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
  nlohmann::ordered_json line;
  line["event"] = std::string(name);
  auto& p = line["params"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params)
    p[key] = value;
  line["time"] = now_();
  // Texts that are not UTF-8 are written with replacement characters rather than refused.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Opened for each event: they are few, and a file moved or removed meanwhile is simply
  // started again.
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  if (out) out << text << '\n' << std::flush;
  if (!out) {
    std::string error = "analytics: cannot write event \"";
    error.append(name);
    error += "\" to ";
    error += file_.string();
    Log::Error(error);
  }
}

}  // namespace rt
