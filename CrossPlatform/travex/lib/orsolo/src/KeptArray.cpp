#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"

#include <system_error>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/plist/File.h"

namespace corvane::orsolo {

std::optional<plist::Array> ReadKeptArray(const std::filesystem::path& file, size_t maxSize, const char* what) {
  std::error_code error;
  if (file.empty()) return std::nullopt;
  if (!std::filesystem::exists(file, error)) {
    if (error)
      ORSOLO_LOG(kWarning, "Ignoring the %s in '%s': %s\n", what, file.string().c_str(), error.message().c_str());
    return std::nullopt;
  }
  auto bytes = plist::readFile(file, maxSize);
  auto value =
      bytes ? plist::read(std::span<const uint8_t>(*bytes)) : plist::Result<plist::Value>(plist::Error{bytes.error()});
  const plist::Array* entries = value ? value->asArray() : nullptr;
  if (!entries) {
    ORSOLO_LOG(kWarning, "Ignoring the %s in '%s': %s\n", what, file.string().c_str(),
               value ? "not an array" : value.error().c_str());
    return std::nullopt;
  }
  return *entries;
}

bool WriteKeptArray(const std::filesystem::path& file, plist::Array entries, const char* what, bool& failing) {
  auto written = plist::writePropertyListFile(file, plist::Value(std::move(entries)), plist::Format::Binary);
  if (written) {
    failing = false;
    return true;
  }
  if (!std::exchange(failing, true)) ORSOLO_LOG(kWarning, "Unable to keep the %s: %s\n", what, written.error().c_str());
  return false;
}

}  // namespace corvane::orsolo
