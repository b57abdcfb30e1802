#pragma once
// The newest sending time of the announcements of one kind (beacons, or pings) taken from
// each other host, per device, in that host's own clock. A host stamps each announcement
// it builds with its clock: one whose sending time is not later than one of its kind taken
// from the same host before is a captured copy sent again (or its sender's clock stepped
// back, or it sent two within one second, of which the first was taken): whatever delay it
// comes after, it must change nothing here. The times are compared only with times of the
// same sender, so the distance between two computers' clocks plays no part.
//
// Kept in a file when told where (a binary property list: an array of dictionaries with
// "hostId" (data), "id", "serialNumber" and "sendingTime"), written atomically with mode
// 0600 after each change and read back at the next start, so that neither an hour's wait
// nor a restart makes an old announcement new. A file that cannot be read is logged and
// taken as empty. At most kMaxSenders are kept: past that the one with the oldest time goes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"

namespace corvane::orsolo {

class HostContext;

class SendingTimes {
 public:
  static constexpr size_t kMaxSenders = 1024;
  static constexpr size_t kMaxFileSize = 262144;
  static constexpr int64_t kWriteFailureLogInterval = 3600;
  // The files' names in the folder the application keeps the layer's state in.
  static constexpr const char* kBeaconFileName = "BeaconSendingTimes.plist";
  static constexpr const char* kPingFileName = "PingSendingTimes.plist";

  // `kind` ("beacon", "ping") names the announcements in log lines; failure lines go by
  // the host's clock.
  SendingTimes(const HostContext& context, std::string kind)
      : kind_(std::move(kind)), writeFailureLog_(context, kWriteFailureLogInterval) {}

  // From now on the times are kept in `file`; those it holds already are taken in (of two
  // times of one sender the later stays).
  void KeepIn(std::filesystem::path file);

  // Whether `sendingTime` is later than every sending time taken before from `hostId` for
  // the device (true for the first); when it is, it is the newest from now on.
  bool TakeNewer(const std::string& hostId, uint32_t id, uint32_t serialNumber, int64_t sendingTime);

 private:
  using Sender = std::tuple<std::string, uint32_t, uint32_t>;

  void Load();
  void Save();
  void Note(const Sender& sender, int64_t sendingTime);

  const std::string kind_;
  std::mutex mutex_;
  std::map<Sender, int64_t> newest_;
  std::filesystem::path file_;
  LogRateLimit writeFailureLog_;
};

}  // namespace corvane::orsolo
