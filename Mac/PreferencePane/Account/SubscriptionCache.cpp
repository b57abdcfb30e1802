/*
 * Reads and updates one address's flag inside a dictionary that the agent stores under a single
 * global key; each call fetches the settings afresh and nothing is kept here.
 */
#include "Mac/PreferencePane/Account/SubscriptionCache.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"

namespace prefpane::SubscriptionCache {

namespace {
constexpr std::uint32_t kGlobal = 0xFFFF;
}

bool read(QBDaemonProxy& agent, const std::string& email) {
  const plist::Dictionary global = agent.getDeviceSettingsUnitId(kGlobal, kGlobal);
  const plist::Dictionary* cache = global.getDict(kDaemonKeySSOEmailSubscriptionCache);
  return cache && cache->getBool(email);
}

void write(QBDaemonProxy& agent, const std::string& email, bool subscribed) {
  const plist::Dictionary global = agent.getDeviceSettingsUnitId(kGlobal, kGlobal);
  const plist::Dictionary* old = global.getDict(kDaemonKeySSOEmailSubscriptionCache);
  // Starts from the stored entries so that the others are sent back too: with two addresses
  // stored, changing one still sends both.
  plist::Dictionary cache = old ? *old : plist::Dictionary{};
  cache.set(email, plist::Value(subscribed));
  agent.setDeviceSettingsUnitIdSettings(kGlobal, kGlobal,
                                        plist::Dictionary{{kDaemonKeySSOEmailSubscriptionCache, cache}});
}

}  // namespace prefpane::SubscriptionCache
