#pragma once
// Reads a gesture log back: the file into memory, inflated when it is gzip-compressed
// (refused past 64 MiB inflated), parsed as XML, and the times of its elements.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace touch {

inline constexpr size_t kGestureLogMaxSize = size_t{64} << 20;

struct GestureLogDocument {
  pugi::xml_document document;
  std::string error;  // why nothing was read: a description and details
  bool ok() const { return error.empty(); }
  pugi::xml_node root() const { return document.document_element(); }
};

// The file's bytes, inflated; nullopt (with the reason) when it cannot be read, is not
// valid gzip, or is larger than the limit.
std::optional<std::string> readGestureLogBytes(const std::filesystem::path& path, std::string& error);
// Parses bytes (plain or gzip-compressed) of a log.
std::unique_ptr<GestureLogDocument> parseGestureLog(std::string_view bytes);
std::unique_ptr<GestureLogDocument> readGestureLog(const std::filesystem::path& path);

// The time of a report, event or fingers element: `sec` × 10^9 truncated, or, when that
// is 0 and there is no `sec`, the `time` attribute.
uint64_t gestureLogElementTime(const pugi::xml_node& element);

}  // namespace touch
