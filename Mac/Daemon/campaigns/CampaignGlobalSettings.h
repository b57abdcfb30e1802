#pragma once
// The machine-wide global settings as the campaign managers use them: read whole, and
// keys merged in without a change notification to the settings window.

#include <functional>

#include "Platform/plist/Value.h"

struct CampaignGlobalSettings {
  // Defaults: the agent's settings store.
  std::function<plist::Dictionary()> read;
  std::function<void(const plist::Dictionary&)> update;

  plist::Dictionary current() const;
  void merge(const plist::Dictionary& entries) const;
  // A number of seconds under `key` when present and not 0, else `fallback`.
  double secondsOr(const char* key, double fallback) const;
  bool flag(const char* key) const;
};
