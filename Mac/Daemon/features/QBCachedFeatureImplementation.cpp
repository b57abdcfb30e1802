#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"

bool QBCachedFeatureImplementation::needSetupDeviceForKeysInDictionary(const std::vector<std::string>& keys,
                                                                       const plist::Dictionary& settings) {
  plist::Dictionary current;
  for (const auto& key : keys) {
    const plist::Value* value = settings.get(key);
    if (!value) return true;
    current.set(key, *value);
  }
  if (cachedProperties_ && cachedProperties_->isEqual(current)) return false;
  // plist::Value copies the whole tree, so later changes to the settings never reach the cache.
  cachedProperties_ = std::move(current);
  return true;
}

void QBCachedFeatureImplementation::resetCachedProperties() { cachedProperties_.reset(); }
