#pragma once
// Dates as ISO 8601 text.

#include <chrono>
#include <string>

namespace additions {

// "yyyy-MM-dd'T'HH:mm:ssZ" in UTC, so always ending in "Z" (2001-01-01T00:00:00Z).
std::string iso8601String(std::chrono::system_clock::time_point date);

}  // namespace additions
