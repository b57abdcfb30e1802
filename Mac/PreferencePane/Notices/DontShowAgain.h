#pragma once
// The "Don't show this message again" choices of the device-list notices, kept in the
// agent's global settings as a dictionary under the notice's key: product-id key
// ("0x%02x", lower-case) -> bool. The agent merges global settings key by key, so a choice
// is written as a one-key dictionary holding the whole nested dictionary, read again just
// before, so that what another window stored in between is kept.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBDaemonProxy;

namespace DontShowAgain {

inline constexpr const char* kDontShowDevicesNeedHalvetPanel = "DontShowDevicesNeedHalvetPanel";
inline constexpr const char* kDontShowNewNonBrivelDevicesPanel = "DontShowNewNonBrivelDevicesPanel";

std::string productIdKey(std::uint32_t pid);  // 0xc062 -> "0xc062", 5 -> "0x05"
// The global settings say true for the product under the notice's key.
bool isSuppressed(const plist::Dictionary& globalSettings, const char* noticeKey, std::uint32_t pid);
// Stores `state` for each product under the notice's key.
void remember(QBDaemonProxy& proxy, const char* noticeKey, const std::vector<std::uint32_t>& pids, bool state);

}  // namespace DontShowAgain
}  // namespace prefpane
