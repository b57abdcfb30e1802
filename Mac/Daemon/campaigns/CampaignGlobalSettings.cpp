/*
 * Access to the settings goes through two stored callables, so the same code runs over the agent's
 * store or over a substitute. Each question reads the whole dictionary again and nothing is kept
 * between calls, so a merge made elsewhere shows in the next answer.
 */
#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"

#include <cmath>

#include "Mac/Common/Settings/QBSettingsManager.h"

CampaignGlobalSettings::CampaignGlobalSettings(QBSettingsManager& store)
    : read_([&store] { return store.accessGlobalSettings(); }),
      update_([&store](const plist::Dictionary& entries) { store.updateGlobalSettingsPostNotification(entries, false); }) {}

CampaignGlobalSettings::CampaignGlobalSettings(std::function<plist::Dictionary()> read,
                                               std::function<void(const plist::Dictionary&)> update)
    : read_(std::move(read)), update_(std::move(update)) {}

plist::Dictionary CampaignGlobalSettings::current() const { return read_(); }

void CampaignGlobalSettings::merge(const plist::Dictionary& entries) const { update_(entries); }

// NaN, infinity and a value that does not read as a number also give `fallback`. A negative number
// is returned as it is, so whoever arms a timer with it has to clamp it.
double CampaignGlobalSettings::secondsOr(const char* key, double fallback) const {
  const plist::Dictionary settings = current();
  const plist::Value* value = settings.get(key);
  const std::optional<double> seconds = value ? value->asReal() : std::nullopt;
  if (seconds && *seconds != 0 && std::isfinite(*seconds)) return *seconds;
  return fallback;
}

bool CampaignGlobalSettings::flag(const char* key) const {
  const plist::Dictionary settings = current();
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}
