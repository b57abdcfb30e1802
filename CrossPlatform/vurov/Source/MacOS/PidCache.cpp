#include "CrossPlatform/vurov/Source/MacOS/PidCache.h"

#include <filesystem>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/plist/File.h"

namespace vurov {
namespace {
constexpr const char* kTag = "MacOSBus";

std::string redacted(const std::string& text) { return RedactUsername(text); }
}  // namespace

std::string PidCache::path() const {
  if (m_directory.empty()) return {};
  return (std::filesystem::path(m_directory) / kFileName).string();
}

void PidCache::setDirectory(const std::string& directory) {
  VUROV_TRACE(kTag, 3, "MacOSBus::persistent_data_directory %s", redacted(directory).c_str());
  m_directory = directory;
  if (m_directory.empty()) return;
  const std::string file = path();
  VUROV_TRACE(kTag, 3, "MacOSBus cache path: %s", redacted(file).c_str());
  auto read = plist::readPropertyListFile(file);
  if (read && read->isDict()) {
    for (const auto& entry : *read->asDict()) {
      auto value = entry.value.readInteger();
      if (!value) {
        VUROV_TRACE(kTag, 1, "MacOSBus cache entry %s is not a number, skipped", redacted(entry.key).c_str());
        continue;
      }
      m_pids[entry.key] = static_cast<int32_t>(*value);
      VUROV_TRACE(kTag, 3, "MacOSBus cache merge from file: %s 0x%04x", redacted(entry.key).c_str(),
                  static_cast<unsigned>(*value));
    }
  } else if (read) {
    VUROV_TRACE(kTag, 1, "MacOSBus cache file %s holds no dictionary, ignored", redacted(file).c_str());
  }
  savePidCache();
}

bool PidCache::lookupPid(const std::string& address, int32_t& pid) const {
  auto it = m_pids.find(address);
  bool found = it != m_pids.end();
  if (found) pid = it->second;
  VUROV_TRACE(kTag, 3, "MacOSBus::lookupPid %s 0x%04x returned %d", address.c_str(), static_cast<unsigned>(pid),
              found ? 1 : 0);
  return found;
}

void PidCache::cachePid(const std::string& address, int32_t pid) {
  VUROV_TRACE(kTag, 3, "MacOSBus::cachePid %s 0x%04x", address.c_str(), static_cast<unsigned>(pid));
  auto it = m_pids.find(address);
  if (it != m_pids.end() && it->second == pid) return;
  m_pids[address] = pid;
  savePidCache();
}

bool PidCache::savePidCache() {
  if (m_directory.empty()) return false;
  VUROV_TRACE(kTag, 3, "MacOSBus::savePidCache");
  plist::Dictionary dict;
  for (const auto& [address, pid] : m_pids) {
    dict.set(address, plist::Value(static_cast<int64_t>(pid)));
    VUROV_TRACE(kTag, 3, "MacOSBus cache save to file: %s 0x%04x", redacted(address).c_str(),
                static_cast<unsigned>(pid));
  }
  const std::string file = path();
  VUROV_TRACE(kTag, 3, "MacOSBus cache path: %s", redacted(file).c_str());
  auto written = plist::writePropertyListFile(file, plist::Value(std::move(dict)), plist::Format::Xml);
  if (!written) {
    VUROV_TRACE(kTag, 0, "MacOSBus could not write the product-id cache: %s", redacted(written.error()).c_str());
    return false;
  }
  return true;
}

}  // namespace vurov
