#pragma once
// The driver host's socket folder as the agent trusts it: a folder of root or of the host's
// own user ("corvane-driver") that nobody else may write, holding one socket per driven
// HID device named "<driver name>.<hid id>.sock", owned by root or that user. The hid id is
// the sysfs name of the device's "hid" node, the last part of its stable path.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace hid {

// The driver host's socket folder.
inline constexpr const char* kDriverHostFolder = "/run/corvane/driver";
inline constexpr const char* kDriverHostUser = "corvane-driver";

// The uid of the driver host's user; nullopt when the system has no such user (then only
// root counts as the host).
std::optional<uid_t> driverHostUid();

// True for root and for the host's user.
inline bool isDriverHostUid(uid_t uid, std::optional<uid_t> hostUid) { return uid == 0 || (hostUid && uid == *hostUid); }

// Why `folder` is not to be trusted as the host's, or empty when it is.
std::string untrustedDriverFolderReason(const std::string& folder, std::optional<uid_t> hostUid);

// The host's socket serving the device with `hidId` in a trusted `folder`, or nullopt.
std::optional<std::string> findDriverSocket(const std::string& folder, std::string_view hidId,
                                            std::optional<uid_t> hostUid);

}  // namespace hid
