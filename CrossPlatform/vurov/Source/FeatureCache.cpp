#include "CrossPlatform/vurov/Source/FeatureCache.h"

#include <utility>

#include "CrossPlatform/vurov/Source/FeatureCacheFileNames.h"
#include "CrossPlatform/vurov/Source/PrivateFile.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";
constexpr Byte kCacheSwid = 0x0A;
// The cache of one device holds a few KB; a file far beyond that is not one of ours.
constexpr size_t kMaxCacheFileSize = 1024 * 1024;

std::string redacted(const std::string& text) { return RedactUsername(text); }

}  // namespace

FeatureCache::FeatureCache(uint32_t pid, std::string device_path, bool generic_cache, FirmwareText& fwinfo,
                           StartWriteTimer start_write_timer)
    : m_pid(pid),
      m_device_path(std::move(device_path)),
      m_generic_cache(generic_cache),
      m_fwinfo(fwinfo),
      m_start_write_timer(std::move(start_write_timer)) {}

std::vector<Byte> FeatureCache::cache_form(std::vector<Byte> bytes) {
  if (bytes.size() >= 4) bytes[3] = static_cast<Byte>((bytes[3] & 0xF0) | kCacheSwid);
  return bytes;
}

std::string FeatureCache::persistent_path() const {
  std::lock_guard lock(m_path_mutex);
  return m_persistent_path;
}

std::string FeatureCache::cache_file_path() const {
  return feature_cache_file_name(persistent_path(), m_pid, m_device_path);
}

std::string FeatureCache::cache_file_path_generic() const {
  return feature_cache_generic_file_name(persistent_path(), m_pid);
}

void FeatureCache::persistent_data_directory(const std::string& directory) {
  VUROV_TRACE(kTag, 2, "pid=0x%x dir=%s", m_pid, redacted(directory).c_str());
  {
    std::lock_guard lock(m_path_mutex);
    m_persistent_path = directory;
  }
  if (!directory.empty()) perform_cache_read();
}

std::optional<FeatureCacheDocument> FeatureCache::read_document(const std::string& path,
                                                                const char* absent_line) const {
  std::string text;
  switch (read_private_file(path, text, kMaxCacheFileSize)) {
    case PrivateFileRead::Read:
      break;
    case PrivateFileRead::Absent:
      VUROV_TRACE(kTag, 2, "%s", absent_line);
      return std::nullopt;
    case PrivateFileRead::Refused:
      VUROV_TRACE(kTag, 1, "refusing cache file %s: not a regular file owned by the user", redacted(path).c_str());
      return std::nullopt;
    case PrivateFileRead::TooLarge:
      VUROV_TRACE(kTag, 1, "refusing cache file %s: larger than %zu bytes", redacted(path).c_str(),
                  kMaxCacheFileSize);
      return std::nullopt;
  }
  std::string error;
  auto document = parse_feature_cache_document(std::move(text), &error);
  if (!document) {
    VUROV_TRACE(kTag, 1, "cache file %s is not well-formed XML (%s), ignoring it", redacted(path).c_str(),
                error.c_str());
  }
  return document;
}

void FeatureCache::perform_cache_read() {
  const std::string directory = persistent_path();
  VUROV_TRACE(kTag, 2, "Device::perform_cache_read enter m_persistent_path=%s", redacted(directory).c_str());
  if (directory.empty()) {
    VUROV_TRACE(kTag, 2, "data cache dir is empty");
    return;
  }
  const std::string own = feature_cache_file_name(directory, m_pid, m_device_path);
  VUROV_TRACE(kTag, 2, "Device::perform_cache_read reading file %s", redacted(own).c_str());
  auto document = read_document(own, "cache file does not exist");
  if (!document) {
    if (!m_generic_cache) return;
    const std::string generic = feature_cache_generic_file_name(directory, m_pid);
    VUROV_TRACE(kTag, 2, "file does not exist, trying generic file %s", redacted(generic).c_str());
    document = read_document(generic, "generic file does not exist either");
    if (!document) return;
    // The device's own file is written at the next write.
    m_cache_dirty = true;
  }

  if (document->has_cache) {
    const std::string known = m_fwinfo.get();
    if (!known.empty() && known != document->fw) {
      VUROV_TRACE(kTag, 2, "cache is incorrect version (%s != %s)... invalidating", document->fw.c_str(),
                  known.c_str());
      m_cache_dirty = true;
    } else {
      m_fwinfo.set(document->fw);
      std::lock_guard lock(m_cache_mutex);
      for (auto& [command, response] : document->entries) {
        m_feature_cache.try_emplace(std::move(command), std::move(response));
      }
    }
  }
  VUROV_TRACE(kTag, 2, "Device::perform_cache_read exit");
}

void FeatureCache::perform_cache_write() {
  std::lock_guard writing(m_write_mutex);
  m_cache_dirty = false;
  const std::string directory = persistent_path();
  if (directory.empty()) {
    VUROV_TRACE(kTag, 2, "feature cache path is empty");
    return;
  }
  const std::string fw = m_fwinfo.get();
  if (fw.empty()) {
    VUROV_TRACE(kTag, 2, "m_fwinfo is empty");
    return;
  }
  const std::string document = print_feature_cache_document(fw, m_device_path, snapshot());

  const std::string own = feature_cache_file_name(directory, m_pid, m_device_path);
  if (write_private_file(own, document)) {
    VUROV_TRACE(kTag, 2, "wrote feature cache to file %s", redacted(own).c_str());
  } else {
    VUROV_TRACE(kTag, 2, "failed to write cache to file %s", redacted(own).c_str());
  }
  if (m_generic_cache) {
    const std::string generic = feature_cache_generic_file_name(directory, m_pid);
    if (write_private_file(generic, document)) {
      VUROV_TRACE(kTag, 2, "wrote feature cache to generic file %s", redacted(generic).c_str());
    } else {
      VUROV_TRACE(kTag, 2, "failed to write cache to generic file %s", redacted(generic).c_str());
    }
  }
}

std::optional<std::vector<Byte>> FeatureCache::lookup(const std::vector<Byte>& command, uint32_t swid) const {
  if (command.size() < 4) return std::nullopt;
  const std::vector<Byte> key = cache_form(command);
  std::vector<Byte> response;
  {
    std::lock_guard lock(m_cache_mutex);
    const auto found = m_feature_cache.find(key);
    if (found == m_feature_cache.end()) return std::nullopt;
    response = found->second;
  }
  if (response.empty()) return std::nullopt;
  if (response.size() >= 4) response[3] = static_cast<Byte>((response[3] & 0xF0) | (swid & 0x0F));
  return response;
}

bool FeatureCache::store(const std::vector<Byte>& command, const std::vector<Byte>& response, uint32_t swid) {
  if (command.size() < 4 || response.size() < 4) return false;
  if ((command[3] & 0x0F) != (swid & 0x0F) || (response[3] & 0x0F) != (swid & 0x0F)) return false;
  std::lock_guard lock(m_cache_mutex);
  m_feature_cache[cache_form(command)] = cache_form(response);
  m_cache_dirty = true;
  if (m_start_write_timer) m_start_write_timer(kWriteDelayMs);
  return true;
}

void FeatureCache::forget() {
  std::lock_guard lock(m_cache_mutex);
  m_feature_cache.clear();
  m_cache_dirty = true;
}

FeatureCacheEntries FeatureCache::snapshot() const {
  std::lock_guard lock(m_cache_mutex);
  return m_feature_cache;
}

size_t FeatureCache::size() const {
  std::lock_guard lock(m_cache_mutex);
  return m_feature_cache.size();
}

}  // namespace vurov
