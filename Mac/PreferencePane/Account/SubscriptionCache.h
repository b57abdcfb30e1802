#pragma once
// The signed-in user's e-mail subscription state as last known, kept by address in the
// agent's global settings ("sso.subscription.cache"); a missing entry reads NO. A write
// sends only that key, so the agent keeps every other global setting.

#include <string>

namespace prefpane {

class QBDaemonProxy;

namespace SubscriptionCache {

inline constexpr const char* kDaemonKeySSOEmailSubscriptionCache = "sso.subscription.cache";

bool read(QBDaemonProxy& agent, const std::string& email);
void write(QBDaemonProxy& agent, const std::string& email, bool subscribed);

}  // namespace SubscriptionCache
}  // namespace prefpane
