#pragma once
// Base of the implementations that write a device only when the values of their settings
// keys differ from those they wrote last: the cache holds, by key, the values of the last
// write it allowed.

#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationProtocol.h"

class QBCachedFeatureImplementation : public QBFeatureImplementationProtocol {
 public:
  // True when a key has no value in the settings (the cache is left alone), or when the
  // keys' values differ from the cache (which then takes a deep copy of them); false
  // when they equal it.
  bool needSetupDeviceForKeysInDictionary(const std::vector<std::string>& keys, const plist::Dictionary& settings);
  void resetCachedProperties();
  void deInit() { resetCachedProperties(); }
  const std::optional<plist::Dictionary>& cachedProperties() const { return cachedProperties_; }

 private:
  std::optional<plist::Dictionary> cachedProperties_;
};
