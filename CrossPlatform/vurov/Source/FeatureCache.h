#pragma once
// The persistent feature cache of one device: the answers to cacheable commands, in
// cache form (the software-id nibble of byte 3 replaced by 0xA), kept in memory in
// ascending key order and stored in an XML file per device (and, with GenericCache, one per
// product id) tied to the device's firmware text.
//
// Locks: m_cache_mutex guards the entries and is never held while a file is opened; the
// firmware text's own lock is taken alone, never together with m_cache_mutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureCacheDocument.h"
#include "CrossPlatform/vurov/Source/FirmwareText.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class FeatureCache {
 public:
  // Starts the device's cache_write_timer (10000 ms) unless it runs already.
  using StartWriteTimer = std::function<void(uint32_t milliseconds)>;
  static constexpr uint32_t kWriteDelayMs = 10000;

  FeatureCache(uint32_t pid, std::string device_path, bool generic_cache, FirmwareText& fwinfo,
               StartWriteTimer start_write_timer);

  // ---- files ----
  // Takes the directory (ending with a separator) and reads the cache from it at once; an
  // empty directory only stops reading and writing.
  void persistent_data_directory(const std::string& directory);
  // Merges the own file, or the generic one, into memory (entries held already win).
  void perform_cache_read();
  // Writes memory to the own file and, with GenericCache, to the generic file.
  void perform_cache_write();
  std::string cache_file_path() const;
  std::string cache_file_path_generic() const;

  // ---- the request loop ----
  // The stored response to `command` with `swid` put into byte 3, when a non-empty one is held.
  std::optional<std::vector<Byte>> lookup(const std::vector<Byte>& command, uint32_t swid) const;
  // Stores a device's answer; false (nothing stored) when either side is shorter than four
  // bytes or does not carry `swid`.
  bool store(const std::vector<Byte>& command, const std::vector<Byte>& response, uint32_t swid);

  // ---- forgetting ----
  // Empties memory and marks it dirty; the files stay.
  void forget();

  bool dirty() const { return m_cache_dirty; }
  FeatureCacheEntries snapshot() const;
  size_t size() const;

  // The cache form of a command or response: byte 3's low nibble set to 0xA.
  static std::vector<Byte> cache_form(std::vector<Byte> bytes);

 private:
  std::string persistent_path() const;
  // The document text of `path` when it can be used: absent, refused and unparsable files
  // are logged and give nothing.
  std::optional<FeatureCacheDocument> read_document(const std::string& path, const char* absent_line) const;

  const uint32_t m_pid;
  const std::string m_device_path;
  const bool m_generic_cache;
  FirmwareText& m_fwinfo;
  StartWriteTimer m_start_write_timer;

  mutable std::mutex m_path_mutex;
  std::string m_persistent_path;

  mutable std::mutex m_cache_mutex;
  FeatureCacheEntries m_feature_cache;
  std::atomic<bool> m_cache_dirty{false};

  // Keeps two writes of this cache from running at once (the timer's and the destructor's).
  std::mutex m_write_mutex;
};

}  // namespace vurov
