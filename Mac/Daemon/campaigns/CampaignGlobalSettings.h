#pragma once
// The machine-wide global settings as the campaign managers use them: read whole, and
// keys merged in without a change notification to the settings window. Made over the
// agent's store, which the composition hands down, or over a read and a write of a test's.

#include <functional>

#include "Platform/plist/Value.h"

class QBSettingsManager;

class CampaignGlobalSettings {
 public:
  // `store` outlives every copy of these settings.
  explicit CampaignGlobalSettings(QBSettingsManager& store);
  CampaignGlobalSettings(std::function<plist::Dictionary()> read,
                         std::function<void(const plist::Dictionary&)> update);

  plist::Dictionary current() const;
  void merge(const plist::Dictionary& entries) const;
  // A number of seconds under `key` when present and not 0, else `fallback`.
  double secondsOr(const char* key, double fallback) const;
  bool flag(const char* key) const;

 private:
  std::function<plist::Dictionary()> read_;
  std::function<void(const plist::Dictionary&)> update_;
};
