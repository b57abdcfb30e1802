#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"

#include <system_error>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/plist/File.h"

namespace corvane::orsolo {
namespace {

// A kept file that cannot be taken is said in the layer's log, and once (it is read once,
// at the start) in the agent's: the layer's log is off unless asked for, and a kept state
// lost to a bad file must be told where the user looks.
void Ignoring(const std::filesystem::path& file, const char* what, const std::string& reason) {
  ORSOLO_LOG(kWarning, "Ignoring the %s in '%s': %s\n", what, file.string().c_str(), reason.c_str());
  platform_log::write(platform_log::Level::Warning, LayerLog::kTag, "Ignoring the %s in '%s': %s", what,
                      file.string().c_str(), reason.c_str());
}

}  // namespace

std::optional<plist::Array> ReadKeptArray(const std::filesystem::path& file, size_t maxSize, const char* what) {
  std::error_code error;
  if (file.empty()) return std::nullopt;
  if (!std::filesystem::exists(file, error)) {
    if (error) Ignoring(file, what, error.message());
    return std::nullopt;
  }
  auto bytes = plist::readFile(file, maxSize);
  auto value =
      bytes ? plist::read(std::span<const uint8_t>(*bytes)) : plist::Result<plist::Value>(plist::Error{bytes.error()});
  const plist::Array* entries = value ? value->asArray() : nullptr;
  if (!entries) {
    Ignoring(file, what, value ? "not an array" : value.error());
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
