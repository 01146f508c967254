#pragma once
// Reading a file a person names on the command line (a script, the settings): only a regular
// file, and only up to a size, so that /dev/zero, a FIFO or a device can neither fill the memory
// nor block the start.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rt {

// Larger than any script or settings file a person writes.
inline constexpr size_t kMaxSmallFileBytes = size_t{4} << 20;

// The whole file, or nullopt with `problem` saying why not ("is not a regular file", "is larger
// than 4 MiB", the system's reason).
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::string& problem,
                                         size_t maxBytes = kMaxSmallFileBytes);

}  // namespace rt
