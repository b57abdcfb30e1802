/*
 * Spells product ids as the keys of a notice's stored choices, so that lookup and write agree.
 * isSuppressed() works on settings the caller has already read, while remember() reads them
 * itself, changes them and writes them back.
 */
#include "Mac/PreferencePane/Notices/DontShowAgain.h"

#include <cstdio>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"

namespace prefpane::DontShowAgain {

std::string productIdKey(std::uint32_t pid) {
  // The longest key, "0xffffffff", takes 11 bytes with its terminator.
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", pid);
  return key;
}

bool isSuppressed(const plist::Dictionary& globalSettings, const char* noticeKey, std::uint32_t pid) {
  const plist::Dictionary* choices = globalSettings.getDict(noticeKey);
  return choices && choices->getBool(productIdKey(pid));
}

void remember(QBDaemonProxy& proxy, const char* noticeKey, const std::vector<std::uint32_t>& pids, bool state) {
  const plist::Dictionary global = proxy.getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  plist::Dictionary choices;
  if (const plist::Dictionary* stored = global.getDict(noticeKey)) choices = *stored;
  // Products outside `pids` keep the choice stored for them earlier.
  for (std::uint32_t pid : pids) choices.set(productIdKey(pid), plist::Value(state));
  plist::Dictionary one;
  one.set(noticeKey, plist::Value(std::move(choices)));
  proxy.setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
}

}  // namespace prefpane::DontShowAgain
