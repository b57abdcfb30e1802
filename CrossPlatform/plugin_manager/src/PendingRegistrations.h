#pragma once
// The registrations between their message (server thread) and the end of their job (main
// loop), so that the same plug-in process cannot register twice at once. The only data of
// the host with a lock of its own.

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "CrossPlatform/plugin_manager/src/GUID.h"

struct RegistrationInfo {
  GUID pluginGUID;
  std::uint64_t processId = 0;
  bool operator==(const RegistrationInfo&) const = default;
};

// The string hash of the GUID's text, combined by exclusive or with the process id.
struct hashRegistrationInfo {
  std::size_t operator()(const RegistrationInfo& info) const;
};

class PendingRegistrations {
 public:
  // False (logged) when an equal record is pending already.
  bool AddPendingRegistration(const RegistrationInfo& info);
  void Remove(const RegistrationInfo& info);
  void Clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_set<RegistrationInfo, hashRegistrationInfo> pending_;
};
